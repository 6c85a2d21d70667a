// The document walker that hands paint-document objects to scripts: its node and key protocol, the form of
// every value kind, the keys each class gives (checked against the classes' reflection tables), the dispatch of
// the polymorphic families by exact class, and the agreement of its shared forms with the run-time visitor.

#include "data/src/DataContext.h"
#include "datautils/src/DataToVariantVisitor.h"
#include "k7script/src/PaintDataToVariantWalker.h"
#include "k7script/src/PaintDataVariantNames.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <QSet>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <variant>

using namespace Qvx;
using namespace Qvx::PaintData;

namespace Qvx::PaintData {

// A source class that no dispatch list holds, derived from one that the list does hold.
class TestSourceUniformVariant : public DataSourceUniform
{
    QVX_DATA_CLASS(TestSourceUniformVariant)
};
// The table adds no field of its own and names DataSourceUniform as the base, so reflection still
// finds the inherited fields while the class's descriptor differs from that of its base.
QVX_PAINTDATA_DESCRIPTOR_NO_FIELDS(TestSourceUniformVariant, DataSourceUniform)

} // namespace Qvx::PaintData

namespace {

// Runs the static entry point, which handles the root node itself. toMap() gives an empty map when
// the result is not a map, so a wrong root form shows up as missing keys in the tests.
template <typename T> QVariantMap walked(const T& object)
{
    return PaintDataToVariantWalker::toVariant(object).toMap();
}

// QVariantMap keeps its keys in ascending order, so this list compares directly with the sorted
// one from reflectedKeys. An absent value converts to an empty map and gives an empty list.
QStringList keysOf(const QVariant& value)
{
    return value.toMap().keys();
}

// The keys a default object of the class gives: every reflected field of the class and its bases, less the
// owned objects (null in a default object) and the painted strokes.
QStringList reflectedKeys(const ClassDescriptor* descriptor)
{
    // A set, so a name that occurs both in a class and in one of its bases counts once, as it
    // would in the walked map.
    QSet<QString> keys;
    // ownFields() covers one class at a time, so the chain of bases is followed from the most
    // derived class until the base is null.
    for (const ClassDescriptor* c = descriptor; c; c = c->base) {
        for (auto [field, end] = c->ownFields(); field != end; ++field) {
            // Arrays of owned objects are not excluded here: a default object gives them as empty
            // lists, whereas a null owned object gives no key. Building a std::string makes the
            // test compare characters and not addresses.
            if (field->type != DataType_Pointer && std::string(field->name) != "strokes")
                keys.insert(QString::fromLatin1(field->name));
        }
    }
    // A QSet has no defined order, so the names are sorted to match the key order of a
    // QVariantMap.
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    return sorted;
}

template <typename T> QStringList reflectedKeys()
{
    return reflectedKeys(T::staticDescriptor());
}

// Every key of a tree, at any depth.
void collectKeys(const QVariant& value, QSet<QString>& keys)
{
    // Only maps and variant lists are entered. A QStringList has a type of its own, so flag names
    // such as DataChannelType_Normal are passed over as values and never count as keys.
    if (value.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            keys.insert(it.key());
            collectKeys(it.value(), keys);
        }
    } else if (value.userType() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList())
            collectKeys(item, keys);
    }
}

// Puts a new T into an owning pointer and returns a borrowed pointer for filling it in. The raw
// pointer is read before the move, since the unique_ptr is null afterwards. A second call on the
// same owner replaces the object, so pointers from the first call must no longer be used.
template <typename T, typename Owner> T* own(Owner& pointer)
{
    auto made = std::make_unique<T>();
    T* raw = made.get();
    pointer.reset(std::move(made));
    return raw;
}

// T may be a class derived from Element, which is how the tests mix several classes in one
// polymorphic array. The array owns the object; the returned pointer is borrowed.
template <typename T, typename Element> T* append(DataPointerArray<Element>& array)
{
    auto made = std::make_unique<T>();
    T* raw = made.get();
    array.pushBack(std::move(made));
    return raw;
}

// Each element is held as a float, not a double, as the walker stores them. Whole-number constants
// may be passed in the braces because they convert to float exactly.
QVariantList floats(std::initializer_list<float> values)
{
    QVariantList list;
    for (float v : values)
        list << QVariant(v);
    return list;
}

// Drives the protocol by hand: a begin call pushes a node, endNode() pops it and stores it in the
// node below, and the key on top at that moment decides where it lands.
TEST(PaintDataToVariantWalker, NodesLandInTheNodeBelowUnderTheCurrentKeyAndTheStacksEndAsTheyBegan)
{
    PaintDataToVariantWalker walker;
    // A new walker already holds one collector map, with the key "root" waiting for the finished
    // tree.
    ASSERT_EQ(walker.nodeStack().size(), 1u);
    EXPECT_EQ(walker.keyPath(), std::deque<QString> { QStringLiteral("root") });

    walker.beginObject();
    walker.pushKey(QStringLiteral("a"));
    walker.store(1);
    walker.store(2); // the later store under one key wins
    walker.popKey();
    walker.pushKey(QStringLiteral("list"));
    walker.beginArray();
    walker.store(QStringLiteral("x")); // a list ignores the key
    // This empty object is closed into the list by the first endNode(), and the list into the
    // outer object by the second. The key "list" has to stay pushed until then; popped earlier,
    // the list would land under "root".
    walker.beginObject();
    walker.endNode();
    walker.endNode();
    walker.popKey();
    EXPECT_EQ(walker.currentKey(), QStringLiteral("root"));
    // With "root" as the current key again, the outer object goes into the collector under that
    // name, which is where the checks below look for it.
    walker.endNode();

    ASSERT_EQ(walker.nodeStack().size(), 1u);
    EXPECT_EQ(walker.keyPath().size(), 1u);
    const QVariantMap root = std::get<QVariantMap>(walker.nodeStack().front());
    EXPECT_EQ(root.keys(), QStringList { QStringLiteral("root") });
    const QVariantMap tree = walker.result().toMap();
    EXPECT_EQ(tree.value(QStringLiteral("a")), QVariant(2));
    EXPECT_EQ(tree.value(QStringLiteral("list")), QVariant(QVariantList { QStringLiteral("x"), QVariantMap() }));

    // A list left open on the stack cannot be read as the map that result() needs, so the access
    // throws. Nodes have to be closed before the result is taken.
    walker.beginArray();
    EXPECT_THROW(walker.result(), std::bad_variant_access);
}

// Uses the walk() member on a walker that stays visible, so both stacks can be inspected
// afterwards, and then compares its tree with that of the static entry point.
TEST(PaintDataToVariantWalker, AWalkLeavesTheRootCollectorAndRootAloneAndTheResultHoldsNeitherOfThem)
{
    DataMaterial material;
    // An owned child makes the walk open and close nested nodes, so a missing pop at a deeper
    // level would also leave the stacks uneven.
    append<DataMaterialStack>(material.stacks)->label = "mask";
    PaintDataToVariantWalker walker;
    walker.walk(material);
    EXPECT_EQ(walker.nodeStack().size(), 1u);
    EXPECT_EQ(walker.keyPath(), std::deque<QString> { QStringLiteral("root") });
    const QVariantMap tree = walker.result().toMap();
    // The "root" key belongs to the collector. result() hands out the value under it, so the tree
    // starts with the material's own keys.
    EXPECT_FALSE(tree.contains(QStringLiteral("root")));
    EXPECT_EQ(tree, walked(material));
}

// The current key picks the form: for channelTypes, tags and strokeWires the set bits become a
// list of names, and under other keys the number is stored as it is. For example 0x21 under
// strokeWires is 0x1 plus 0x20 and gives two names, while 1u << 28 under channelTypes has no name
// and gives an empty list.
TEST(PaintDataToVariantWalker, UnsignedMembersBecomeFlagNamesByKeyAndNumbersOtherwise)
{
    struct Row
    {
        const char* key;
        uint32_t value;
        QVariant expected;
    };
    const Row rows[] = {
        { "channelTypes", 0x1 | 0x4000 | 0x400000,
            QStringList { "DataChannelType_BaseColor", "DataChannelType_Normal", "DataChannelType_User0" } },
        { "channelTypes", 0, QStringList() }, { "channelTypes", 1u << 28, QStringList() },
        { "tags", 0x6, QStringList { "DataActionTag_PreEffect", "DataActionTag_Generator" } },
        { "tags", 0, QStringList() },
        { "strokeWires", 0x21, QStringList { "DataProceduralWire_Time", "DataProceduralWire_IndexStartRand" } },
        { "randomSeed", 4294967295u, QVariant(4294967295u) },
        { "Tags", 0x6, QVariant(6u) }, // keys compare case-sensitively
    };
    for (const Row& row : rows) {
        PaintDataToVariantWalker walker;
        walker.beginObject();
        walker.pushKey(QString::fromLatin1(row.key));
        walker.storeUInt(row.value);
        walker.popKey();
        walker.endNode();
        const QVariantMap tree = walker.result().toMap();
        // Flag values without a name must still store their key with an empty list, so presence is
        // checked before the value.
        ASSERT_TRUE(tree.contains(QString::fromLatin1(row.key))) << row.key;
        const QVariant stored = tree.value(QString::fromLatin1(row.key));
        // QVariant equality can convert between numeric types, so an int 6 would equal an unsigned
        // 6. The stored type is therefore compared separately.
        EXPECT_EQ(stored.userType(), row.expected.userType()) << row.key;
        EXPECT_EQ(stored, row.expected) << row.key << " " << row.value;
    }
}

TEST(PaintDataToVariantWalker, EveryValueKindTakesItsVariantForm)
{
    DataActionEraser eraser;
    // The value needs more than 32 bits, so a walker that narrowed it would fail the check below.
    eraser.uid = 0x123456789ull;
    eraser.opacity = 0.1f;
    eraser.eraseMode = DataEraserMode_ComposePasstrhu;
    eraser.channelTypes = 0x3;
    eraser.selection.uid = 77;
    // Element k of the storage holds the number k, so the expected list shows the order of
    // reading: elements 0, 3, 6 first, then 1, 4, 7, then 2, 5, 8. The list is the transpose of
    // the storage order.
    for (int k = 0; k < 9; ++k)
        eraser.projMatrix.data()[k] = static_cast<float>(k);
    const QVariantMap action = walked(eraser);
    EXPECT_EQ(action.value("uid").userType(), QMetaType::ULongLong);
    EXPECT_EQ(action.value("uid").toULongLong(), 0x123456789ull);
    EXPECT_EQ(action.value("opacity").userType(), QMetaType::Float);
    EXPECT_EQ(action.value("opacity").value<float>(), 0.1f);
    EXPECT_EQ(action.value("eraseMode"), QVariant(QStringLiteral("DataEraserMode_ComposePasstrhu")));
    // The selection is a reference: it is written as the bare uid of its target and not as a map.
    EXPECT_EQ(action.value("selection").userType(), QMetaType::ULongLong);
    EXPECT_EQ(action.value("selection").toULongLong(), 77u);
    EXPECT_EQ(action.value("projMatrix"), QVariant(floats({ 0, 3, 6, 1, 4, 7, 2, 5, 8 })));
    EXPECT_EQ(action.value("projSamplingWrap"), QVariant(QStringLiteral("DataSamplingWrap_UClamp0VClamp0")));
    EXPECT_EQ(action.value("enabled").userType(), QMetaType::Bool);
    EXPECT_EQ(
        action.value("channelTypes"), QVariant(QStringList { "DataChannelType_BaseColor", "DataChannelType_Height" }));

    DataMaterial material;
    material.resolutionLog2 = Int2(11, 11);
    material.shaderId = 0xFFFFFFFFFFull;
    material.paddingMode = DataPaddingMode_Dilation3D;
    material.additionalNormalMapBlending = DataBlendingMode_AddSub;
    material.additionalAmbientOcclusionMapBlending = static_cast<DataBlendingMode>(99); // outside the table
    // The explicit length of 5 is needed because the constructor without one would stop at the
    // zero byte and keep just the first letter.
    material.sceneMaterialName = std::string("a\0b\xC3\xA9", 5);
    const QVariantMap set = walked(material);
    EXPECT_EQ(set.value("resolutionLog2"), QVariant(QVariantList { 11, 11 }));
    EXPECT_EQ(set.value("shaderId").userType(), QMetaType::ULongLong);
    EXPECT_EQ(set.value("shaderId").toULongLong(), 0xFFFFFFFFFFull);
    EXPECT_EQ(set.value("paddingMode"), QVariant(QStringLiteral("DataPaddingMode_Dilation3D")));
    EXPECT_EQ(set.value("additionalNormalMapBlending"), QVariant(QStringLiteral("DataBlendingMode_AddSub")));
    // A value without a name keeps its key and gives an empty string. Scripts find a string there
    // in either case.
    EXPECT_EQ(set.value("additionalAmbientOcclusionMapBlending"), QVariant(QString()));
    // The whole byte string: the zero byte stays, the two bytes of the accented letter give one letter.
    EXPECT_EQ(set.value("sceneMaterialName").toString(), QString::fromUtf8("a\0b\xC3\xA9", 5));
    EXPECT_EQ(set.value("sceneMaterialName").toString().size(), 4);

    DataChannel channel;
    channel.type = DataChannelType_Normal;
    EXPECT_EQ(walked(channel).value("type"), QVariant(QStringLiteral("DataChannelType_Normal")));
    // An enum member is one string, unlike the flag members, which give a list. With bits 0x1 and
    // 0x2 set, the two names are joined by a comma in that string; with no bit set the string is
    // empty.
    channel.type = static_cast<DataChannelType>(0x3);
    EXPECT_EQ(
        walked(channel).value("type"), QVariant(QStringLiteral("DataChannelType_BaseColor,DataChannelType_Height")));
    channel.type = static_cast<DataChannelType>(0);
    EXPECT_EQ(walked(channel).value("type"), QVariant(QString()));

    DataTweakFloat4 tweak;
    tweak.value = Float4(1, 2, 3, 4);
    EXPECT_EQ(walked(tweak).value("value"), QVariant(floats({ 1, 2, 3, 4 })));
    DataTweakInt3 ints;
    // Integer vectors keep integer elements, negative ones included, while the float vector above
    // gives float elements in x, y, z, w order.
    ints.value = Int3(-1, 0, 7);
    EXPECT_EQ(walked(ints).value("value"), QVariant(QVariantList { -1, 0, 7 }));
}

// Probes the lookup at values with no name. The value -1 matters as much as 32: an index test that
// looked at the upper end alone would read before the table.
TEST(PaintDataToVariantWalker, NamesOutsideTheirTablesAreEmpty)
{
    EXPECT_EQ(enumToString(DataBlendingMode_AddSub), QStringLiteral("DataBlendingMode_AddSub"));
    EXPECT_EQ(enumToString(static_cast<DataBlendingMode>(32)), QString());
    EXPECT_EQ(enumToString(static_cast<DataBlendingMode>(-1)), QString());
    EXPECT_EQ(enumToString(static_cast<DataMaskInitial>(2)), QString());
    EXPECT_EQ(enumToString(static_cast<DataChannelType>(1 << 28)), QString());
    // An unnamed bit adds nothing to the list, not even an empty string, so a script can loop over
    // the names without a check.
    EXPECT_TRUE(flagsToStringList<DataProceduralWire>(0x40).isEmpty());
}

// Scripts can receive the same object through the walker or through the reflection-driven visitor,
// so both must give equal forms. Each row walks an object and visits the same object, then
// compares one member.
TEST(PaintDataToVariantWalker, VectorsMatricesAndByteStringsTakeTheRunTimeVisitorsForms)
{
    // Registration comes first because the context below creates its objects as registered
    // classes.
    registerPaintDataClasses();
    DataContext context;
    const Object object = context.create<DataDecalHitRect>();
    auto* hit = object.as<DataDecalHitRect>();
    hit->color = Float3(0.25f, 0.5f, 1.0f);
    hit->position0 = Float2(-1.5f, 2.0f);
    for (int k = 0; k < 16; ++k)
        hit->projViewInvMatrix.data()[k] = static_cast<float>(k);
    const Object separator = context.create<DataActionSeparator>();
    separator.as<DataActionSeparator>()->label = std::string("x\0\xC3\xA9", 4);
    const Object material = context.create<DataMaterial>();
    material.as<DataMaterial>()->resolutionLog2 = Int2(9, 12);
    const Object paint = context.create<DataActionPaint>();
    for (int k = 0; k < 9; ++k)
        paint.as<DataActionPaint>()->projMatrix.data()[k] = static_cast<float>(k);

    // A new visitor for each object keeps the result of one visit out of the next.
    auto visited = [](const Object& o) {
        DataToVariantVisitor visitor({}, 0);
        o.accept(visitor);
        return visitor.result().toMap();
    };
    const struct
    {
        QVariantMap walkedMap, visitedMap;
        const char* key;
    } rows[] = {
        { walked(*hit), visited(object), "color" },
        { walked(*hit), visited(object), "position0" },
        { walked(*hit), visited(object), "projViewInvMatrix" },
        { walked(*separator.as<DataActionSeparator>()), visited(separator), "label" },
        { walked(*material.as<DataMaterial>()), visited(material), "resolutionLog2" },
        { walked(*paint.as<DataActionPaint>()), visited(paint), "projMatrix" },
    };
    for (const auto& row : rows) {
        // If both maps lacked the key, both lookups would give an invalid variant and compare
        // equal, so presence is required first.
        ASSERT_TRUE(row.walkedMap.contains(row.key)) << row.key;
        EXPECT_EQ(row.walkedMap.value(row.key), row.visitedMap.value(row.key)) << row.key;
        // Compares the type of the first list element, because equality of the lists could hold
        // between elements of different numeric types, such as float and double.
        EXPECT_EQ(row.walkedMap.value(row.key).toList().value(0).userType(),
            row.visitedMap.value(row.key).toList().value(0).userType())
            << row.key;
    }
    // Agreement alone would also hold if both sides read the matrix in the same wrong order, so
    // the order itself is fixed here once.
    EXPECT_EQ(
        walked(*paint.as<DataActionPaint>()).value("projMatrix"), QVariant(floats({ 0, 3, 6, 1, 4, 7, 2, 5, 8 })));
}

// Every walked class: a default object gives exactly the reflected fields of its class and bases, less the null
// owned objects and the strokes.
TEST(PaintDataToVariantWalker, EachClassGivesTheKeysOfItsReflectionTable)
{
// Each row walks a temporary default object and carries the class name as text for the failure
// message. The comma at the end belongs to the macro, so rows follow one another without
// separators.
#define QVX_KEYS_ROW_(Class) { #Class, keysOf(PaintDataToVariantWalker::toVariant(Class())), reflectedKeys<Class>() },
    const struct
    {
        const char* name;
        QStringList walkedKeys, expected;
    } rows[] = { QVX_KEYS_ROW_(DataMaterial) QVX_KEYS_ROW_(DataUVTile) QVX_KEYS_ROW_(DataAdditionalMap)
            QVX_KEYS_ROW_(DataMaterialStack) QVX_KEYS_ROW_(DataChannel) QVX_KEYS_ROW_(DataColor)
                QVX_KEYS_ROW_(DataInt2Box) QVX_KEYS_ROW_(DataBlending) QVX_KEYS_ROW_(DataBitmap)
                    QVX_KEYS_ROW_(DataLevels) QVX_KEYS_ROW_(DataStackLayers) QVX_KEYS_ROW_(DataStackActions)
                        QVX_KEYS_ROW_(DataSelectionNode) QVX_KEYS_ROW_(Data2DTransformation) QVX_KEYS_ROW_(DataBrush)
                            QVX_KEYS_ROW_(DataReference) QVX_KEYS_ROW_(DataReferenceBinding)
                                QVX_KEYS_ROW_(DataProceduralInput) QVX_KEYS_ROW_(DataProceduralOutput)
                                    QVX_KEYS_ROW_(DataProcedural) QVX_KEYS_ROW_(DataProceduralInputsSource) };
#undef QVX_KEYS_ROW_
    for (const auto& row : rows)
        EXPECT_EQ(row.walkedKeys, row.expected) << row.name;
    // Guards the comparison itself: had reflection given no fields, empty lists on both sides
    // would match and the rows would prove nothing.
    EXPECT_FALSE(reflectedKeys<DataStackLayers>().isEmpty());
}

TEST(PaintDataToVariantWalker, OwnedObjectsAreMapsOrAbsentArraysAreListsAndReferencesAreUids)
{
    DataMaterial material;
    // A null owned object leaves its key out altogether, while an empty array keeps its key with
    // an empty list. Scripts can loop over arrays unconditionally but have to test for single
    // owned objects.
    EXPECT_FALSE(walked(material).contains("normalMapBitmap"));
    EXPECT_EQ(walked(material).value("stacks"), QVariant(QVariantList()));
    EXPECT_EQ(walked(material).value("uvTiles"), QVariant(QVariantList()));
    EXPECT_EQ(walked(material).value("additionalMaps"), QVariant(QVariantList()));

    own<DataBitmap>(material.normalMapBitmap)->uid = 41;
    DataUVTile first, second;
    first.indices = Int2(0, 0);
    second.indices = Int2(1, 0);
    material.uvTiles.push_back(first);
    material.uvTiles.push_back(second);
    DataMaterialStack* stack = append<DataMaterialStack>(material.stacks);
    DataSelectionNode* node = append<DataSelectionNode>(stack->selections);
    node->uid = 5;
    // The inner call adds a child and the outer one a child of that child. Only the lowest node
    // gets uid 7, so finding it proves that the selection tree is followed two levels down.
    append<DataSelectionNode>(append<DataSelectionNode>(node->children)->children)->uid = 7;
    DataLayerColor* layer = append<DataLayerColor>(own<DataStackLayers>(stack->stack)->items);
    layer->enabledUVTileList.push_back(DataInt2Box());
    layer->enabledUVTileList.push_back(DataInt2Box());
    // The uid equals that of the selection node above, yet the output holds the number 5 and no
    // copy of the node: references are not resolved.
    append<DataActionFill>(own<DataStackActions>(layer->actions)->items)->selection.uid = 5;

    const QVariantMap set = walked(material);
    EXPECT_EQ(set.value("normalMapBitmap").toMap().value("uid"), QVariant(41ull));
    const QVariantList tiles = set.value("uvTiles").toList();
    ASSERT_EQ(tiles.size(), 2);
    // The second tile is checked, not the first, because its indices {1, 0} differ from those of
    // its neighbour and so show that element order is kept.
    EXPECT_EQ(tiles[1].toMap().value("indices"), QVariant(QVariantList { 1, 0 }));
    EXPECT_EQ(keysOf(tiles[0]), reflectedKeys<DataUVTile>());

    const QVariantMap stackMap = set.value("stacks").toList().value(0).toMap();
    EXPECT_EQ(stackMap.value("channels"), QVariant(QVariantList()));
    const QVariantMap nodeMap = stackMap.value("selections").toList().value(0).toMap();
    EXPECT_EQ(nodeMap.value("uid"), QVariant(5ull));
    EXPECT_FALSE(nodeMap.contains("actions"));
    const QVariantMap deepest
        = nodeMap.value("children").toList().value(0).toMap().value("children").toList().value(0).toMap();
    EXPECT_EQ(deepest.value("uid"), QVariant(7ull));

    const QVariantMap layerMap = stackMap.value("stack").toMap().value("items").toList().value(0).toMap();
    const QVariantList boxes = layerMap.value("enabledUVTileList").toList();
    ASSERT_EQ(boxes.size(), 2);
    // A boxed pair stays a map with the single key "value" and is not flattened into a plain list
    // of two numbers.
    EXPECT_EQ(keysOf(boxes[0]), QStringList { "value" });
    const QVariantMap fill = layerMap.value("actions").toMap().value("items").toList().value(0).toMap();
    EXPECT_EQ(fill.value("selection"), QVariant(5ull));
    // The fill has its selection set and still gives the default key set: a reference is written
    // whether or not it points anywhere.
    EXPECT_EQ(keysOf(fill), reflectedKeys<DataActionFill>());
}

// Walks one paint action with strokes and without an emitter, then without strokes and with an
// emitter. Removing the emitter from the second tree must give the first again, which shows that
// strokes leave no trace in any other value.
TEST(PaintDataToVariantWalker, BrushActionsNeverGiveTheirStrokes)
{
    DataActionPaint paint;
    for (int i = 0; i < 3; ++i)
        append<DataStroke>(paint.strokes)->randomSeed = 9;
    own<DataSourceBitmap>(paint.sourceStencil);
    append<DataSourceUniform>(paint.sourceColor)->color = Float3(1, 0, 0);
    DataBrush* brush = own<DataBrush>(paint.brush);
    const QVariantMap withStrokes = walked(paint);
    EXPECT_FALSE(withStrokes.contains("strokes"));
    EXPECT_EQ(keysOf(withStrokes.value("sourceStencil")), reflectedKeys<DataSourceBitmap>());
    EXPECT_EQ(withStrokes.value("sourceTransparent"), QVariant(QVariantList()));
    EXPECT_FALSE(withStrokes.value("brush").toMap().contains("stampsEmitter"));

    // The borrowed brush pointer is still valid here, since paint.brush has not been replaced
    // since it was filled.
    own<DataEmitterStroke>(brush->stampsEmitter)->spacing = 0.5f;
    paint.strokes.clear();
    const QVariantMap withoutStrokes = walked(paint);
    EXPECT_EQ(keysOf(withoutStrokes.value("brush").toMap().value("stampsEmitter")), reflectedKeys<DataEmitterStroke>());
    QVariantMap withoutEmitter = withoutStrokes;
    // Qt maps are values, so the nested brush map is taken out, changed and put back. Changing the
    // copy alone would leave withoutEmitter as it was.
    QVariantMap brushMap = withoutEmitter.value("brush").toMap();
    brushMap.remove("stampsEmitter");
    withoutEmitter.insert("brush", brushMap);
    EXPECT_EQ(withoutEmitter, withStrokes);

    // Gathers keys at every depth, so a class name added as a type marker to a nested object would
    // be found as well.
    QSet<QString> keys;
    collectKeys(withoutStrokes, keys);
    for (const QString& key : keys)
        EXPECT_FALSE(key.startsWith(QLatin1String("Data"))) << qPrintable(key); // no class name anywhere
}

// Four layer classes share one array, and position in the output identifies each. The plain base
// class comes last to show that an object of exactly that class gets the base's keys.
TEST(PaintDataToVariantWalker, LayersAreWrittenWithTheKeysOfTheirExactClassInStackOrder)
{
    DataStackLayers stack;
    EXPECT_EQ(walked(stack).value("items"), QVariant(QVariantList()));

    DataLayerColor* colour = append<DataLayerColor>(stack.items);
    own<DataStackActions>(colour->actions);
    colour->label = "paint";
    DataLayerGroup* group = append<DataLayerGroup>(stack.items);
    own<DataStackLayers>(group->subStack);
    group->GUIcollapsedState = true;
    DataLayerInstance* instance = append<DataLayerInstance>(stack.items);
    instance->model.uid = 12;
    append<DataLayerBase>(stack.items);

    const QVariantList items = walked(stack).value("items").toList();
    ASSERT_EQ(items.size(), 4);
    // reflectedKeys leaves out owned objects, but this layer has its actions filled in, so that
    // key is added by hand and the list sorted again to match the map's order.
    QStringList colourKeys = reflectedKeys<DataLayerColor>() << QStringLiteral("actions");
    colourKeys.sort();
    EXPECT_EQ(keysOf(items[0]), colourKeys);
    EXPECT_EQ(items[0].toMap().value("label"), QVariant(QStringLiteral("paint")));
    EXPECT_TRUE(items[1].toMap().contains("subStack"));
    EXPECT_EQ(items[1].toMap().value("GUIcollapsedState"), QVariant(true));
    EXPECT_EQ(items[2].toMap().value("model"), QVariant(12ull));
    EXPECT_EQ(keysOf(items[2]), reflectedKeys<DataLayerInstance>());
    EXPECT_EQ(keysOf(items[3]), reflectedKeys<DataLayerBase>());
    // A group's own layers sit one level down, under "subStack", so no element of this list may
    // carry an "items" key itself.
    for (const QVariant& item : items)
        EXPECT_FALSE(item.toMap().contains("items")); // array elements have no index key
}

// One action of every class in a stack: each matched class writes its own keys, the base class its base's.
TEST(PaintDataToVariantWalker, ActionsAreWrittenWithTheKeysOfTheirExactClass)
{
    DataStackActions stack;
    QList<QStringList> expected;
// Appends the object and its expected keys in one step, so index i means the same class in both
// lists. The numeric indices further down depend on the order of these rows.
#define QVX_ACTION_(Class)                                                                                             \
    append<Class>(stack.items);                                                                                        \
    expected.append(reflectedKeys<Class>());
    QVX_ACTION_(DataActionSmudge)
    QVX_ACTION_(DataActionPaintProj)
    QVX_ACTION_(DataActionPaint)
    QVX_ACTION_(DataActionPaintBase)
    QVX_ACTION_(DataActionGroup)
    QVX_ACTION_(DataActionFilterColorSelection)
    QVX_ACTION_(DataActionFilterProcedural)
    QVX_ACTION_(DataActionFilterLevels)
    QVX_ACTION_(DataActionFilterCompareOp)
    QVX_ACTION_(DataActionFilterBase)
    QVX_ACTION_(DataActionFill)
    QVX_ACTION_(DataActionEraser)
    QVX_ACTION_(DataActionDecal)
    QVX_ACTION_(DataActionClone)
    QVX_ACTION_(DataActionBrushBase)
    QVX_ACTION_(DataActionAnchor)
    QVX_ACTION_(DataActionSeparator)
    QVX_ACTION_(DataActionBase)
#undef QVX_ACTION_
    const QVariantList items = walked(stack).value("items").toList();
    ASSERT_EQ(items.size(), expected.size());
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(keysOf(items[i]), expected[i]) << i;
    // Index 11 is the eraser and 14 the brush base class: the derived class's key must appear in
    // the first and stay out of the second.
    EXPECT_TRUE(items[11].toMap().contains("eraseMode"));
    EXPECT_FALSE(items[14].toMap().contains("eraseMode"));
    // The base keys are spelled out here, so this check does not rest on the reflection table like
    // the others.
    EXPECT_EQ(keysOf(items[17]), (QStringList { "channelTypes", "enabled", "selection", "tags", "uid" }));
}

TEST(PaintDataToVariantWalker, SourcesOfAnUnlistedClassAreWrittenWithTheDeclaredKeys)
{
    DataActionFill fill;
    append<DataSourceUniformJitter>(fill.sources)->randomSeed = 3;
    append<DataSourceUniform>(fill.sources);
    append<DataSourceReference>(fill.sources);
    append<DataSourceProcedural>(fill.sources)->strokeWires = 0x1;
    append<DataSourceBitmap>(fill.sources);
    append<DataSourceBase>(fill.sources);
    // The colour is set on purpose. Since the array is declared for DataSourceBase and the exact
    // class matches no listed one, the object is written with the base's three keys and its colour
    // does not appear.
    append<TestSourceUniformVariant>(fill.sources)->color = Float3(1, 1, 1);
    const QVariantList sources = walked(fill).value("sources").toList();
    ASSERT_EQ(sources.size(), 7);
    EXPECT_EQ(keysOf(sources[0]), reflectedKeys<DataSourceUniformJitter>());
    EXPECT_EQ(sources[0].toMap().value("randomSeed"), QVariant(3u));
    EXPECT_EQ(keysOf(sources[1]), reflectedKeys<DataSourceUniform>());
    EXPECT_EQ(keysOf(sources[2]), reflectedKeys<DataSourceReference>());
    EXPECT_EQ(sources[3].toMap().value("strokeWires"), QVariant(QStringList { "DataProceduralWire_Time" }));
    EXPECT_EQ(keysOf(sources[4]), reflectedKeys<DataSourceBitmap>());
    const QStringList baseKeys { "channelTypes", "opacity", "uid" };
    EXPECT_EQ(keysOf(sources[5]), baseKeys);
    // Derived from a listed class without being it: the declared class's keys, not its nearest listed ancestor's.
    EXPECT_EQ(keysOf(sources[6]), baseKeys);
}

// Covers three families in turn: tweaks and decal hits held in arrays, and the emitter held by a
// single owning pointer.
TEST(PaintDataToVariantWalker, TweaksEmittersAndDecalHitsAreWrittenWithTheKeysOfTheirExactClass)
{
    DataProcedural procedural;
    QList<QStringList> expected;
// The list macro passes three arguments for each tweak class, and just the class is used here. A
// tweak added to that list is tested without a change to this file.
#define QVX_TWEAK_ROW_(Class, Type, flags)                                                                             \
    append<Class>(procedural.tweaks);                                                                                  \
    expected.append(reflectedKeys<Class>());
    QVX_DATA_TWEAKS_(QVX_TWEAK_ROW_)
#undef QVX_TWEAK_ROW_
    append<DataTweakBase>(procedural.tweaks)->identifier = "bare";
    expected.append(QStringList { "identifier", "uid" });
    const QVariantList tweaks = walked(procedural).value("tweaks").toList();
    ASSERT_EQ(tweaks.size(), expected.size());
    for (int i = 0; i < tweaks.size(); ++i)
        EXPECT_EQ(keysOf(tweaks[i]), expected[i]) << i;
    // The first row of the tweak list holds a bool value, which must stay a bool and not become a
    // number.
    EXPECT_EQ(tweaks[0].toMap().value("value").userType(), QMetaType::Bool);

    DataBrush brush;
    own<DataEmitterPhysics>(brush.stampsEmitter)->urlEmitter = "resource://emitter";
    EXPECT_EQ(keysOf(walked(brush).value("stampsEmitter")), reflectedKeys<DataEmitterPhysics>());
    // Replaces the physics emitter in the same pointer. The output shrinks to the base's single
    // key, so the form follows the object now held and not the one held before.
    own<DataEmitterBase>(brush.stampsEmitter);
    EXPECT_EQ(keysOf(walked(brush).value("stampsEmitter")), QStringList { "uid" });

    DataActionDecal decal;
    append<DataDecalHitRect>(decal.hits)->position1 = Float2(1, 2);
    append<DataDecalHitPunctual>(decal.hits);
    append<DataDecalHitBase>(decal.hits);
    const QVariantList hits = walked(decal).value("hits").toList();
    ASSERT_EQ(hits.size(), 3);
    // The rectangle hit has two numbered positions and no plain "position", so these checks would
    // notice it being written with another hit class's keys.
    EXPECT_TRUE(hits[0].toMap().contains("position0"));
    EXPECT_TRUE(hits[0].toMap().contains("position1"));
    EXPECT_FALSE(hits[0].toMap().contains("position"));
    EXPECT_EQ(keysOf(hits[1]), reflectedKeys<DataDecalHitPunctual>());
    EXPECT_EQ(keysOf(hits[2]), reflectedKeys<DataDecalHitBase>());
}

} // namespace
