// The paint document as a whole: registration of its classes, a document holding one object of every class
// built by class name through a data context, and the class-level helpers of layers and texture sets.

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

const std::set<std::string> structClasses = { "Data2DTransformation", "DataAdditionalMap", "DataBlending", "DataColor",
    "DataInt2Box", "DataProceduralIOBase", "DataProceduralInput", "DataProceduralOutput", "DataReferenceBinding",
    "DataStrokeKey", "DataTimelineKey", "DataUVTile" };

// Builds a document that holds an object of every class that a document can hold, each created by class name.
class DocumentBuilder
{
public:
    explicit DocumentBuilder(DataContext& context)
        : context_(context)
    {
    }

    Object object(const std::string& name)
    {
        Object made = context_.createObject(name);
        EXPECT_FALSE(made.isNull()) << name;
        EXPECT_EQ(made.typeName(), name);
        return made;
    }
    Struct structValue(const std::string& name)
    {
        Struct made = context_.createStruct(name);
        EXPECT_FALSE(made.isNull()) << name;
        return made;
    }
    // An object of `name` appended to the object-array `member` of `owner`.
    Object append(Object owner, const std::string& member, const std::string& name)
    {
        Object child = object(name);
        owner.appendObject(member, child);
        return child;
    }
    Object set(Object owner, const std::string& member, const std::string& name)
    {
        Object child = object(name);
        owner.setObject(member, child);
        return child;
    }
    void appendStruct(Object owner, const std::string& member, const std::string& name)
    {
        owner.appendStruct(member, structValue(name));
    }

    Object build()
    {
        Object document = object("DataDocument");
        Object material = append(document, "materials", "DataMaterial");
        set(material, "normalMapBitmap", "DataBitmap");
        appendStruct(material, "additionalMaps", "DataAdditionalMap");
        appendStruct(material, "uvTiles", "DataUVTile");
        Object stack = append(material, "stacks", "DataMaterialStack");
        append(stack, "channels", "DataChannel");
        Object selection = append(stack, "selections", "DataSelectionNode");
        append(set(selection, "actions", "DataStackActions"), "items", "DataActionFilterBase");
        append(selection, "children", "DataSelectionNode");

        Object layers = set(stack, "stack", "DataStackLayers");
        Object base = append(layers, "items", "DataLayerBase");
        appendStruct(base, "enabledUVTileList", "DataInt2Box");
        appendStruct(base, "perChannelBlending", "DataBlending");
        Object mask = set(base, "maskActions", "DataStackActions");
        for (const char* name : { "DataActionBase", "DataActionSeparator", "DataActionAnchor" }) {
            append(mask, "items", name);
        }
        append(layers, "items", "DataLayerPaintBase");
        Object paintLayer = append(layers, "items", "DataLayerColor");
        buildActions(set(paintLayer, "actions", "DataStackActions"), selection);
        Object folder = append(layers, "items", "DataLayerGroup");
        Object instance = append(set(folder, "subStack", "DataStackLayers"), "items", "DataLayerInstance");
        instance.setObject("model", paintLayer);
        return document;
    }

private:
    void buildActions(Object actions, const Object& selection)
    {
        Object fill = append(actions, "items", "DataActionFill");
        fill.setObject("selection", selection);
        for (const char* name : { "DataSourceBase", "DataSourceUniform", "DataSourceUniformJitter" }) {
            append(fill, "sources", name);
        }
        set(append(fill, "sources", "DataSourceBitmap"), "bitmap", "DataBitmap");
        buildProcedural(set(append(fill, "sources", "DataSourceProcedural"), "procedural", "DataProcedural"));
        Object reference = append(fill, "sources", "DataSourceReference");
        appendStruct(set(reference, "reference", "DataReference"), "bindings", "DataReferenceBinding");
        set(reference, "levels", "DataLevels");
        appendStruct(fill, "perChannelBlending", "DataBlending");

        Object group = append(actions, "items", "DataActionGroup");
        append(set(group, "subStack", "DataStackActions"), "items", "DataActionAnchor");
        Object colorSelection = append(actions, "items", "DataActionFilterColorSelection");
        set(colorSelection, "sourceBitmap", "DataBitmap");
        appendStruct(colorSelection, "selectedColors", "DataColor");
        append(actions, "items", "DataActionFilterCompareOp");
        set(append(actions, "items", "DataActionFilterLevels"), "levels", "DataLevels");
        Object filter = append(actions, "items", "DataActionFilterProcedural");
        set(filter, "procedural", "DataProcedural");
        appendStruct(filter, "inputs", "DataProceduralInput");

        set(set(append(actions, "items", "DataActionBrushBase"), "brush", "DataBrush"), "stampsEmitter",
            "DataEmitterBase");
        append(actions, "items", "DataActionPaintBase");
        Object paint = append(actions, "items", "DataActionPaint");
        set(set(paint, "brush", "DataBrush"), "stampsEmitter", "DataEmitterStroke");
        set(paint, "sourceStencil", "DataSourceUniform");
        append(paint, "sourceTransparent", "DataSourceUniform");
        append(paint, "sourceColor", "DataSourceUniform");
        Object stroke = append(paint, "strokes", "DataStroke");
        appendStruct(stroke, "points", "DataStrokeKey");
        appendStruct(stroke, "pressure", "DataTimelineKey");
        appendStruct(stroke, "tilt", "DataTimelineKey");
        append(actions, "items", "DataActionPaintProj");
        Object emitter = set(set(append(actions, "items", "DataActionEraser"), "brush", "DataBrush"), "stampsEmitter",
            "DataEmitterPhysics");
        append(emitter, "tweaksEmitter", "DataTweakFloat");
        append(emitter, "tweaksReceiver", "DataTweakResourceUrl");
        append(actions, "items", "DataActionClone");
        append(actions, "items", "DataActionSmudge");
        Object decal = append(actions, "items", "DataActionDecal");
        for (const char* name : { "DataDecalHitBase", "DataDecalHitPunctual", "DataDecalHitRect" }) {
            append(decal, "hits", name);
        }
    }

    void buildProcedural(Object procedural)
    {
        appendStruct(procedural, "outputs", "DataProceduralOutput");
        for (const char* name : { "DataTweakBase", "DataTweakBool", "DataTweakInt", "DataTweakInt2", "DataTweakInt3",
                 "DataTweakInt4", "DataTweakFloat", "DataTweakFloat2", "DataTweakFloat3", "DataTweakFloat4",
                 "DataTweakByteArray", "DataTweakResourceUrl" }) {
            append(procedural, "tweaks", name);
        }
        Object inputs = append(procedural, "sourcesInputs", "DataProceduralInputsSource");
        appendStruct(inputs, "inputs", "DataProceduralInput");
        set(inputs, "source", "DataSourceUniform");
    }

    DataContext& context_;
};

// The uid of the instance layer's model and the uid of the paint layer it shows.
std::pair<std::uint64_t, std::uint64_t> instanceModel(const Object& document)
{
    const Object layers = document.getObjectAt("materials", 0).getObjectAt("stacks", 0).getObject("stack");
    const Object instance = layers.getObjectAt("items", 3).getObject("subStack").getObjectAt("items", 0);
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
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->descriptor(), info.descriptor);
        EXPECT_EQ(type->isStructClass(), structClasses.count(name) == 1);
        const std::unique_ptr<DataContentBase> made = registry.createInstance(name);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->descriptor(), info.descriptor);
    }
    EXPECT_EQ(registry.findClass("DataLayer"), nullptr);
    EXPECT_EQ(registry.createInstance("DataLayer"), nullptr);

    // Registering again keeps the first records.
    const DataClassType* first = registry.findClass("DataDocument");
    registerPaintDataClasses();
    EXPECT_EQ(registry.findClass("DataDocument"), first);
}

TEST_F(PaintDocument, DerivedClassSetsFollowTheClassTree)
{
    DataTypeRegistry& registry = DataTypeRegistry::instance();
    EXPECT_EQ(registry.derivedClasses("DataActionBase"),
        (std::set<std::string> { "DataActionAnchor", "DataActionBrushBase", "DataActionClone", "DataActionDecal",
            "DataActionEraser", "DataActionFill", "DataActionFilterBase", "DataActionFilterColorSelection",
            "DataActionFilterCompareOp", "DataActionFilterLevels", "DataActionFilterProcedural", "DataActionGroup",
            "DataActionPaint", "DataActionPaintBase", "DataActionPaintProj", "DataActionSeparator",
            "DataActionSmudge" }));
    EXPECT_EQ(registry.derivedClasses("DataLayerBase"),
        (std::set<std::string> { "DataLayerColor", "DataLayerGroup", "DataLayerInstance", "DataLayerPaintBase" }));
    EXPECT_EQ(registry.derivedClasses("DataProceduralIOBase"),
        (std::set<std::string> { "DataProceduralInput", "DataProceduralOutput" }));
    EXPECT_EQ(registry.derivedClasses("DataEmitterBase"),
        (std::set<std::string> { "DataEmitterPhysics", "DataEmitterStroke" }));
    EXPECT_EQ(registry.derivedClasses("DataTweakBase").size(), 11u);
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
    for (const char* absent : { "DataObjectBase", "DataProceduralIOBase", "DataLayersPreset", "DataSmartMask" }) {
        expected.erase(absent);
    }
    EXPECT_EQ(present, expected);

    // Objects got distinct uids; the instance layer names its model.
    const auto [model, paintLayer] = instanceModel(document);
    EXPECT_NE(paintLayer, 0u);
    EXPECT_EQ(model, paintLayer);

    // A clone into the same context has fresh uids, and its instance layer follows the copied model.
    std::map<std::uint64_t, std::uint64_t> uidMap;
    const Object copy = document.clone(&uidMap);
    ASSERT_FALSE(copy.isNull());
    const auto [copyModel, copyLayer] = instanceModel(copy);
    EXPECT_NE(copyLayer, paintLayer);
    EXPECT_EQ(copyModel, copyLayer);
    EXPECT_EQ(uidMap.at(paintLayer), copyLayer);
    std::set<std::string> copied;
    collectClasses(copy.instance(), copy.instance()->descriptor(), copied);
    EXPECT_EQ(copied, present);
}

TEST(Layers, KindsAndLabels)
{
    auto paintLayer = [](std::initializer_list<const ClassDescriptor*> actions, bool withStack = true) {
        auto layer = std::make_unique<DataLayerColor>();
        if (withStack) {
            layer->actions.reset(std::make_unique<DataStackActions>());
            for (const ClassDescriptor* action : actions) {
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
    EXPECT_EQ(udimNumber(Int2(0, 0)), 1001);
    EXPECT_EQ(udimNumber(Int2(3, 2)), 1024);
    EXPECT_EQ(udimNumber(9, 0), 1010);
    EXPECT_EQ(udimNumber(0, 1), 1011);
}

TEST(Presets, NewPresetsCarryTheCurrentPaintDataVersion)
{
    EXPECT_EQ(paintDataVersion, 51u);
    DataLayersPreset layers;
    DataSmartMask mask;
    EXPECT_EQ(layers.preset_dataversion, 51u);
    EXPECT_EQ(mask.preset_dataversion, 51u);
    EXPECT_TRUE(layers.uuid.empty() && mask.uuid.empty());
    EXPECT_FALSE(layers.layerGroup || mask.actionsStack);
}

TEST(Reflection, RecordsOfTheSelectionCycleNestEachOther)
{
    const ClassDescriptor* node = DataSelectionNode::staticDescriptor();
    const ClassDescriptor* stack = DataStackActions::staticDescriptor();
    const ClassDescriptor* action = DataActionBase::staticDescriptor();
    EXPECT_EQ(node->fields[0].nested, stack); // actions
    EXPECT_EQ(node->fields[1].nested, node); // children
    EXPECT_EQ(stack->fields[0].nested, action); // items
    EXPECT_EQ(action->fields[2].nested, node); // selection
    EXPECT_EQ(action->fields[2].type, DataType_WeakRef);
}

TEST(Reflection, KindOfByClassKey)
{
    const ClassDescriptor* layer = DataLayerColor::staticDescriptor();
    for (const char* name : { "DataLayerColor", "DataLayerPaintBase", "DataLayerBase", "DataObjectBase" }) {
        EXPECT_TRUE(layer->isKindOfHash(classNameHash(name))) << name;
    }
    for (const char* name : { "DataContentBase", "DataLayerGroup" }) {
        EXPECT_FALSE(layer->isKindOfHash(classNameHash(name))) << name;
    }
    EXPECT_EQ(classNameHash("DataMaterial"), 0x8DBA7BB7u);
}
