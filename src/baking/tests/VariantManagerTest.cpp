/*
 * Checks a property manager that adds two file path types, one holding a string and one a list of
 * strings, to those of the Qt property browser, and lets attributes be set that the browser does
 * not know. Most checks set a value or attribute, then compare both the stored result and the
 * exact signals raised. The last test reaches the manager through a property bag, where values are
 * set by name and changes are reported by the bag's own signal.
 */
#include "baking/src/VariantManager.h"

#include "baking/src/Bag.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using Properties::VariantManager;

// Every signal of the manager in the order it came, as "signal name [attribute] value".
struct SignalLog
{
    QStringList lines;
    // The lambdas keep this pointer, so the log must stay where it was built and outlive the last
    // signal it is to receive.
    explicit SignalLog(VariantManager& manager)
    {
        QObject::connect(&manager, &QtAbstractPropertyManager::propertyChanged,
            [this](QtProperty* property) { lines << "changed " + property->propertyName(); });
        QObject::connect(&manager, &QtVariantPropertyManager::valueChanged,
            [this](QtProperty*, const QVariant& v) { lines << "value " + v.toStringList().join(','); });
        QObject::connect(&manager, &QtVariantPropertyManager::attributeChanged,
            [this](QtProperty*, const QString& name, const QVariant& v) {
                // The type name is logged as well, since a value may be converted before it is
                // stored: an int 42 has to arrive as a QString.
                lines << QStringLiteral("attribute %1 %2 %3").arg(name, v.typeName(), v.toString());
            });
    }
};

TEST(VariantManager, FilePathTypesAreRegisteredByName)
{
    EXPECT_EQ(QMetaType::type("FilePathPropertyType"), VariantManager::filePathTypeId());
    EXPECT_EQ(QMetaType::type("FilePathTablePropertyType"), VariantManager::filePathTableTypeId());
    VariantManager manager;
    EXPECT_TRUE(manager.isPropertyTypeSupported(VariantManager::filePathTypeId()));
    // The property's type id is not the type of its value: the values are plain strings and string
    // lists.
    EXPECT_EQ(manager.valueType(VariantManager::filePathTypeId()), int(QVariant::String));
    EXPECT_EQ(manager.valueType(VariantManager::filePathTableTypeId()), int(QVariant::StringList));
    EXPECT_EQ(manager.attributes(VariantManager::filePathTableTypeId()),
        (QStringList { "filter", "defaultfilter", "datatype" }));
    EXPECT_EQ(manager.attributeType(VariantManager::filePathTypeId(), "datatype"), int(QVariant::String));
    // Invalid is the answer for an attribute that the type does not have.
    EXPECT_EQ(manager.attributeType(VariantManager::filePathTypeId(), "minimum"), int(QVariant::Invalid));
    EXPECT_EQ(manager.valueType(QVariant::Double), int(QVariant::Double));
}

TEST(VariantManager, FilePathValuesAndAttributes)
{
    VariantManager manager;
    QtVariantProperty* path = manager.addProperty(VariantManager::filePathTypeId(), "path");
    QtVariantProperty* table = manager.addProperty(VariantManager::filePathTableTypeId(), "table");
    ASSERT_TRUE(path && table);
    EXPECT_EQ(path->value(), QVariant(QString()));
    // A new table holds no value and reads as an empty list.
    EXPECT_FALSE(table->value().isValid());
    EXPECT_EQ(table->value().toStringList(), QStringList());
    EXPECT_EQ(manager.valueText(table), QString());

    // Connected after both properties exist, so only the changes below are logged.
    SignalLog log(manager);
    manager.setValue(table, QStringList { "a.fbx", "b.fbx" });
    // Setting an equal value is silent: the two calls leave one pair of lines, the general change
    // before the value.
    manager.setValue(table, QStringList { "a.fbx", "b.fbx" });
    EXPECT_EQ(log.lines, (QStringList { "changed table", "value a.fbx,b.fbx" }));
    EXPECT_EQ(manager.valueText(table), "a.fbx<br>b.fbx");
    manager.setValue(path, QStringLiteral("/meshes/high.fbx"));
    EXPECT_EQ(manager.valueText(path), "/meshes/high.fbx");

    log.lines.clear();
    // Of these five calls only two raise a signal. The int 42 is stored as the string "42", so the
    // next call changes nothing; "minimum" is not an attribute of this type; and a map does not
    // convert to a string, so "defaultfilter" keeps its empty string.
    manager.setAttribute(path, "filter", 42);
    manager.setAttribute(path, "filter", QStringLiteral("42"));
    manager.setAttribute(path, "datatype", QStringLiteral("mesh"));
    manager.setAttribute(path, "minimum", 3);
    manager.setAttribute(path, "defaultfilter", QVariantMap());
    EXPECT_EQ(log.lines, (QStringList { "attribute filter QString 42", "attribute datatype QString mesh" }));
    EXPECT_EQ(manager.attributeValue(path, "filter"), QVariant(QStringLiteral("42")));
    EXPECT_EQ(manager.attributeValue(path, "datatype"), QVariant(QStringLiteral("mesh")));
    EXPECT_EQ(manager.attributeValue(path, "defaultfilter"), QVariant(QString()));
    EXPECT_FALSE(manager.attributeValue(path, "minimum").isValid());
    EXPECT_EQ(manager.value(path), QVariant(QStringLiteral("/meshes/high.fbx")));
}

TEST(VariantManager, FreeAttributesOnOtherProperties)
{
    VariantManager manager;
    QtVariantProperty* number = manager.addProperty(QVariant::Double, "number");
    SignalLog log(manager);
    const QVariant dependencies = QStringList { "UseCage", "RelativeScale" };
    manager.setAttribute(number, "dependencies", dependencies);
    manager.setAttribute(number, "dependencies", dependencies);
    // One line for two equal calls. It ends in a space because a string list of two entries has no
    // single string form, so toString() gives an empty string.
    EXPECT_EQ(log.lines, (QStringList { "attribute dependencies QStringList " }));
    EXPECT_EQ(manager.attributeValue(number, "dependencies"), dependencies);
    // The browser's own attributes stay the browser's.
    log.lines.clear();
    manager.setAttribute(number, "maximum", 2.0);
    EXPECT_EQ(manager.attributeValue(number, "maximum"), QVariant(2.0));
    EXPECT_FALSE(log.lines.filter("attribute maximum").isEmpty());
    // The maximum of 2.0 set above is enforced: 5.0 is clamped to it.
    manager.setValue(number, 5.0);
    EXPECT_EQ(number->value(), QVariant(2.0));
}

TEST(VariantManager, EveryBagHasOne)
{
    Properties::Bag bag("bag");
    ASSERT_NE(bag.propertyManager(), nullptr);
    // Both accessors must lead to the same object; the cast brings the two pointers to a common
    // base type before they are compared.
    EXPECT_EQ(static_cast<QtVariantPropertyManager*>(bag.propertyManager()), bag.manager());
    QtVariantProperty* file
        = bag.addProperty(VariantManager::filePathTableTypeId(), "Meshes", bag.rootProperty(), "High poly meshes");
    ASSERT_NE(file, nullptr);
    QSignalSpy changes(&bag, &Properties::Bag::valueChanged);
    bag.setValue("Meshes", QStringList { "a.fbx" });
    // Fatal on failure, because the next line reads the first recorded signal.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toByteArray(), QByteArray("Meshes"));
    EXPECT_EQ(bag.value("Meshes"), QVariant(QStringList { "a.fbx" }));
}

} // namespace
} // namespace Qvx::test
