// The two document summaries scripts ask for: the structure of the paint document (texture sets, stacks,
// layers and folders with their flags) and the blending of one layer per channel, over documents made with
// the texture-set builders; with the map edits they are made of and the name tables they show.

#include "data/src/DataContext.h"
#include "datautils/src/ChannelTypes.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/PreviewsUtils.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7script/src/BlendingModeToVariantModifier.h"
#include "k7script/src/DocumentStructureToVariantModifier.h"
#include "k7script/src/VariantTreeEdits.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <QJsonDocument>
#include <QSize>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qvx;

namespace {

// Layer uids depend on the order objects were made in; rows compare everything else.
QVariant withoutUids(const QVariant& value)
{
    // The exact type is tested because plain values have nothing to descend into and are returned
    // unchanged at the end.
    if (value.userType() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        map.remove(QStringLiteral("uid"));
        // The recursion writes into this function's own copy of the map, so the tree passed in
        // keeps its uids.
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = withoutUids(it.value());
        return map;
    }
    if (value.userType() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant& item : list)
            item = withoutUids(item);
        return list;
    }
    return value;
}

// Gives comparable text for a tree. An invalid tree becomes an empty array, while an empty map
// becomes "{}", so the two stay distinct.
QByteArray json(const QVariant& tree)
{
    return QJsonDocument::fromVariant(tree).toJson(QJsonDocument::Compact);
}

// Parsing and writing the expected text again drops its line breaks and puts members in the same
// key order as json() does, so rows may be laid out freely. Text that does not parse gives an
// empty array and fails against a real tree.
QByteArray normalised(const char* text)
{
    return QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact);
}

// Holds one document in its own context and rebuilds both on demand, so that a table-driven test
// can start each row from nothing. The static helpers walk from a texture set to its stack, layer
// list and layers.
class DocumentTrees : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The document is created by class name, so the classes are registered before the first
        // createObject.
        PaintData::registerPaintDataClasses();
        freshDocument();
    }
    // Runs before the members are destroyed, so the application state goes while the context and
    // its objects still exist.
    void TearDown() override { K7AppState::resetInstance(); }

    // An empty document in a new context, nothing edited.
    void freshDocument()
    {
        // The application state and the old document handle are dropped first, because assigning
        // the new context destroys the old one and the objects it owns.
        K7AppState::resetInstance();
        document = Object();
        owned = std::make_unique<DataContext>();
        document = context().createObject("DataDocument");
        context().setRoot(document);
    }
    DataContext& context() { return *owned; }

    // A texture set "name" whose unlabelled stack has basecolor, height, roughness, metallic and normal and
    // the paint layer "Layer 1".
    Object addMaterial(const std::string& name)
    {
        // The counter gives each texture set its own uid, starting at 1. It is not reset by
        // freshDocument(), so later rows simply continue the numbering.
        Object material = createMaterial(context(), ++sceneUid, name, QSize(10, 10));
        document.appendObject("materials", material);
        return material;
    }
    // The stack createMaterial() made is at index 0; stacks that a row appends come after it and
    // do not change what this returns.
    static Object mainStack(const Object& material) { return material.getObjectAt("stacks", 0); }
    // The result is a handle: clearing or appending through the returned value edits the document
    // itself, which the rows rely on.
    static Object layers(const Object& stack) { return stack.getObject("stack"); }
    static Object layerAt(const Object& stack, int index) { return layers(stack).getObjectAt("items", index); }
    // Hands the layer back after setting its label, so that a row can create, name and append one
    // in a single expression.
    Object labelled(Object layer, const char* label)
    {
        layer.setPrimitive("label", Primitive(label));
        return layer;
    }

    // Builds from the document as it is at the call, so a row's edits must be finished before it.
    QVariant structure() const
    {
        QVariant tree;
        DocumentStructureToVariantModifier().buildTree(tree, document);
        return tree;
    }

    // Declared before the document handle, so it is destroyed after it and the handle never
    // outlives its context.
    std::unique_ptr<DataContext> owned;
    Object document;
    quint64 sceneUid = 0;
};

// The expected entry of the layer a new stack comes with. It has no uid, since comparisons strip
// that, and no "layers", since it is not a folder.
const char* const kLayer1
    = R"({"name": "Layer 1", "selected": false, "maskSelected": false, "hasMask": false, "enabled": true})";

// Replaces each %1 in the format, so an expectation with two stacks, like the edited-stack row,
// gets the entry in both from one argument.
QByteArray withLayer1(const char* format)
{
    return QString::fromLatin1(format).arg(QString::fromLatin1(kLayer1)).toLatin1();
}

// Each row edits a fresh document and states the whole resulting tree. Comparing everything,
// rather than picked members, also catches a member that should have been left out.
TEST_F(DocumentTrees, TheStructureKeepsTextureSetsStacksAndLayersInUseWithTheirFlags)
{
    struct Row
    {
        const char* name;
        // The fixture is passed in at the call because the table is built once while the document
        // is remade for each row.
        std::function<void(DocumentTrees&)> edit;
        QByteArray expected; // empty: an invalid tree
    };
    // Shared by the first two rows: a texture set that is not in use must leave exactly the tree
    // of a document that never had it.
    const QByteArray oneSet = withLayer1(R"({"materials": [{"name": "body", "selected": false, "stacks": [
        {"name": "", "selected": false, "channels": ["basecolor", "height", "roughness", "metallic", "normal"],
         "layers": [%1]}]}]})");
    const Row rows[] = {
        { "one texture set, its default stack named \"\", channels by flag",
            [](DocumentTrees& t) { t.addMaterial("body"); }, oneSet },
        { "a texture set not in use is missing",
            [](DocumentTrees& t) {
                // The unused set comes first in the list, so the row also shows that skipping it
                // does not leave a gap ahead of "body".
                MaterialPresenter(t.addMaterial("hidden")).setUsed(false);
                t.addMaterial("body");
            },
            oneSet },
        { "a stack not in use is missing, and a set without stacks has no \"stacks\"",
            [](DocumentTrees& t) { MaterialStackPresenter(mainStack(t.addMaterial("body"))).setUsed(false); },
            R"({"materials": [{"name": "body", "selected": false}]})" },
        { "a stack without layers has no \"layers\", one without channels an empty list",
            [](DocumentTrees& t) {
                // Both stacks lose their layers but differ in channels: the default one keeps its
                // five, while one from createMaterialStack() has none. That shows "channels"
                // staying as an empty list where "layers" disappears.
                Object material = t.addMaterial("body");
                Object mask = createMaterialStack(t.context(), "mask");
                layers(mask).clearArray("items");
                material.appendObject("stacks", mask);
                layers(mainStack(material)).clearArray("items");
            },
            R"({"materials": [{"name": "body", "selected": false, "stacks": [
                {"name": "", "selected": false, "channels": ["basecolor", "height", "roughness", "metallic", "normal"]},
                {"name": "mask", "selected": false, "channels": []}]}]})" },
        { "folders nest their layers, an empty folder and a paint layer have no \"layers\"",
            [](DocumentTrees& t) {
                // Both folders are appended after "Layer 1", and the expected list keeps that
                // order.
                Object stack = mainStack(t.addMaterial("body"));
                Object empty = t.labelled(createFolder(t.context()), "empty");
                Object full = t.labelled(createFolder(t.context()), "full");
                // A folder's children sit in the "items" of its "subStack", one level deeper than
                // a stack's own layers; the tree shows them directly under "layers".
                full.getObject("subStack").appendObject("items", t.labelled(createPaintLayer(t.context()), "inner"));
                layers(stack).appendObject("items", empty);
                layers(stack).appendObject("items", full);
            },
            withLayer1(R"({"materials": [{"name": "body", "selected": false, "stacks": [
                {"name": "", "selected": false, "channels": ["basecolor", "height", "roughness", "metallic", "normal"],
                 "layers": [%1,
                    {"name": "empty", "selected": false, "maskSelected": false, "hasMask": false, "enabled": true},
                    {"name": "full", "selected": false, "maskSelected": false, "hasMask": false, "enabled": true,
                     "layers": [{"name": "inner", "selected": false, "maskSelected": false, "hasMask": false,
                                 "enabled": true}]}]}]}]})") },
        { "selection marks, a mask with actions, a disabled layer; an empty mask slot is no mask",
            [](DocumentTrees& t) {
                // The two layers set the flags in opposite ways, so a flag read from the wrong
                // member or the wrong layer would show.
                Object stack = mainStack(t.addMaterial("body"));
                Object first = layerAt(stack, 0);
                first.setProperty(QStringLiteral("selected"), true);
                // A mask stack without items: the slot is filled, yet "hasMask" is expected to be
                // false.
                first.setObject("maskActions", t.context().createObject("DataStackActions"));
                Object second = t.labelled(createPaintLayer(t.context()), "masked");
                second.setProperty(QStringLiteral("maskSelected"), true);
                second.setPrimitive("enabled", Primitive(false));
                Object mask = t.context().createObject("DataStackActions");
                // One action in the list is what turns "hasMask" true for the second layer.
                mask.appendObject("items", t.context().createObject("DataActionFill"));
                second.setObject("maskActions", mask);
                layers(stack).appendObject("items", second);
            },
            R"({"materials": [{"name": "body", "selected": false, "stacks": [
                {"name": "", "selected": false, "channels": ["basecolor", "height", "roughness", "metallic", "normal"],
                 "layers": [
                    {"name": "Layer 1", "selected": true, "maskSelected": false, "hasMask": false, "enabled": true},
                    {"name": "masked", "selected": false, "maskSelected": true, "hasMask": true, "enabled": false}
                 ]}]}]})" },
        { "the edited stack and its texture set are selected, nothing else",
            [](DocumentTrees& t) {
                // The edited stack is the second stack of the second set, so selecting the first
                // one by default, or all stacks of the selected set, would fail the row.
                t.addMaterial("body");
                Object head = t.addMaterial("head");
                Object mask = createMaterialStack(t.context(), "mask");
                layers(mask).clearArray("items");
                head.appendObject("stacks", mask);
                // Selection of stacks and sets comes from the application state, not from the
                // document. The reset in freshDocument() keeps it from reaching the next row.
                K7AppState::instance()->setEditedStack(mask);
            },
            withLayer1(R"({"materials": [
                {"name": "body", "selected": false, "stacks": [{"name": "", "selected": false,
                 "channels": ["basecolor", "height", "roughness", "metallic", "normal"], "layers": [%1]}]},
                {"name": "head", "selected": true, "stacks": [
                    {"name": "", "selected": false,
                     "channels": ["basecolor", "height", "roughness", "metallic", "normal"], "layers": [%1]},
                    {"name": "mask", "selected": true, "channels": []}]}]})") },
        { "no texture set gives an invalid tree", [](DocumentTrees&) {}, QByteArray() },
        { "no texture set in use gives an invalid tree",
            [](DocumentTrees& t) { MaterialPresenter(t.addMaterial("body")).setUsed(false); }, QByteArray() },
    };
    // The loop goes on after a failed row, and the trace names the row that each failure belongs
    // to.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshDocument();
        row.edit(*this);
        const QVariant tree = structure();
        // An empty expectation stands for an invalid tree. It is checked by validity, as json()
        // alone would not tell what kind of value gave no text.
        if (row.expected.isEmpty()) {
            EXPECT_FALSE(tree.isValid()) << json(tree).constData();
            continue;
        }
        EXPECT_EQ(json(withoutUids(tree)), normalised(row.expected.constData()));
    }
}

// Checks the uid that the other tests strip, on a layer, on a folder and on a layer inside that
// folder.
TEST_F(DocumentTrees, ALayerReportsTheLow32BitsOfItsUid)
{
    Object stack = mainStack(addMaterial("body"));
    Object layer = layerAt(stack, 0);
    // The uid becomes 4294967301, whose low 32 bits are 5. The cast comes before the shift because
    // shifting a 32-bit int by 32 is undefined.
    context().changeUid(layer.instance(), (quint64(1) << 32) + 5);
    Object folder = createFolder(context());
    layers(stack).appendObject("items", folder);
    Object inner = createPaintLayer(context());
    folder.getObject("subStack").appendObject("items", inner);

    // value() yields an empty variant for a missing key or index, so a wrong tree ends as an empty
    // list and not as an out-of-range access.
    const QVariantList items = structure()
                                   .toMap()
                                   .value("materials")
                                   .toList()
                                   .value(0)
                                   .toMap()
                                   .value("stacks")
                                   .toList()
                                   .value(0)
                                   .toMap()
                                   .value("layers")
                                   .toList();
    // Must hold before the entries are indexed below; the two are the default layer and the
    // folder.
    ASSERT_EQ(items.size(), 2);
    // The type is tested apart from the value, because comparing variants may convert between
    // number types.
    EXPECT_EQ(items[0].toMap().value("uid").userType(), QMetaType::UInt);
    EXPECT_EQ(items[0].toMap().value("uid"), QVariant(5u));
    EXPECT_EQ(items[1].toMap().value("uid"), QVariant(static_cast<uint>(folder.uid())));
    EXPECT_EQ(items[1].toMap().value("layers").toList().value(0).toMap().value("uid"),
        QVariant(static_cast<uint>(inner.uid())));
}

// The visitor skips a path that a pattern matches, so these expressions are written to match
// whatever is not wanted.
TEST_F(DocumentTrees, TheStructurePatternKeepsOnlyTheMembersTheTreeIsMadeOf)
{
    // Each lookbehind rejects one ending at the end of the path. A path ending in "/label" fails
    // the last one, does not match and is kept; one ending in "/opacity" passes them all, matches
    // and is skipped.
    EXPECT_EQ(DocumentStructureToVariantModifier::patterns(),
        QStringList { "(?<!/materials)(?<!/materials/sceneMaterialName)(?<!/materials/stacks)(?<!/stacks/stack)"
                      "(?<!/items)(?<!/items/subStack)(?<!/label)$" });
    // Here the test is at the start: a path beginning with "/perChannelBlending" does not match,
    // so the list is kept together with everything below it.
    EXPECT_EQ(BlendingModeToVariantModifier::patterns(), QStringList { "^(?!/perChannelBlending)" });
}

// Feeds blending lists to one layer whose stack has just two channels, 0x1 and 0x80, and compares
// the map of channel to mode and opacity.
TEST_F(DocumentTrees, BlendingIsKeyedByTheStacksChannelsWithModeLabelsAndPercentages)
{
    struct Entry
    {
        // A bit mask, so one entry may name no channel, one or several.
        uint32_t channels;
        // An index into the label table that the last test spells out: 2 is "Normal", 4
        // "Multiply", 8 "Screen", 11 "Overlay".
        int mode;
        // The rows use fractions that a float holds exactly, so 0.375 gives a true half, 37.5,
        // which becomes 38, and 0.125 gives 12.5, which becomes 13.
        float opacity;
    };
    struct Row
    {
        const char* name;
        std::vector<Entry> entries;
        const char* expected;
    };
    // One bit outside the stack drops an entire entry: 0x81 with 0x2000 leaves no trace in the
    // first row, while 0x81 alone, being inside the stack, is kept under the key "".
    const Row rows[] = {
        { "channels outside the stack are dropped",
            { { 0x1, 4, 0.375f }, { 0x80, 2, 1.0f }, { 0x2000, 8, 0.5f }, { 0x81 | 0x2000, 8, 0.5f } },
            R"({"basecolor": {"mode": "Multiply", "opacity": 38}, "roughness": {"mode": "Normal", "opacity": 100}})" },
        { "the later entry of one channel wins, halves round away from zero", { { 0x1, 4, 0.5f }, { 0x1, 8, 0.125f } },
            R"({"basecolor": {"mode": "Screen", "opacity": 13}})" },
        { "no channel or several channels of the stack give the key \"\"", { { 0x0, 2, 1.0f } },
            R"({"": {"mode": "Normal", "opacity": 100}})" },
        { "several channels", { { 0x81, 11, 0.0f } }, R"({"": {"mode": "Overlay", "opacity": 0}})" },
        { "an unknown mode has an empty label", { { 0x80, 40, 0.25f } },
            R"({"roughness": {"mode": "", "opacity": 25}})" },
        { "an empty list gives an empty map", {}, "{}" },
        { "entries only for other channels give an empty map", { { 0x2000, 2, 1.0f }, { 0x400000, 2, 1.0f } }, "{}" },
    };
    Object material = addMaterial("body");
    // A stack made this way has a layer but no channels, so the two added next are its complete
    // set; the default stack would bring five.
    Object stack = createMaterialStack(context(), "blend");
    stack.appendObject("channels", createChannel(stack, 0x1));
    stack.appendObject("channels", createChannel(stack, 0x80));
    material.appendObject("stacks", stack);
    Object layer = layerAt(stack, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The layer is shared by the rows, so the entries of the row before have to go.
        layer.clearArray("perChannelBlending");
        for (const Entry& entry : row.entries) {
            Struct blending = context().createStruct("DataBlending");
            blending.setPrimitive("channelTypes", Primitive(entry.channels));
            // The mode is stored as an enum value, not as a plain integer, so it is wrapped. The
            // wrapper takes 40 as well, a mode without a label.
            blending.setPrimitive("blendingMode", Primitive(PaintData::EnumBase(entry.mode)));
            blending.setPrimitive("opacity", Primitive(entry.opacity));
            layer.appendStruct("perChannelBlending", blending);
        }
        QVariant tree;
        BlendingModeToVariantModifier().buildTree(tree, layer);
        // An empty list must still give a map; scripts can then tell a layer without entries from
        // an object that is no layer.
        ASSERT_EQ(tree.userType(), QMetaType::QVariantMap);
        EXPECT_EQ(json(tree), normalised(row.expected));
    }

    // Not a layer: a stack, and a fill action whose own blending list is not a layer's.
    QVariant tree = QVariant(1);
    // The variable starts as 1, so an invalid tree afterwards shows that buildTree() cleared it.
    BlendingModeToVariantModifier().buildTree(tree, stack);
    EXPECT_FALSE(tree.isValid());
    // The action gets a list under the same member name and a place inside a real layer, so its
    // class is what must rule it out.
    Object fill = context().createObject("DataActionFill");
    Struct blending = context().createStruct("DataBlending");
    blending.setPrimitive("channelTypes", Primitive(uint32_t(0x1)));
    fill.appendStruct("perChannelBlending", blending);
    layer.getObject("actions").appendObject("items", fill);
    BlendingModeToVariantModifier().buildTree(tree, fill);
    EXPECT_FALSE(tree.isValid());
    BlendingModeToVariantModifier().buildTree(tree, Object());
    EXPECT_FALSE(tree.isValid());
}

// Takes its expected values from the layer presenter, so the two definitions of a layer cannot
// drift apart unnoticed. The list includes base classes, a layer list and a null object.
TEST_F(DocumentTrees, TheTreesCountAsLayersWhatTheLayerPresenterDoes)
{
    const Object objects[]
        = { createPaintLayer(context()), createFillLayer(context(), 0x1, {}), createFolder(context()),
              context().createObject("DataLayerInstance"), context().createObject("DataLayerPaintBase"),
              context().createObject("DataLayerBase"), context().createObject("DataStackLayers"), Object() };
    for (const Object& object : objects)
        EXPECT_EQ(isPresentedLayer(object), LayerPresenter(object).isValid())
            << (object.isNull() ? "null" : object.typeName());
    // Pins one answer to a constant, because the loop would also pass if both sides said no to
    // everything.
    EXPECT_TRUE(isPresentedLayer(objects[1]));
}

// Each row edits its own copy of one small map and compares the complete result, including the
// entries that should have stayed.
TEST(VariantTreeEdits, RenameKeyAndHoistValueChangeNothingWhenAKeyIsMissing)
{
    // One plain value and one value three maps deep, at b, c, d: enough for both edits.
    const QVariantMap start { { "a", 1 }, { "b", QVariantMap { { "c", QVariantMap { { "d", 4 } } } } } };
    auto doubled = [](const QVariant& v) { return QVariant(v.toInt() * 2); };
    struct Row
    {
        const char* name;
        std::function<void(QVariantMap&)> edit;
        QVariantMap expected;
    };
    // The untouched value of "b", for the rows in which it survives.
    const QVariantMap nested = start.value("b").toMap();
    const Row rows[] = {
        { "rename", [](QVariantMap& m) { renameKey(m, "a", "z"); }, { { "z", 1 }, { "b", nested } } },
        { "rename replaces the target", [](QVariantMap& m) { renameKey(m, "a", "b"); }, { { "b", 1 } } },
        { "rename in place transforms", [&](QVariantMap& m) { renameKey(m, "a", "a", doubled); },
            { { "a", 2 }, { "b", nested } } },
        { "rename of a missing key", [](QVariantMap& m) { renameKey(m, "x", "a"); }, start },
        { "hoist",
            [](QVariantMap& m) {
                // Finds 4 at the end of the path, removes the complete entry "b" and stores 4 as
                // "d" at the top.
                hoistValue(m, { "b", "c", "d" }, "d");
            },
            { { "a", 1 }, { "d", 4 } } },
        { "hoist transformed",
            [&](QVariantMap& m) {
                // The transform sees the leaf, not the maps around it: 4 becomes 8.
                hoistValue(m, { "b", "c", "d" }, "e", doubled);
            },
            { { "a", 1 }, { "e", 8 } } },
        { "hoist into the first step's name keeps the value",
            [](QVariantMap& m) {
                // Storing before removing would delete the hoisted 4 along with the old entry.
                hoistValue(m, { "b", "c", "d" }, "b");
            },
            { { "a", 1 }, { "b", 4 } } },
        { "hoist with a missing step",
            [](QVariantMap& m) {
                // The walk stops at "x" inside "b", before anything has been removed.
                hoistValue(m, { "b", "x", "d" }, "e");
            },
            start },
        { "hoist with a missing leaf",
            [](QVariantMap& m) {
                // The maps on the way all exist here, so it is the separate leaf lookup that has
                // to stop the edit.
                hoistValue(m, { "b", "c", "x" }, "e");
            },
            start },
        { "hoist of nothing", [](QVariantMap& m) { hoistValue(m, {}, "e"); }, start },
    };
    for (const Row& row : rows) {
        QVariantMap map = start;
        row.edit(map);
        EXPECT_EQ(map, row.expected) << row.name;
    }
}

// The identifiers and labels scripts see, against their published tables.
TEST(DocumentTreeNames, ChannelIdentifiersAndBlendingModeLabelsFollowTheirTables)
{
    // One bit for each channel, from 0x1 to 0x8000000. The last four rows are not a single known
    // bit: none, two at once, the first bit past the table, and -1 with all bits set; they give an
    // empty text.
    const std::pair<int, const char*> identifiers[] = { { 0x1, "basecolor" }, { 0x2, "height" }, { 0x4, "specular" },
        { 0x8, "opacity" }, { 0x10, "emissive" }, { 0x20, "displacement" }, { 0x40, "glossiness" },
        { 0x80, "roughness" }, { 0x100, "anisotropylevel" }, { 0x200, "anisotropyangle" }, { 0x400, "transmissive" },
        { 0x800, "reflection" }, { 0x1000, "ior" }, { 0x2000, "metallic" }, { 0x4000, "user0" }, { 0x8000, "user1" },
        { 0x10000, "user2" }, { 0x20000, "user3" }, { 0x40000, "user4" }, { 0x80000, "user5" }, { 0x100000, "user6" },
        { 0x200000, "user7" }, { 0x400000, "normal" }, { 0x800000, "ambientOcclusion" }, { 0x1000000, "diffuse" },
        { 0x2000000, "specularlevel" }, { 0x4000000, "blendingmask" }, { 0x8000000, "scattering" }, { 0, "" },
        { 0x3, "" }, { 0x10000000, "" }, { -1, "" } };
    for (const auto& [type, identifier] : identifiers)
        EXPECT_EQ(QString(channelIdentifier(type)), QString::fromLatin1(identifier)) << type;

    // The position is the mode number, so an entry inserted or moved here changes what each later
    // number is expected to mean.
    const char* const labels[] = { "Disable", "Replace", "Normal", "Darken (Min)", "Multiply", "Color burn",
        "Linear burn", "Lighten (Max)", "Screen", "Color dodge", "Linear dodge (Add)", "Overlay", "Soft light",
        "Hard light", "Vivid light", "Linear light", "Pin light", "Difference", "Exclusion", "Tint", "Saturation",
        "Color", "Value", "Divide", "Inverse divide", "Passthrough", "Normal map combine", "Normal map detail",
        "Normal map inverse detail", "Subtract", "Inverse Subtract", "Signed addition (AddSub)" };
    for (int mode = 0; mode < 32; ++mode)
        EXPECT_EQ(blendingModeLabel(mode), QString::fromLatin1(labels[mode])) << mode;
    // The first number past the table and a negative one must not read outside it. Comparing with
    // QString() accepts null and empty texts alike.
    EXPECT_EQ(blendingModeLabel(32), QString());
    EXPECT_EQ(blendingModeLabel(-1), QString());
}

} // namespace
