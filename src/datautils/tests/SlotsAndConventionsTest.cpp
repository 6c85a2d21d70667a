// Object slots, the two type tests, the tweaks delegate's types, and the conventions every presenter follows:
// the catch-and-log helper, the channel names, the setter rule and the handle helpers of the data framework.

#include "DocumentFixture.h"
#include "data/src/DataObjectModel.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataTypeTests.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/ITweaksDelegate.h"
#include "datautils/src/ObjectSlot.h"
#include "datautils/src/ObjectWatcher.h"
#include "datautils/src/PresenterEdit.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/PaintDataClassMacros.h"

#include <QSignalSpy>
#include <QUndoStack>

namespace DataUtilsTest {

using namespace Qvx::PaintData;

// Classes derived from two document classes, to tell exact tests from kind-of tests.
class DerivedStackActions : public DataStackActions
{
    QVX_DATA_CLASS(DerivedStackActions)
};
class DerivedActionGroup : public DataActionGroup
{
    QVX_DATA_CLASS(DerivedActionGroup)
};
// Neither descriptor adds fields, so an instance differs from its base only in its class, which is
// all the type tests look at.
QVX_PAINTDATA_DESCRIPTOR_NO_FIELDS(DerivedStackActions, DataStackActions)
QVX_PAINTDATA_DESCRIPTOR_NO_FIELDS(DerivedActionGroup, DataActionGroup)

} // namespace DataUtilsTest

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

// Each test gets its own document and log. The log is declared after the document, so it is
// constructed once the document stands and is destroyed before it.
class Slots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TypeTests creates both classes by name, so they must be known to the registry first.
        // SetUp runs before every test of this fixture, so registering the same class again in one
        // process has to be accepted.
        DataTypeRegistry::registerClass<DerivedStackActions>();
        DataTypeRegistry::registerClass<DerivedActionGroup>();
    }
    PaintDocument doc;
    LogCapture log;
};

class Delegate : public ITweaksDelegate
{
public:
    TweakDescPtr findTweakValue(const Object& tweak) const override
    {
        // The order of the two conditions matters: getByteArray on a null handle throws a
        // DataException, and && stops before it. An invalid tweak and an unknown identifier
        // therefore both end as a null pointer.
        return tweak.isValid() && tweak.getByteArray("identifier") == "known" ? desc : nullptr;
    }
    // One shared description per delegate, so the tests can compare pointers to see that the same
    // instance came back, not merely an equal one.
    TweakDescPtr desc = std::make_shared<TweakDesc>();
};

} // namespace

TEST_F(Slots, GettersNeverRaise)
{
    // The paint action supplies one member of each kind the slot distinguishes: "brush" holds an
    // object and "opacity" a primitive. The array kind comes from the "items" of the layer stack
    // further down.
    Object paint = doc.append(doc.layer(0).getObject("actions"), "items", "DataActionPaint");
    Object brush = doc.context.createObject("DataBrush");
    paint.setObject("brush", brush);
    paint.setPrimitive("opacity", Primitive(0.5f));

    // A default slot has neither owner nor member. Its getters still answer: a null object, a
    // range whose two ends are equal, so that a loop over it does nothing, and a Void primitive.
    const ObjectSlot empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty.object().isValid());
    const ObjectSlot::ObjectRange none = empty.objectArray();
    EXPECT_EQ(none.first, none.second);
    EXPECT_EQ(empty.primitive().type(), DataType_Void);

    const ObjectSlot brushSlot(paint, "brush");
    EXPECT_TRUE(brushSlot.isValid());
    EXPECT_EQ(brushSlot.object(), brush);
    const ObjectSlot items(doc.layers, "items");
    std::vector<Object> listed;
    // objectArray() returns a begin and end pair, bound here to the loop variables. The comparison
    // below also fixes the order: items come in document order, layer 0 first.
    for (auto [it, end] = items.objectArray(); it != end; ++it)
        listed.push_back(*it);
    EXPECT_EQ(listed, (std::vector<Object> { doc.layer(0), doc.layer(1), doc.layer(2) }));
    EXPECT_EQ(ObjectSlot(paint, "opacity").primitive(), Primitive(0.5f));
    // An unknown member on a valid owner and a known member name on a null owner lead to the same
    // invalid slot.
    const ObjectSlot unknown(paint, "nope");
    EXPECT_FALSE(unknown.isValid());
    EXPECT_FALSE(unknown.object().isValid());
    EXPECT_EQ(unknown.primitive().type(), DataType_Void);
    EXPECT_FALSE(ObjectSlot(Object(), "brush").isValid());
    // Reading through an invalid slot is silent. This check must stay ahead of the reads below,
    // which do log, or it would no longer show that.
    EXPECT_TRUE(log.lines().isEmpty());

    // A read of the wrong kind: one line each, and the default.
    EXPECT_FALSE(ObjectSlot(paint, "opacity").object().isValid());
    EXPECT_EQ(ObjectSlot(paint, "brush").primitive().type(), DataType_Void);
    // A primitive read as an array gives the same empty range as an invalid slot, so callers can
    // loop without testing the kind first; only the log tells the two apart.
    const ObjectSlot::ObjectRange notArray = ObjectSlot(paint, "opacity").objectArray();
    EXPECT_EQ(notArray.first, notArray.second);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 3);
    // The quotes belong to the captured text. The source name is that of the slot's
    // implementation, since the exception is caught there and not in this test. Lines follow the
    // order of the reads: object, primitive, array.
    EXPECT_TRUE(lines[0].startsWith("\"[DBG ERROR][Object Slot]\" ObjectSlot.cpp "));
    EXPECT_TRUE(lines[0].endsWith(" Member is not an Object nor a WeakRef"));
    EXPECT_TRUE(lines[1].endsWith(" The member is not a Primitive"));
}

TEST_F(Slots, TypeTests)
{
    // The two tests differ on purpose in how they treat subclasses: isStackActions also accepts a
    // derived class, while isActionGroup accepts the exact class alone, so DerivedActionGroup is
    // false in both columns.
    const struct
    {
        const char* className;
        bool stackActions, actionGroup;
    } cases[] = {
        { "DataStackActions", true, false },
        { "DerivedStackActions", true, false },
        { "DataActionGroup", false, true },
        { "DerivedActionGroup", false, false },
        { "DataActionFill", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        const Object object = doc.context.createObject(c.className);
        // A null object answers false to both tests, so without this stop a class that could not
        // be created would pass any row that expects two falses.
        ASSERT_TRUE(object.isValid());
        EXPECT_EQ(isStackActions(object), c.stackActions);
        EXPECT_EQ(isActionGroup(object), c.actionGroup);
    }
    EXPECT_FALSE(isStackActions(Object()));
    EXPECT_FALSE(isActionGroup(Object()));
}

TEST_F(Slots, HandleHelpers)
{
    const Object layer = doc.layer(0);
    EXPECT_TRUE(layer.is<DataLayerColor>());
    EXPECT_FALSE(layer.is<DataLayerBase>()); // exact class only
    EXPECT_FALSE(Object().is<DataLayerColor>());
    // The handle starts on a valid layer and is then moved to a layer of a second document, which
    // dies at the end of the block. The handle outlives its object, and is<> must answer false
    // instead of reaching for it.
    Object detached = doc.layer(2);
    {
        auto other = std::make_unique<PaintDocument>();
        detached = other->layer(0);
    }
    EXPECT_FALSE(detached.is<DataLayerColor>());

    const Object fill = doc.fill(0);
    EXPECT_EQ(findAncestor(fill, [](const Object& o) { return o.is<DataMaterial>(); }), doc.material);
    // The search starts at the object itself, so a fill that matches the predicate is its own
    // result. When no ancestor matches, or the start is null, the result is a null handle, even
    // for a predicate that accepts everything.
    EXPECT_EQ(findAncestor(fill, [](const Object& o) { return o.is<DataActionFill>(); }), fill);
    EXPECT_FALSE(findAncestor(fill, [](const Object& o) { return o.is<DataLayerGroup>(); }).isValid());
    EXPECT_FALSE(findAncestor(Object(), [](const Object&) { return true; }).isValid());

    Object action = doc.fill(1);
    // The top bit is set to separate the two getters: getIntegerMember returns the unsigned
    // 2147483649, while getIntValue returns the same bits as a signed 32-bit number, -2147483647.
    action.setPrimitive("channelTypes", Primitive(uint32_t(0x80000001u)));
    action.setPrimitive("projection", Primitive(EnumBase(3)));
    action.setPrimitive("enabled", Primitive(true));
    EXPECT_EQ(action.getIntegerMember("channelTypes"), 0x80000001u);
    EXPECT_EQ(action.getIntValue("projection"), 3);
    EXPECT_EQ(action.getIntValue("enabled"), 1);
    EXPECT_EQ(action.getIntValue("channelTypes"), static_cast<int32_t>(0x80000001u));
    // The flag picks the getter: true for getIntegerMember, which takes only a UInt, false for
    // getIntValue, which also converts enums and booleans. That is why "projection" fails here
    // although getIntValue has just read it as 3.
    const struct
    {
        const char* member;
        bool integer;
        const char* message;
    } failures[] = {
        { "projection", true, "DataPrimitive: type mismatch" }, // an Enum is not a UInt
        { "sideHardness", true, "DataPrimitive: type mismatch" },
        { "sideHardness", false, "DataPrimitive: type mismatch" },
        { "label", false, "DataPrimitive: type mismatch" },
        { "sources", false, "The member is not a Primitive" },
        { "nope", true, "The member 'nope' in 'DataActionFill' doesn't exist" },
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.member);
        try {
            if (f.integer)
                action.getIntegerMember(f.member);
            else
                action.getIntValue(f.member);
            // Reached only when the getter returned normally. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << "no exception";
        } catch (const DataException& e) {
            EXPECT_STREQ(e.what(), f.message);
        }
    }
    EXPECT_THROW(Object().getIntValue("x"), DataException);
}

TEST_F(Slots, TweaksDelegateTypes)
{
    Delegate delegate;
    // The type name used in the signal must resolve to the same id as the C++ type, because
    // QSignalSpy stores signal arguments as variants by their meta type.
    EXPECT_EQ(QMetaType::type("TweakDescPtr"), qMetaTypeId<TweakDescPtr>());
    QSignalSpy spy(&delegate, &ITweaksDelegate::tweakUpdated);
    ASSERT_TRUE(spy.isValid());
    emit delegate.tweakUpdated("roughness", delegate.desc);
    ASSERT_EQ(spy.count(), 1);
    // Comparing pointers shows that the shared description itself travelled through the signal and
    // the variant.
    EXPECT_EQ(spy.at(0).at(1).value<TweakDescPtr>(), delegate.desc);

    Object tweak = doc.context.createObject("DataTweakFloat");
    tweak.setPrimitive("identifier", Primitive("known"));
    EXPECT_EQ(delegate.findTweakValue(tweak), delegate.desc);
    tweak.setPrimitive("identifier", Primitive("other"));
    EXPECT_EQ(delegate.findTweakValue(tweak), nullptr);

    TweakDesc desc;
    EXPECT_EQ(desc.widget, TweakDesc::NoWidget);
    EXPECT_EQ(int(TweakDesc::TextEdit), 11);
    // options() and toEditor() give access to the stored members, so what is written through them
    // is read back below from widgetProperties and reader: "min" gives 0, and the function turns 2
    // into 4. fromEditor() was not assigned and tests as false.
    desc.options().insert("min", 0);
    desc.toEditor() = [](const QVariant& v) { return QVariant(v.toInt() * 2); };
    EXPECT_EQ(desc.widgetProperties.value("min"), QVariant(0));
    EXPECT_EQ(desc.reader(QVariant(2)), QVariant(4));
    EXPECT_FALSE(desc.fromEditor());
}

TEST(PresenterConventions, ChannelNames)
{
    // The texts can't be derived from the identifiers: SourcePresenter reads "Procedural Source
    // Presenter", and DataCommand has a lower-case second word. Rows refer to the channels by
    // reference, so no channel is copied.
    const struct
    {
        const LogChannel& channel;
        const char* text;
    } cases[] = {
        { DataUtilsChannel::DocumentPresenter, "Document Presenter" },
        { DataUtilsChannel::ChannelPresenter, "Channel Presenter" },
        { DataUtilsChannel::MaterialPresenter, "Material Presenter" },
        { DataUtilsChannel::MaterialStackPresenter, "Material Stack Presenter" },
        { DataUtilsChannel::EditionTargetPresenter, "Edition Target Presenter" },
        { DataUtilsChannel::LayerPresenter, "Layer Presenter" },
        { DataUtilsChannel::ToolPresenter, "Tool Presenter" },
        { DataUtilsChannel::SourcePresenter, "Procedural Source Presenter" },
        { DataUtilsChannel::StackActionsPresenter, "Stack Actions Presenter" },
        { DataUtilsChannel::DataCommand, "Data command" },
        { DataUtilsChannel::DataModifier, "Data Modifier" },
        { DataUtilsChannel::ObjectSlot, "Object Slot" },
        { DataUtilsChannel::DataHelpers, "Data helpers" },
        { DataUtilsChannel::ResourcesTrimmer, "Resources Trimmer" },
        { DataUtilsChannel::LayerInstanceData, "Layer instance data" },
        { DataUtilsChannel::TavrelEffectPresenter, "Tavrel Effect Presenter" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.channel, QString::fromUtf8(c.text));
}

TEST(PresenterConventions, CaughtExceptionsMakeOneLineNamingTheCatchSite)
{
    PaintDocument doc;
    LogCapture log;
    // The logged line number is that of the macro call, so the call has to start on the very next
    // line; anything inserted between the two breaks the comparison below.
    const int line = __LINE__ + 1;
    const QString label = QVX_READ_OR(
        DataUtilsChannel::LayerPresenter, QString("default"), QString::fromStdString(Object().getByteArray("label")));
    EXPECT_EQ(label, "default");
    EXPECT_EQ(QVX_READ_OR(DataUtilsChannel::LayerPresenter, 7, doc.layer(0).getIntValue("label")), 7);
    // "colorTag" can be read, so its own value 0 comes back and not the default 7, and nothing is
    // logged. Three reads thus leave two lines.
    EXPECT_EQ(QVX_READ_OR(DataUtilsChannel::LayerPresenter, 7, doc.layer(0).getIntValue("colorTag")), 0);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0],
        QString("\"[DBG ERROR][Layer Presenter]\" SlotsAndConventionsTest.cpp %1 Null object access").arg(line));
    EXPECT_TRUE(lines[1].endsWith(" DataPrimitive: type mismatch"));
    // Other exceptions pass.
    const auto raise = []() -> int { throw std::runtime_error("not a data failure"); };
    // The helper turns only data exceptions into a default. The lambda declares an int result so
    // that its call fits the macro as a value expression.
    EXPECT_THROW(QVX_READ_OR(DataUtilsChannel::LayerPresenter, 0, raise()), std::runtime_error);
}

TEST(PresenterConventions, SetterRule)
{
    PaintDocument doc;
    QUndoStack stack;
    LogCapture log;
    Object fill = doc.fill(0);

    // Without a modifier: applied at once, nothing recorded.
    QVX_SET_PRIMITIVE(nullptr, fill, "sideHardness", Primitive(0.5f), DataUtilsChannel::LayerPresenter);
    EXPECT_EQ(PaintDocument::floatOf(fill, "sideHardness"), 0.5f);
    EXPECT_EQ(stack.count(), 0);

    // With the caller's modifier: one command labelled by the member name; inside a macro only when it is pushed.
    DataModifier modifier(&stack);
    QVX_SET_PRIMITIVE(&modifier, fill, "sideHardness", Primitive(0.25f), DataUtilsChannel::LayerPresenter);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "sideHardness");
    modifier.startMacro("Gesture");
    QVX_SET_PRIMITIVE(&modifier, fill, "sideHardness", Primitive(0.75f), DataUtilsChannel::LayerPresenter);
    // While the macro is open the setter only records, so the value is still 0.25. endMacro pushes
    // the recorded change as one command, and pushing applies it, which gives 0.75 and a count of
    // 2.
    EXPECT_EQ(PaintDocument::floatOf(fill, "sideHardness"), 0.25f);
    modifier.endMacro();
    EXPECT_EQ(PaintDocument::floatOf(fill, "sideHardness"), 0.75f);
    EXPECT_EQ(stack.count(), 2);

    // A failure inside a macro (a null target) is logged on the presenter's channel; nothing leaves the setter.
    modifier.startMacro("Gesture");
    QVX_SET_PRIMITIVE(&modifier, Object(), "sideHardness", Primitive(0.1f), DataUtilsChannel::MaterialPresenter);
    modifier.endMacro();
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("\"[DBG ERROR][Material Presenter]\" "));

    // Runtime flags: straight into the object, with or without the runtime-property notification.
    ObjectWatcher watcher(doc.stack, false);
    QSignalSpy spy(&watcher, &ObjectWatcher::dataChanged);
    QVX_SET_RUNTIME_FLAG(doc.stack, "used", false, false, DataUtilsChannel::MaterialStackPresenter);
    // The second argument is what an absent property would give. As it is true, reading false
    // proves that the flag was written.
    EXPECT_EQ(doc.stack.property("used", true), QVariant(false));
    EXPECT_EQ(spy.count(), 0);
    QVX_SET_RUNTIME_FLAG(doc.stack, "defaultMaterialChannelType", 2, true, DataUtilsChannel::ToolPresenter);
    EXPECT_EQ(spy.count(), 1);
    // Still the two commands from before: neither the macro with the failed setter nor the runtime
    // flags added one, so runtime flags can't be undone.
    EXPECT_EQ(stack.count(), 2);
    // A null target is skipped without a log line, unlike in the primitive setter; the count stays
    // at the one line from above.
    QVX_SET_RUNTIME_FLAG(Object(), "used", false, false, DataUtilsChannel::MaterialStackPresenter);
    EXPECT_EQ(log.lines().size(), 1);
}
