// New layers' defaults and blending, instance layers, the hover highlight of referenced layers and the channel
// selector.

#include "DocumentFixture.h"
#include "VariantTreeFixture.h"
#include "datautils/src/ChannelComboBox.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/LayerInstance.h"
#include "datautils/src/ReferenceHoverScope.h"
#include "paintdata/src/DataBlendingLists.h"
#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataSharedValues.h"

#include <QComboBox>
#include <memory>

using namespace DataUtilsTest;
using namespace Qvx;

namespace {

// {mode, channel types, opacity} of every entry, in array order.
std::vector<std::tuple<int, uint32_t, float>> blendingOf(const Object& object)
{
    std::vector<std::tuple<int, uint32_t, float>> out;
    for (std::size_t k = 0; k < object.arraySize("perChannelBlending"); ++k) {
        // Reads through the generic handle by member name; getStructAt takes an int index while
        // arraySize gives a std::size_t, hence the cast.
        const Struct entry = object.getStructAt("perChannelBlending", int(k));
        out.emplace_back(entry.getPrimitive("blendingMode").enumValue().value,
            entry.getPrimitive("channelTypes").uint32Value(), entry.getPrimitive("opacity").floatValue());
    }
    return out;
}

// The mode is cast to int so that both overloads return the same tuple type. A list read through
// the generic handle can then be compared with one of the paint model's typed lists in a single
// EXPECT_EQ, order included.
std::vector<std::tuple<int, uint32_t, float>> blendingOf(const PaintData::DataArray<PaintData::DataBlending>& list)
{
    std::vector<std::tuple<int, uint32_t, float>> out;
    for (const PaintData::DataBlending& entry : list.vector())
        out.emplace_back(int(entry.blendingMode), entry.channelTypes, entry.opacity);
    return out;
}

// Reads the count a ReferenceHoverScope keeps under its property name. The default of 0 makes an
// object that was never marked read the same as one whose scopes have all ended.
int hover(const Object& object)
{
    return object.property(ReferenceHoverScope::propertyName(), 0).toInt();
}

} // namespace

TEST(LayerDefaults, NewLayersAndTheirBlending)
{
    PaintDocument doc;
    // The layer is never attached to the document, so initializeLayer has to work on a loose
    // object.
    Object layer = doc.context.createObject("DataLayerColor");
    initializeLayer(layer);
    for (const char* flag : { "enabled", "enabledUVTileDefault", "maskEnabled" })
        EXPECT_TRUE(layer.getBool(flag)) << flag;
    EXPECT_EQ(layer.getPrimitive("maskInitial").enumValue().value, 1);
    // The same 28 entries as the paint model's own standard list: 25 Normal from the highest bit down, then
    // ambient occlusion, normal and height.
    PaintData::DataArray<PaintData::DataBlending> standard;
    PaintData::standardLayerBlending(standard);
    const auto entries = blendingOf(layer);
    // This alone would still pass if both lists changed together, so the literal checks below pin
    // the size, the first entry and the last three.
    EXPECT_EQ(entries, blendingOf(standard));
    ASSERT_EQ(entries.size(), 28u);
    // 0x8000000 is bit 27. The last three entries hold bits 23, 22 and 1, so they stand outside
    // the descending run and have to be found by index, 25 to 27.
    EXPECT_EQ(entries.front(), std::make_tuple(int(PaintData::DataBlendingMode_Normal), 0x8000000u, 1.f));
    EXPECT_EQ(entries[25], std::make_tuple(int(PaintData::DataBlendingMode_Multiply), 0x800000u, 1.f));
    EXPECT_EQ(entries[26], std::make_tuple(int(PaintData::DataBlendingMode_NM_Oriented), 0x400000u, 1.f));
    EXPECT_EQ(entries[27], std::make_tuple(int(PaintData::DataBlendingMode_LinearDodge), 0x2u, 1.f));

    Object fill = doc.context.createObject("DataActionFill");
    setDefaultBlending(fill, true);
    // The default for an action is a single entry whose channel mask is 0, unlike the layer's list
    // with one mask per entry.
    EXPECT_EQ(blendingOf(fill), (std::vector<std::tuple<int, uint32_t, float>> { { 2, 0u, 1.f } }));
    addBlendingEntry(fill, 0x10, 4);
    // The second argument becomes the entry's channel mask. Finding 0x10 at the front, where the
    // mask 0 stood before, shows that entries are put in at the start.
    EXPECT_EQ(std::get<1>(blendingOf(fill).front()), 0x10u); // the entry added last comes first

    // A target without blending: the failure is logged and the steps before it stay done.
    LogCapture log;
    // Captured lines are counted below, so nothing else that logs may be placed between the
    // capture and the check.
    Object channel = doc.context.createObject("DataChannel");
    initializeLayer(channel);
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    // Only the prefix is compared, which leaves the rest of the message free to change. The
    // opening quote is part of the logged text.
    EXPECT_TRUE(lines[0].startsWith("\"[DBG ERROR][Data helpers]\" DataHelpers.cpp")) << lines[0].toStdString();
    // The lower-level helper lets the exception out, while initializeLayer above turned its
    // failure into one log line. Callers of addBlendingEntry have to handle DataException
    // themselves.
    EXPECT_THROW(addBlendingEntry(channel, 1, 2), DataException);
}

TEST(InstanceLayers, MadeAfterTheirModel)
{
    PaintDocument doc;
    const Object model = doc.layer(1);
    // Counted before the call, so that the check further down can show the instance was not
    // inserted into the list.
    const std::size_t layersBefore = doc.layers.arraySize("items");
    Object instance = createInstanceLayer(model);
    ASSERT_TRUE(instance.isValid());
    EXPECT_EQ(instance.typeName(), "DataLayerInstance");
    EXPECT_EQ(instance.getByteArray("label"), "layer 1 instance");
    // The link to the model is a weak reference, compared here by uid.
    EXPECT_EQ(instance.getPrimitive("model").weakRefValue().uid, model.uid());
    // The new layer has no parent: inserting it into a stack is left to the caller.
    EXPECT_FALSE(instance.parent().isValid());
    EXPECT_EQ(doc.label(1), "layer 1");
    EXPECT_EQ(doc.layers.arraySize("items"), layersBefore);
    EXPECT_EQ(instance.getPrimitive("maskInitial").enumValue().value, 1);
    // Pass-through on every channel, highest bit first, as the paint model's one-mode list.
    PaintData::DataArray<PaintData::DataBlending> passthru;
    PaintData::oneModeLayerBlending(passthru, PaintData::DataBlendingMode_Passthru);
    EXPECT_EQ(blendingOf(instance), blendingOf(passthru));
    // Pins the order with a literal, since the comparison above would also pass if both lists were
    // reversed.
    EXPECT_EQ(std::get<1>(blendingOf(instance).front()), 0x8000000u);

    // The label keeps UTF-8 text as it is.
    Object accented = doc.layer(0);
    // The two bytes C3 A9 encode one accented letter. Read as Latin-1 and written again as UTF-8
    // they would become the four bytes C3 83 C2 A9, and the comparison would fail.
    accented.setPrimitive("label", Primitive(std::string("caf\xC3\xA9")));
    EXPECT_EQ(createInstanceLayer(accented).getByteArray("label"), "caf\xC3\xA9 instance");
}

TEST(InstanceLayers, FailuresGiveANullLayerAndOneLine)
{
    // Must run before the table below, whose first row creates an object of a class registered
    // here.
    VariantTreeTest::registerVariantTreeClasses();
    PaintDocument doc;
    const struct
    {
        const char* name;
        Object model;
        // A fragment the log line has to contain, so each row is shown to fail for its own reason
        // and not an earlier one.
        const char* what;
    } rows[] = {
        { "label is no text", doc.context.createObject("VtFloatLabel"), "DataPrimitive: type mismatch" },
        { "no label at all", doc.context.createObject("DataChannel"), "label" },
        { "null model", Object(), "Null object access" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh capture for each row keeps the count at one line; a shared one would add up the
        // rows.
        LogCapture log;
        EXPECT_TRUE(createInstanceLayer(row.model).isNull());
        const QStringList lines = log.lines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith("\"[DBG ERROR][Layer instance data]\" LayerInstance.cpp"));
        EXPECT_TRUE(lines[0].contains(row.what)) << lines[0].toStdString();
    }
    LogCapture log;
    // The cast selects the overload that takes a context. It follows the same contract: a null
    // layer and one log line.
    EXPECT_TRUE(createInstanceLayer(static_cast<DataContext*>(nullptr)).isNull());
    EXPECT_EQ(log.lines().size(), 1);
}

TEST(ReferenceHover, MarksTheLayersAndSeparatorsAboveTheTarget)
{
    PaintDocument doc;
    Object actions = doc.layer(0).getObject("actions");
    // Both actions join the stack that already holds the fill, so every target in the block below
    // shares layer 0 as its ancestor.
    Object separator = doc.append(actions, "items", "DataActionSeparator");
    Object decal = doc.append(actions, "items", "DataActionDecal");
    NotificationLog notifications(&doc.context);

    {
        // A decal is no separator: only the layer holding it lights up.
        ReferenceHoverScope hovered(decal);
        EXPECT_EQ(hover(decal), 0);
        EXPECT_EQ(hover(doc.layer(0)), 1);
        EXPECT_EQ(hover(doc.layers), 0);
        // Marking the layer sends one notification, a flag without a member name.
        EXPECT_EQ(notifications.take(), (std::vector<std::string> { "2048" }));

        // Held by pointer so that it can end before the scope created after it; scopes on one
        // target need not end in reverse order.
        auto first = std::make_unique<ReferenceHoverScope>(separator);
        ReferenceHoverScope second(separator);
        EXPECT_EQ(hover(separator), 2);
        // The marks add up: one from the decal's scope and one from each of the two separator
        // scopes make 3.
        EXPECT_EQ(hover(doc.layer(0)), 3);
        // Fills count as separators.
        ReferenceHoverScope fill(doc.fill(0));
        EXPECT_EQ(hover(doc.fill(0)), 1);
        // Ending one scope takes away its own mark only, so the separator goes from 2 to 1.
        first.reset();
        EXPECT_EQ(hover(separator), 1);
    }
    // The closing brace ended the three remaining scopes, and the counts must come back to exactly
    // 0, or a highlight would stay lit.
    EXPECT_EQ(hover(separator), 0);
    EXPECT_EQ(hover(doc.layer(0)), 0);

    // A null target marks nothing.
    ReferenceHoverScope none { Object() };
    // Called directly as well, because the null target has to be tolerated by shift itself and not
    // just when the scope begins and ends.
    none.shift(true);

    // A layer removed while hovered, and one whose document is gone, are skipped when the scope ends.
    Object removed = doc.layer(2);
    auto scope = std::make_unique<ReferenceHoverScope>(removed);
    doc.layers.removeAt("items", 2);
    scope.reset();
    EXPECT_EQ(hover(removed), 0);

    // The document lives on the heap so that it can be destroyed first. There is nothing left to
    // read afterwards: this part passes when ending the scope does not touch the dead context.
    auto other = std::make_unique<PaintDocument>();
    auto orphan = std::make_unique<ReferenceHoverScope>(other->layer(0));
    other.reset();
    orphan.reset();
}

TEST(ChannelComboBox, OneItemPerValidChannel)
{
    PaintDocument doc;
    // Builds a loose channel of the given type; an empty user name stands for a channel the user
    // has not renamed.
    const auto channel = [&](int type, const char* userName) {
        Object made = doc.context.createObject("DataChannel");
        made.setPrimitive("type", Primitive(PaintData::EnumBase(type)));
        made.setPrimitive("userName", Primitive(std::string(userName)));
        return made;
    };
    QComboBox box;
    // Filling replaces the content of the box, so this item must be gone even when the list of
    // channels is empty.
    box.addItem("stale");
    fillChannelComboBox(&box, {});
    EXPECT_EQ(box.count(), 0);

    fillChannelComboBox(&box,
        { channel(PaintData::DataChannelType_Roughness, ""), Object(),
            channel(PaintData::DataChannelType_BaseColor, "Mine"), channel(PaintData::DataChannelType_BaseColor, "") });
    // Four handles go in and the null one is skipped without leaving a gap, so the second item is
    // the renamed channel.
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(1), "Mine");
    EXPECT_FALSE(box.itemText(0).isEmpty());
    // Without a user name the text depends on the channel type. Only the difference is checked,
    // not the wording.
    EXPECT_NE(box.itemText(0), box.itemText(2));
    // toUInt would also convert a plain int, so the stored type is checked separately.
    EXPECT_EQ(box.itemData(0).userType(), int(QMetaType::UInt));
    EXPECT_EQ(box.itemData(0).toUInt(), uint(PaintData::DataChannelType_Roughness));
    // The item data is the type alone; two channels of one type cannot be told apart by it,
    // whatever their names.
    EXPECT_EQ(box.itemData(1), box.itemData(2));
    EXPECT_TRUE(box.itemIcon(0).isNull());
}
