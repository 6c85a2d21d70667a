// The paint document as a whole: registration of its classes, a document holding one object of every class
// built by class name through a data context, and the class-level helpers of layers and texture sets.

#include "CompleteDocument.h"
#include "PaintClasses.h"
#include "data/src/DataContext.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintdata/src/PaintDataVersion.h"

#include <gtest/gtest.h>
#include <set>

using namespace PaintClassesTest;
using Qvx::DataClassType;
using Qvx::DataContext;
using Qvx::DataTypeRegistry;
using Qvx::Object;
using Qvx::Primitive;
using Qvx::Struct;

namespace {

// Each test starts with both registration calls made and ends with the registry singleton
// destroyed, so lookups by class name work and no records carry over into the next test. The plain
// TEST cases further down use the classes directly and do without the registry.
class PaintDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerPaintDataClasses();
        registerPaintPresetClasses();
    }
    void TearDown() override { DataTypeRegistry::destroyInstance(); }
};

// These twelve are the classes whose registry record must answer isStructClass() with true; every
// other registered paint class must answer false. The size of this set also enters the count of
// object classes below, so a new struct class has to be added here.
const std::set<std::string> structClasses = { "Data2DTransformation", "DataAdditionalMap", "DataBlending", "DataColor",
    "DataInt2Box", "DataProceduralIOBase", "DataProceduralInput", "DataProceduralOutput", "DataReferenceBinding",
    "DataStrokeKey", "DataTimelineKey", "DataUVTile" };

// The uid of the instance layer's model and the uid of the paint layer it shows.
std::pair<std::uint64_t, std::uint64_t> instanceModel(const Object& document)
{
    // The indices follow the layout that DocumentBuilder gives the first stack: item 2 is the
    // paint layer, and item 3 has a subStack whose first item is the instance layer. Reordering
    // the layers in the builder means changing them here.
    const Object layers = document.getObjectAt("materials", 0).getObjectAt("stacks", 0).getObject("stack");
    const Object instance = layers.getObjectAt("items", 3).getObject("subStack").getObjectAt("items", 0);
    // The first value is read from the weak reference and the second from the layer itself, so the
    // two are equal exactly when the reference points to that layer.
    return { instance.getPrimitive("model").weakRefValue().uid, layers.getObjectAt("items", 2).uid() };
}

} // namespace

TEST_F(PaintDocument, RegistrationGivesEveryClassItsKindAndFactory)
{
    DataTypeRegistry& registry = DataTypeRegistry::instance();
    const std::set<std::string> all = registry.derivedClasses("DataContentBase");
    EXPECT_EQ(all.size(), 76u);
    for (const ClassInfo& info : paintClasses()) {
        const std::string name = info.descriptor->name;
        SCOPED_TRACE(name);
        EXPECT_EQ(all.count(name), 1u);
        const DataClassType* type = registry.findClass(name);
        // An assertion rather than an expectation, because the next lines dereference the pointer.
        // SCOPED_TRACE adds the class name to the failure message.
        ASSERT_NE(type, nullptr);
        // Descriptors are compared by address: the record must share the class's one static
        // descriptor, not hold an equal copy.
        EXPECT_EQ(type->descriptor(), info.descriptor);
        EXPECT_EQ(type->isStructClass(), structClasses.count(name) == 1);
        const std::unique_ptr<DataContentBase> made = registry.createInstance(name);
        ASSERT_NE(made, nullptr);
        // The descriptor is asked of the new instance, so a factory registered under the wrong
        // name shows up here even though it returns an object.
        EXPECT_EQ(made->descriptor(), info.descriptor);
    }
    // An unregistered name yields null from both calls, even when it is the beginning of
    // registered names such as DataLayerBase.
    EXPECT_EQ(registry.findClass("DataLayer"), nullptr);
    EXPECT_EQ(registry.createInstance("DataLayer"), nullptr);

    // Registering again keeps the first records.
    const DataClassType* first = registry.findClass("DataDocument");
    registerPaintDataClasses();
    // The address is compared, so a record replaced by an equal one would also fail. SetUp made
    // the first registration.
    EXPECT_EQ(registry.findClass("DataDocument"), first);
}

TEST_F(PaintDocument, DerivedClassSetsFollowTheClassTree)
{
    DataTypeRegistry& registry = DataTypeRegistry::instance();
    // The result leaves out the class asked about but includes intermediate bases such as
    // DataActionPaintBase.
    EXPECT_EQ(registry.derivedClasses("DataActionBase"),
        (std::set<std::string> { "DataActionAnchor", "DataActionBrushBase", "DataActionClone", "DataActionDecal",
            "DataActionEraser", "DataActionFill", "DataActionFilterBase", "DataActionFilterColorSelection",
            "DataActionFilterCompareOp", "DataActionFilterLevels", "DataActionFilterProcedural", "DataActionGroup",
            "DataActionPaint", "DataActionPaintBase", "DataActionPaintProj", "DataActionSeparator",
            "DataActionSmudge" }));
    // The set reaches through all levels: DataLayerColor is listed although it derives from
    // DataLayerBase by way of DataLayerPaintBase.
    EXPECT_EQ(registry.derivedClasses("DataLayerBase"),
        (std::set<std::string> { "DataLayerColor", "DataLayerGroup", "DataLayerInstance", "DataLayerPaintBase" }));
    EXPECT_EQ(registry.derivedClasses("DataProceduralIOBase"),
        (std::set<std::string> { "DataProceduralInput", "DataProceduralOutput" }));
    EXPECT_EQ(registry.derivedClasses("DataEmitterBase"),
        (std::set<std::string> { "DataEmitterPhysics", "DataEmitterStroke" }));
    EXPECT_EQ(registry.derivedClasses("DataTweakBase").size(), 11u);
    // Of the 76 classes, the 12 structs do not derive from DataObjectBase, and the class itself is
    // not counted: 76 - 12 - 1 = 63.
    EXPECT_EQ(registry.derivedClasses("DataObjectBase").size(), 76u - structClasses.size() - 1);
}

TEST_F(PaintDocument, ADocumentHoldingEveryClassIsBuiltByNameAndCloned)
{
    DataContext context;
    const Object document = DocumentBuilder(context).build();
    context.setRoot(document);

    // Every class but the two that no member can hold: the object root and the bare procedural IO struct.
    std::set<std::string> present;
    collectClasses(document.instance(), document.instance()->descriptor(), present);
    std::set<std::string> expected;
    for (const ClassInfo& info : paintClasses()) {
        expected.insert(info.descriptor->name);
    }
    // Besides the two classes named above, the two preset records come out as well, since the
    // document tree does not contain them.
    for (const char* absent : { "DataObjectBase", "DataProceduralIOBase", "DataLayersPreset", "DataSmartMask" }) {
        expected.erase(absent);
    }
    // Set equality works in both directions: a class missing from the built document fails, and so
    // does one that was not expected in it.
    EXPECT_EQ(present, expected);

    // Objects got distinct uids; the instance layer names its model.
    const auto [model, paintLayer] = instanceModel(document);
    // Checked first, because two zero uids would also pass the comparison that follows.
    EXPECT_NE(paintLayer, 0u);
    EXPECT_EQ(model, paintLayer);

    // A clone into the same context has fresh uids, and its instance layer follows the copied model.
    std::map<std::uint64_t, std::uint64_t> uidMap;
    // The map is filled with the old uid of a copied object as key and its new uid as value.
    const Object copy = document.clone(&uidMap);
    ASSERT_FALSE(copy.isNull());
    const auto [copyModel, copyLayer] = instanceModel(copy);
    EXPECT_NE(copyLayer, paintLayer);
    // Had the weak reference kept its old target, copyModel would still equal paintLayer and
    // differ from copyLayer.
    EXPECT_EQ(copyModel, copyLayer);
    EXPECT_EQ(uidMap.at(paintLayer), copyLayer);
    std::set<std::string> copied;
    collectClasses(copy.instance(), copy.instance()->descriptor(), copied);
    EXPECT_EQ(copied, present);
}

TEST(Layers, KindsAndLabels)
{
    // With withStack false the layer has no action stack at all, which is a different state from a
    // stack without items. A descriptor other than that of DataActionFill produces a
    // DataActionPaint.
    auto paintLayer = [](std::initializer_list<const ClassDescriptor*> actions, bool withStack = true) {
        auto layer = std::make_unique<DataLayerColor>();
        if (withStack) {
            layer->actions.reset(std::make_unique<DataStackActions>());
            for (const ClassDescriptor* action : actions) {
                // The cast gives both branches of the conditional the common type DataActionBase*;
                // the unique_ptr takes ownership of the new object at once.
                layer->actions->items.pushBack(std::unique_ptr<DataActionBase>(
                    action == DataActionFill::staticDescriptor() ? static_cast<DataActionBase*>(new DataActionFill())
                                                                 : new DataActionPaint()));
            }
        }
        return std::unique_ptr<DataLayerBase>(std::move(layer));
    };
    const ClassDescriptor* fill = DataActionFill::staticDescriptor();
    const ClassDescriptor* paint = DataActionPaint::staticDescriptor();

    struct Case
    {
        std::unique_ptr<DataLayerBase> layer;
        LayerKind kind;
        const char* label;
    };
    // For a DataLayerColor the first action decides: paint before fill is a plain layer, fill
    // before paint a fill layer. A missing stack and an empty one both count as a plain layer. The
    // bare base classes have no kind of their own and give Unknown.
    Case cases[] = {
        { paintLayer({}, false), LayerKind::Layer, "Layer" },
        { paintLayer({}), LayerKind::Layer, "Layer" },
        { paintLayer({ paint, fill }), LayerKind::Layer, "Layer" },
        { paintLayer({ fill }), LayerKind::FillLayer, "Fill layer" },
        { paintLayer({ fill, paint }), LayerKind::FillLayer, "Fill layer" },
        { std::make_unique<DataLayerGroup>(), LayerKind::Folder, "Folder" },
        { std::make_unique<DataLayerInstance>(), LayerKind::InstanceLayer, "Instance layer" },
        { std::make_unique<DataLayerPaintBase>(), LayerKind::Unknown, "Unknown layer" },
        { std::make_unique<DataLayerBase>(), LayerKind::Unknown, "Unknown layer" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layerKind(*c.layer), c.kind) << c.label;
        EXPECT_STREQ(layerKindLabel(layerKind(*c.layer)), c.label);
    }
}

TEST(TextureSets, UdimNumbers)
{
    // The number is 1001 + u + 10 * v, so (3, 2) gives 1001 + 3 + 20 = 1024. A row has ten tiles:
    // u = 9 ends the first row at 1010 and v = 1 starts the next at 1011.
    EXPECT_EQ(udimNumber(Int2(0, 0)), 1001);
    EXPECT_EQ(udimNumber(Int2(3, 2)), 1024);
    EXPECT_EQ(udimNumber(9, 0), 1010);
    EXPECT_EQ(udimNumber(0, 1), 1011);
}

TEST(Presets, NewPresetsCarryTheCurrentPaintDataVersion)
{
    // The literal is deliberate: raising the version constant fails here until the expected
    // numbers are updated too.
    EXPECT_EQ(paintDataVersion, 51u);
    DataLayersPreset layers;
    DataSmartMask mask;
    EXPECT_EQ(layers.preset_dataversion, 51u);
    EXPECT_EQ(mask.preset_dataversion, 51u);
    EXPECT_TRUE(layers.uuid.empty() && mask.uuid.empty());
    EXPECT_FALSE(layers.layerGroup || mask.actionsStack);
}

TEST(Presets, LayerPresetsCopyTheirGroupDeeply)
{
    DataLayersPreset source;
    source.uid = 41;
    // 37 differs from the default of 51, so a clone that merely default-constructed this member
    // would be noticed.
    source.preset_dataversion = 37;
    source.uuid = "{b0c1}";
    source.layerGroup.reset(std::make_unique<DataLayerGroup>());
    source.layerGroup->label = "wood";
    // The nested stack lets the test check that copying goes deeper than the group itself.
    source.layerGroup->subStack.reset(std::make_unique<DataStackLayers>());

    // The caller owns the pointer that clone() returns. The cast yields null for a wrong dynamic
    // type, which the assertion below catches.
    std::unique_ptr<DataLayersPreset> copy(dynamic_cast<DataLayersPreset*>(source.clone()));
    ASSERT_TRUE(copy && copy->layerGroup);
    EXPECT_EQ(copy->uid, 41u);
    EXPECT_EQ(copy->preset_dataversion, 37u);
    EXPECT_EQ(copy->uuid, "{b0c1}");
    EXPECT_NE(copy->layerGroup.get(), source.layerGroup.get());
    EXPECT_NE(copy->layerGroup->subStack.get(), source.layerGroup->subStack.get());
    copy->layerGroup->label = "stone";
    EXPECT_EQ(source.layerGroup->label, "wood");

    // Assigning a record without a group leaves none; assigning one with a group copies it.
    DataLayersPreset empty;
    // Assignment replaces everything, defaults included: the version goes from 37 to 51, the uuid
    // becomes empty and the existing group is dropped.
    copy->assign(empty);
    EXPECT_FALSE(copy->layerGroup);
    EXPECT_EQ(copy->preset_dataversion, 51u);
    EXPECT_EQ(copy->uuid, "");
    copy->assign(source);
    ASSERT_TRUE(copy->layerGroup);
    EXPECT_NE(copy->layerGroup.get(), source.layerGroup.get());
    EXPECT_EQ(copy->layerGroup->label, "wood");
    // Self-assignment must keep the group, so assign() may not release its own group before it has
    // copied the source's.
    copy->assign(*copy);
    ASSERT_TRUE(copy->layerGroup);
    EXPECT_EQ(copy->layerGroup->label, "wood");
    // The argument's dynamic type must fit the target; another preset class is refused with an
    // exception rather than copied in part.
    EXPECT_THROW(copy->assign(DataSmartMask()), std::bad_cast);
}

TEST(Reflection, RecordsOfTheSelectionCycleNestEachOther)
{
    // The three records form a ring: a node's actions lead to the stack, the stack's items to the
    // action, and the action's selection back to the node. No order of construction has every
    // neighbour ready beforehand, yet each nested pointer must end up set.
    const ClassDescriptor* node = DataSelectionNode::staticDescriptor();
    const ClassDescriptor* stack = DataStackActions::staticDescriptor();
    const ClassDescriptor* action = DataActionBase::staticDescriptor();
    // Fields are addressed by position, so inserting or moving a member in one of these classes
    // changes the indices used here.
    EXPECT_EQ(node->fields[0].nested, stack); // actions
    EXPECT_EQ(node->fields[1].nested, node); // children
    EXPECT_EQ(stack->fields[0].nested, action); // items
    EXPECT_EQ(action->fields[2].nested, node); // selection
    // A weak reference also carries the descriptor of its target class in nested, although it does
    // not own the target.
    EXPECT_EQ(action->fields[2].type, DataType_WeakRef);
}

TEST(Reflection, KindOfByClassKey)
{
    const ClassDescriptor* layer = DataLayerColor::staticDescriptor();
    // The class itself counts as a kind, as do its bases up to DataObjectBase.
    for (const char* name : { "DataLayerColor", "DataLayerPaintBase", "DataLayerBase", "DataObjectBase" }) {
        EXPECT_TRUE(layer->isKindOfHash(classNameHash(name))) << name;
    }
    // The chain of kinds ends before DataContentBase, and a class on another branch below
    // DataLayerBase does not match either.
    for (const char* name : { "DataContentBase", "DataLayerGroup" }) {
        EXPECT_FALSE(layer->isKindOfHash(classNameHash(name))) << name;
    }
    // Pins the hash function to a known result, so a change to the algorithm is noticed even if
    // all lookups still agree with each other.
    EXPECT_EQ(classNameHash("DataMaterial"), 0x8DBA7BB7u);
}

TEST(TextureSets, ChannelFormatQueriesTakeTheFirstMatchingChannel)
{
    DataMaterialStack stack;
    // Channels are appended, so the order of the calls below is the stack order that the lookups
    // depend on.
    auto addChannel = [&stack](DataChannelType type, DataChannelFormat format) {
        auto channel = std::make_unique<DataChannel>();
        channel->type = type;
        channel->format = format;
        stack.channels.pushBack(std::move(channel));
    };
    // On an empty stack the lookup gives null and the format query gives false, even with every
    // channel type allowed.
    EXPECT_EQ(findChannel(stack, allChannelTypes), nullptr);
    EXPECT_FALSE(isColorChannel(stack, allChannelTypes));

    addChannel(DataChannelType_Height, DataChannelFormat_L16F);
    addChannel(DataChannelType_BaseColor, DataChannelFormat_sRGB8);
    addChannel(DataChannelType_Normal, DataChannelFormat_RGB16F);

    struct Case
    {
        std::uint32_t mask;
        DataChannelType found;
        bool color;
        bool floating;
    };
    // With BaseColor and Height both in the mask, Height wins because it was added first. Its L16F
    // format then makes the answers not colour, but floating. BaseColor alone is sRGB8: colour,
    // not floating.
    const Case cases[] = {
        { DataChannelType_BaseColor, DataChannelType_BaseColor, true, false },
        { DataChannelType_Normal, DataChannelType_Normal, true, true },
        // A mask takes the first channel of the stack that it names, in stack order.
        { DataChannelType_BaseColor | DataChannelType_Height, DataChannelType_Height, false, true },
        { allChannelTypes, DataChannelType_Height, false, true },
    };
    for (const Case& c : cases) {
        const DataChannel* channel = findChannel(stack, c.mask);
        ASSERT_NE(channel, nullptr) << c.mask;
        EXPECT_EQ(channel->type, c.found);
        EXPECT_EQ(isColorChannel(stack, c.mask), c.color) << c.mask;
        EXPECT_EQ(isFloatChannel(stack, c.mask), c.floating) << c.mask;
    }
    // A stack that has channels, but none named by the mask, behaves like an empty one.
    EXPECT_EQ(findChannel(stack, DataChannelType_Roughness), nullptr);
    EXPECT_FALSE(isFloatChannel(stack, DataChannelType_Roughness));
}
