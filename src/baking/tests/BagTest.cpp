/*
 * Checks the bag of properties through a small subclass whose reaction to one value sets another.
 * The first test follows definition and one nested change. A table then runs each edge case on a
 * fresh bag, comparing stored values, defaults and emitted signals, and the last test covers
 * ownership. In all of them init() comes first, because the properties are declared there and not
 * in the constructor.
 */
#include "baking/src/Bag.h"

#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using Properties::Bag;

// A bag with an int and a bool below the root, a hidden id-only int and an anonymous int; "Count" changing
// sets "Doubled" from its reaction, so nested changes can be watched.
class SampleBag : public Bag
{
public:
    SampleBag()
        : Bag(QStringLiteral("Sample"))
    {
    }

    // Ids in the order their reactions started, which differs from the order of the signals when
    // changes nest.
    QStringList reactions;
    // Null until init() has run. The property has no id, so this pointer is how the tests reach
    // it; it belongs to the bag's manager and dies with the bag.
    QtVariantProperty* anonymous = nullptr;

protected:
    void defineProperties() override
    {
        Bag::defineProperties();
        addProperty(QVariant::Int, "Count", rootProperty(), QStringLiteral("Count"));
        // During definition setValue() also records the default, so resetToDefaults() later
        // returns to 3.
        setValue("Count", 3);
        addProperty(QVariant::Int, "Doubled", rootProperty(), QStringLiteral("Doubled"));
        // Set by hand to twice the Count of 3, because reactions do not run while the bag is being
        // defined.
        setValue("Doubled", 6);
        addProperty(QVariant::Bool, "Flag", rootProperty(), QStringLiteral("Flag"));
        setValue("Flag", true);
        // With no parent the property is registered but stays out of the root's rows. No value is
        // set here, so it has no recorded default and a reset leaves it alone.
        addProperty(QVariant::Int, "Hidden", nullptr, QStringLiteral("Hidden"));
        // An empty id keeps the property out of propertyIds() and makes its changes silent,
        // although it is shown below the root.
        anonymous = addProperty(QVariant::Int, QByteArray(), rootProperty(), QStringLiteral("Anonymous"));
    }
    void handleValueChanged(const PropertyID& id, const QVariant& value) override
    {
        Bag::handleValueChanged(id, value);
        // Logged before the nested change below, so a change of Count lists "Count" ahead of
        // "Doubled".
        reactions << QString::fromLatin1(id);
        // The recursion ends after one level, since the reaction to "Doubled" sets nothing
        // further.
        if (id == "Count")
            setPropertyValue("Doubled", value.toInt() * 2);
    }
};

// Turns each recorded signal into "id=value", such as "Count=5", in the order of emission. The
// first signal argument is the id, the second the new value.
QStringList emitted(const QSignalSpy& spy)
{
    QStringList ids;
    for (const QList<QVariant>& args : spy)
        ids << QString::fromLatin1(args.at(0).toByteArray()) + '=' + args.at(1).toString();
    return ids;
}

TEST(Bag, DefinesOnceWithoutReactionsAndSignalsNestedChangesFirst)
{
    SampleBag bag;
    // Attached before init(), so that a signal sent during definition would be counted.
    QSignalSpy spy(&bag, &Bag::valueChanged);
    bag.init();
    EXPECT_TRUE(bag.isDefined());
    EXPECT_TRUE(bag.reactions.isEmpty());
    EXPECT_EQ(spy.count(), 0);
    const QList<Bag::PropertyID> ids { "Count", "Doubled", "Flag", "Hidden" };
    EXPECT_EQ(bag.propertyIds(), ids) << "byte order, the hidden one included";
    bag.init();
    EXPECT_EQ(bag.propertyIds(), ids) << "a second init declares nothing";
    // Four rows and four ids, but not the same four: Hidden has an id and no row, Anonymous a row
    // and no id.
    EXPECT_EQ(bag.rootProperty()->subProperties().size(), 4) << "Count, Doubled, Flag, Anonymous";

    bag.setPropertyValue("Count", 5);
    // Count becomes 5 and its reaction runs before its signal. That reaction sets Doubled to 10,
    // which reacts and signals completely before control returns and Count is signalled.
    EXPECT_EQ(emitted(spy), (QStringList { "Doubled=10", "Count=5" })) << "the nested change is signalled first";
    EXPECT_EQ(bag.reactions, (QStringList { "Count", "Doubled" }));
    EXPECT_EQ(bag.value("Doubled").toInt(), 10);
}

// One row per edge case: what is done to a defined bag, then what must hold.
struct EdgeCase
{
    const char* name;
    // Runs on a bag that has just been defined and holds Count 3, Doubled 6 and Flag true.
    std::function<void(SampleBag&)> act;
    // Receives the same bag after the action, with the signals the action caused as "id=value"
    // texts.
    std::function<void(SampleBag&, const QStringList& signalled)> check;
};

TEST(Bag, EdgeCases)
{
    const std::vector<EdgeCase> cases {
        { "an equal value signals nothing", [](SampleBag& b) { b.setValue("Count", 3); },
            [](SampleBag& b, const QStringList& s) {
                // Count is already 3 from the definition, so neither the reaction nor the signal
                // may happen.
                EXPECT_TRUE(s.isEmpty());
                EXPECT_TRUE(b.reactions.isEmpty());
            } },
        { "a hidden property answers and signals", [](SampleBag& b) { b.setPropertyValue("Hidden", 4); },
            [](SampleBag& b, const QStringList& s) {
                EXPECT_EQ(s, QStringList { "Hidden=4" });
                EXPECT_EQ(b.value("Hidden").toInt(), 4);
                EXPECT_FALSE(b.rootProperty()->subProperties().contains(b.property("Hidden")));
            } },
        { "an anonymous property never signals", [](SampleBag& b) { b.anonymous->setValue(9); },
            [](SampleBag& b, const QStringList& s) {
                EXPECT_TRUE(s.isEmpty());
                EXPECT_EQ(b.anonymous->value().toInt(), 9);
                EXPECT_TRUE(b.propertyId(b.anonymous).isEmpty());
            } },
        { "setPropertyValue keeps the default", [](SampleBag& b) { b.setPropertyValue("Count", 7); },
            [](SampleBag& b, const QStringList&) {
                // The two setters differ here: setPropertyValue() changes the value alone, while
                // setValue() in the next row moves the default along with it.
                EXPECT_EQ(b.defaultValue("Count").toInt(), 3);
                EXPECT_EQ(b.value("Count").toInt(), 7);
            } },
        { "setValue records the default", [](SampleBag& b) { b.setValue("Count", 7); },
            [](SampleBag& b, const QStringList&) { EXPECT_EQ(b.defaultValue("Count").toInt(), 7); } },
        { "setDefaultValue records only", [](SampleBag& b) { b.setDefaultValue("Flag", false); },
            [](SampleBag& b, const QStringList& s) {
                EXPECT_TRUE(b.value("Flag").toBool());
                EXPECT_FALSE(b.defaultValue("Flag").toBool());
                EXPECT_TRUE(s.isEmpty());
            } },
        { "resetToDefaults restores recorded defaults only",
            [](SampleBag& b) {
                // Takes Doubled to 16 through the reaction, so the reset has to bring back both
                // numbers.
                b.setPropertyValue("Count", 8);
                b.setPropertyValue("Hidden", 2);
                b.setPropertyValue("Flag", false);
                b.resetToDefaults();
            },
            [](SampleBag& b, const QStringList&) {
                EXPECT_EQ(b.value("Count").toInt(), 3);
                EXPECT_EQ(b.value("Doubled").toInt(), 6);
                EXPECT_TRUE(b.value("Flag").toBool());
                EXPECT_EQ(b.value("Hidden").toInt(), 2) << "no default was recorded for it";
            } },
        { "unregistered ids create nothing",
            [](SampleBag& b) {
                b.setValue("Nope", 1);
                b.setPropertyValue("Nope", 1);
                b.setAttribute("Nope", QStringLiteral("minimum"), 1);
                b.setDefaultValue("Nope", 1);
            },
            [](SampleBag& b, const QStringList& s) {
                EXPECT_FALSE(b.value("Nope").isValid());
                EXPECT_FALSE(b.defaultValue("Nope").isValid());
                EXPECT_FALSE(b.attributeValue("Nope", QStringLiteral("minimum")).isValid());
                EXPECT_EQ(b.property("Nope"), nullptr);
                EXPECT_FALSE(b.hasProperty("Nope"));
                EXPECT_EQ(b.propertyIds().size(), 4);
                EXPECT_TRUE(s.isEmpty());
            } },
        { "an unsupported type yields no property",
            [](SampleBag& b) {
                // The null result is the report of failure; the id must not stay registered
                // either, as the check confirms.
                EXPECT_EQ(b.addProperty(QVariant::Color, "Colour", b.rootProperty(), QStringLiteral("C")), nullptr);
            },
            [](SampleBag& b, const QStringList&) { EXPECT_FALSE(b.hasProperty("Colour")); } },
        { "a shrunk range clamps and signals",
            [](SampleBag& b) { b.setAttribute("Count", QStringLiteral("maximum"), 2); },
            [](SampleBag& b, const QStringList& s) {
                // Count 3 no longer fits below the new maximum and drops to 2. The clamping counts
                // as a normal change, so the reaction sets Doubled to 4 and that is signalled
                // first.
                EXPECT_EQ(b.value("Count").toInt(), 2);
                EXPECT_EQ(s, (QStringList { "Doubled=4", "Count=2" }));
            } },
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bag for each row keeps values, defaults and reactions of one case from reaching
        // the next.
        SampleBag bag;
        bag.init();
        QSignalSpy spy(&bag, &Bag::valueChanged);
        c.act(bag);
        // The signals are turned into texts before the check starts, so nothing the check does can
        // add to them.
        c.check(bag, emitted(spy));
    }
}

TEST(Bag, DestroyingTheBagDestroysItsProperties)
{
    auto bag = std::make_unique<SampleBag>();
    bag->init();
    // Fetched while the bag still lives, because the spy has to be connected before the manager is
    // destroyed.
    QtVariantPropertyManager* manager = bag->manager();
    QSignalSpy destroyed(manager, &QObject::destroyed);
    // The root, Count, Doubled, Flag, Hidden and Anonymous; the manager also counts the two that
    // lack a row or an id.
    EXPECT_EQ(manager->properties().size(), 6) << "the root and five properties";
    bag.reset();
    EXPECT_EQ(destroyed.count(), 1);
}

} // namespace
} // namespace Qvx::test
