// The preview document builders on real paint documents: the texture set made for a scene's first material,
// the brush action a tool is previewed with and its sample stroke, and the mesh maps of a preview mesh.
#include "datapreview/src/DataPreviewUtils.h"

#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "data/src/Struct.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/ToolPresenter.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// Two quads with a material each; the importer gives each material a stable uid.
constexpr const char* kTwoMaterials = "mtllib two.mtl\n"
                                      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
                                      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                      "usemtl Zinc\nf 1/1 2/2 3/3 4/4\n"
                                      "usemtl Amber\nf 2/1 5/2 6/3 3/4\n";
// The library name in the OBJ text is relative, so this text has to be written as two.mtl beside
// two.obj. Zinc comes first here and in the mesh, yet the material a preview picks depends on the
// uids, not on this order.
constexpr const char* kTwoMaterialsMtl = "newmtl Zinc\nKd 0.5 0.5 0.5\nnewmtl Amber\nKd 1 0.5 0\n";

// Writes the text up to its terminating zero; the file is closed when the local QFile goes out of
// scope. A failed open ends only this function: the fatal failure is recorded, but the caller runs
// on.
void writeFile(const QString& path, const char* text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Gives each test a temporary folder with the two-material mesh, a resource context reading from
// it, and a separate data context in which tools are built. Tests bring their own context for the
// preview, so a tool and its preview action live apart and changes to one can be told from changes
// to the other.
class DataPreviewUtilsTest : public ::testing::Test
{
protected:
    // Objects are created by class name or type from the registered paint classes, so this has to
    // run before any test of the suite creates one.
    static void SetUpTestSuite() { PaintData::registerPaintDataClasses(); }

    void SetUp() override
    {
        // The archive is mounted before the resource context is made on it. The context gets a
        // bare pointer, while the fixture keeps ownership of the archive.
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        resources = registry.createContext(QStringLiteral("previewmeshes"), folder.get());
        writeFile(dir.filePath("two.obj"), kTwoMaterials);
        writeFile(dir.filePath("two.mtl"), kTwoMaterialsMtl);
    }

    // The argument is only the resource's name; the file read is two.obj whatever is passed. Two
    // calls with different names thus give two separate resources over the same mesh. The caller
    // owns the result and has to keep it while using the raw pointer.
    Owner<ResourceScene> openScene(const char* name)
    {
        return ownResource(new ResourceScene(
            QString::fromLatin1(name), QUrl::fromLocalFile(dir.filePath(QStringLiteral("two.obj"))), resources));
    }

    // Builds a paint action with its default members and then sets the brush size. With physics,
    // the default stamps emitter is replaced by a physics one, which is what makes the preview
    // leave the brush unscaled.
    Object paintTool(float brushSize, bool physics)
    {
        Object tool = tools.create<PaintData::DataActionPaint>();
        initializePaintAction(tool);
        Object brush = tool.getObject("brush");
        brush.setPrimitive("brushSize", Primitive(brushSize));
        if (physics)
            brush.setObject("stampsEmitter", createPhysicsEmitter(tools, nullptr, nullptr));
        return tool;
    }

    // Serves as the stroke factory handed to the preview builder. It counts its calls, so a test
    // can check that one stroke is requested per action, and it creates the stroke in the context
    // the builder passes in.
    Object makeStroke(DataContext& context)
    {
        ++strokesMade;
        return context.createObject("DataStroke");
    }

    // Declared first and so destroyed last: the folder stays on disk until the archive and the
    // registry are gone.
    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* resources = nullptr;
    DataContext tools;
    int strokesMade = 0;
};

TEST_F(DataPreviewUtilsTest, DocumentHoldsOneTextureSetForTheLowestUidMaterialWithNoChannels)
{
    Owner<ResourceScene> scene = openScene("two.obj");
    Object stack;
    // The size is given as base-two logarithms: (8, 7) stands for 256 by 128 texels. Unequal
    // values also show up a swap of width and height.
    const std::shared_ptr<DataContext> context = createPreviewDocument(scene.get(), QSize(8, 7), &stack);
    ASSERT_TRUE(context);
    // A QMap is sorted by key, so firstKey() and first() are the lowest uid and its name,
    // whichever material the mesh file lists first.
    const QMap<uint64_t, QString> names = scene->materialNames();
    ASSERT_EQ(names.size(), 2);

    const Object root = context->root();
    ASSERT_EQ(root.typeName(), "DataDocument");
    ASSERT_EQ(root.arraySize("materials"), 1u);
    const Object material = root.getObjectAt("materials", 0);
    EXPECT_EQ(material.getPrimitive("sceneMaterialUID").uint64Value(), names.firstKey());
    EXPECT_EQ(QString::fromStdString(material.getPrimitive("sceneMaterialName").stringValue()), names.first());
    EXPECT_EQ(material.getInt2Member("resolutionLog2"), PaintData::Int2(8, 7));
    ASSERT_TRUE(stack.isValid());
    // The out argument has to be the very stack inside the document, not a copy, as later edits to
    // it must reach the document.
    EXPECT_EQ(stack, MaterialPresenter(material).defaultStack());
    EXPECT_EQ(stack.arraySize("channels"), 0u);
    EXPECT_EQ(stack.getObject("stack").arraySize("items"), 0u);
}

TEST_F(DataPreviewUtilsTest, DocumentWithoutSceneIsNullAndLeavesTheStack)
{
    DataContext other;
    // Starting from a valid object rather than a null one shows that the failing call leaves the
    // out argument alone instead of clearing it.
    const Object before = other.createObject("DataMaterialStack");
    Object stack = before;
    EXPECT_FALSE(createPreviewDocument(nullptr, QSize(8, 8), &stack));
    EXPECT_EQ(stack, before);
}

// One row of the size table: the tool's brush size, whether it has a physics emitter, and the size
// its preview should get.
struct BrushSizeCase
{
    const char* name;
    float toolSize;
    bool physics;
    float previewSize;
};

// Joins the fixture's helpers with the size table, so each row runs with a fresh folder and fresh
// contexts.
class StrokePreviewBrushSizeTest : public DataPreviewUtilsTest, public ::testing::WithParamInterface<BrushSizeCase>
{
};

// Without physics the expected size is four times the tool's, with physics the tool's own, and in
// both cases at least 0.02. So 0.001 becomes 0.004 and is raised to 0.02, 0.1 becomes 0.4, and
// with physics 0.1 stays while 0.01 is raised to 0.02.
TEST_P(StrokePreviewBrushSizeTest, BrushIsScaledAndKeptAboveTheMinimum)
{
    const Object tool = paintTool(GetParam().toolSize, GetParam().physics);
    DataContext preview;
    const Object action
        = createStrokePreviewAction(preview, tool, 0x4000, [&](DataContext& c) { return makeStroke(c); });
    EXPECT_FLOAT_EQ(action.getObject("brush").getPrimitive("brushSize").floatValue(), GetParam().previewSize);
    // The tool itself is untouched.
    EXPECT_FLOAT_EQ(tool.getObject("brush").getPrimitive("brushSize").floatValue(), GetParam().toolSize);
}

// The row's name becomes the last part of the test name, so it has to be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Sizes, StrokePreviewBrushSizeTest,
    ::testing::Values(BrushSizeCase { "TinyRaisedToMinimum", 0.001f, false, 0.02f },
        BrushSizeCase { "FourTimes", 0.1f, false, 0.4f }, BrushSizeCase { "PhysicsUnscaled", 0.1f, true, 0.1f },
        BrushSizeCase { "PhysicsRaisedToMinimum", 0.01f, true, 0.02f }),
    [](const ::testing::TestParamInfo<BrushSizeCase>& info) { return std::string(info.param.name); });

// The stroke runs from left to right while its height swings around 0.5 with an amplitude growing
// from 0.1 to 0.4. Halfway, at m = 0.5, the sine of 1.8 pi is about -0.588 and the amplitude 0.25,
// which gives y of about 0.353; the pressure there is 0.625.
TEST_F(DataPreviewUtilsTest, SampleStrokeIsAWideningSineWithRisingPressureAndAWhiteSource)
{
    const Object tool = paintTool(0.05f, false);
    DataContext preview;
    const Object action
        = createStrokePreviewAction(preview, tool, 0x4000, [&](DataContext& c) { return makeStroke(c); });
    EXPECT_EQ(action.context(), &preview);
    EXPECT_EQ(strokesMade, 1);
    ASSERT_EQ(action.arraySize("strokes"), 1u);
    const Object stroke = action.getObjectAt("strokes", 0);
    EXPECT_EQ(stroke.getPrimitive("randomSeed").uint32Value(), 123u);
    // 101 points make 100 steps of 0.01, both ends included, with one pressure value for each
    // point.
    ASSERT_EQ(stroke.arraySize("points"), 101u);
    ASSERT_EQ(stroke.arraySize("pressure"), 101u);
    for (int i : { 0, 25, 50, 100 }) {
        const Struct point = stroke.getStructAt("points", i);
        const PaintData::Float2 position = point.getPrimitive("position").float2Value();
        // The other values are checked against the stored time rather than against 0.01 * i. The
        // time itself may drift by up to 1e-4, and the tighter 1e-6 bounds below would otherwise
        // count that drift as an error.
        const float m = point.getPrimitive("time").floatValue();
        EXPECT_NEAR(m, 0.01f * float(i), 1e-4f);
        EXPECT_NEAR(position.x(), m, 1e-6f);
        EXPECT_NEAR(position.y(), std::sin(m * 3.1415927f * 3.6f) * (0.3f * m + 0.1f) + 0.5f, 1e-6f);
        EXPECT_NEAR(stroke.getStructAt("pressure", i).getPrimitive("value").floatValue(), 0.75f * m + 0.25f, 1e-6f);
    }
    EXPECT_FLOAT_EQ(stroke.getStructAt("points", 0).getPrimitive("position").float2Value().y(), 0.5f);
    // The last time has to stay strictly below 1, though within 1e-4 of it.
    EXPECT_LT(stroke.getStructAt("points", 100).getPrimitive("time").floatValue(), 1.f);
    EXPECT_NEAR(stroke.getStructAt("pressure", 100).getPrimitive("value").floatValue(), 1.f, 1e-4f);

    ASSERT_EQ(action.arraySize("sourceColor"), 1u);
    const Object white = action.getObjectAt("sourceColor", 0);
    EXPECT_EQ(white.typeName(), "DataSourceUniform");
    // The mask passed to the builder ends up on the white source, so the stroke paints white into
    // just that channel.
    EXPECT_EQ(white.getPrimitive("channelTypes").uint32Value(), 0x4000u);
    EXPECT_EQ(white.getFloat3Member("color"), PaintData::Float3(1.f, 1.f, 1.f));
}

// An eraser's preview must leave a visible mark, so its brush and opacity are carried over to a
// paint action with a colour source.
TEST_F(DataPreviewUtilsTest, EraserIsPreviewedAsAPlainPaintActionWithItsBrushAndOpacity)
{
    Object eraser = tools.create<PaintData::DataActionEraser>();
    initializePaintAction(eraser);
    eraser.setPrimitive("opacity", Primitive(0.6f));
    eraser.getObject("brush").setPrimitive("brushSize", Primitive(0.05f));
    ASSERT_EQ(ToolPresenter(eraser).toolType(), ToolPresenter::Eraser);

    DataContext preview;
    const Object action = createStrokePreviewAction(preview, eraser, 1, [&](DataContext& c) { return makeStroke(c); });
    EXPECT_EQ(action.typeName(), "DataActionPaint");
    EXPECT_TRUE(action.getPrimitive("enabled").boolValue());
    // The action itself is open to all channels although the mask passed in is 1; the restriction
    // sits on the colour source, checked at the end.
    EXPECT_EQ(action.getPrimitive("channelTypes").uint32Value(), 0xffffffffu);
    EXPECT_FLOAT_EQ(action.getPrimitive("opacity").floatValue(), 0.6f);
    // Four times the eraser's 0.05. The brush has to be another object than the eraser's, or this
    // scaling would change the user's tool.
    EXPECT_FLOAT_EQ(action.getObject("brush").getPrimitive("brushSize").floatValue(), 0.2f);
    EXPECT_NE(action.getObject("brush"), eraser.getObject("brush"));
    EXPECT_EQ(action.arraySize("sourceTransparent"), eraser.arraySize("sourceTransparent"));
    ASSERT_EQ(action.arraySize("sourceColor"), 1u);
    EXPECT_EQ(action.getObjectAt("sourceColor", 0).getPrimitive("channelTypes").uint32Value(), 1u);
}

// Calling an empty std::function throws std::bad_function_call, and the builder lets it through to
// its caller instead of returning a null action.
TEST_F(DataPreviewUtilsTest, EmptyStrokeFactoryRaises)
{
    DataContext preview;
    EXPECT_THROW(createStrokePreviewAction(preview, paintTool(0.1f, false), 1, {}), std::bad_function_call);
}

TEST_F(DataPreviewUtilsTest, MeshMapsPointAtTheResourcesAbsoluteUrls)
{
    Owner<ResourceScene> scene = openScene("two.obj");
    Owner<ResourceScene> curvature = openScene("curvature.obj");
    Object stack;
    const std::shared_ptr<DataContext> context = createPreviewDocument(scene.get(), QSize(8, 8), &stack);
    ASSERT_TRUE(context);
    // Mesh maps belong to the texture set, not to the stack, so the owner is looked up from the
    // stack first.
    const Object material = MaterialPresenter::findMaterial(stack);
    // Scenes stand in for the images here, since only the resource's URL is written to the
    // document. Two distinct resources let the test notice usages that are mixed up.
    setPreviewMeshMaps(material, { { MeshMapUsage_Curvature, curvature.get() }, { MeshMapUsage_Normal, scene.get() } });
    const MaterialPresenter presenter(material);
    EXPECT_EQ(presenter.meshMapUrl(MeshMapUsage_Curvature),
        AbstractResource::resourceUrl(curvature.get()).absolute().toString());
    EXPECT_EQ(
        presenter.meshMapUrl(MeshMapUsage_Normal), AbstractResource::resourceUrl(scene.get()).absolute().toString());
    EXPECT_TRUE(presenter.meshMapUrl(MeshMapUsage_Normal).startsWith(QStringLiteral("resource://")));
    EXPECT_FALSE(presenter.hasMeshMap(MeshMapUsage_Thickness));
}

} // namespace
} // namespace Qvx

namespace Qvx {
namespace {

// A mask of 0 or of all bits counts as naming no channels and is replaced. A source that names
// some, such as 0x81, is kept whole: it is not cut down to the bits shared with the mask 0x1.
TEST(RestrictSourceChannelTypesTest, OnlySourcesThatNameNoChannelsTakeTheMask)
{
    PaintData::registerPaintDataClasses();
    DataContext context;
    const struct
    {
        const char* className;
        uint32_t named;
        bool applied;
        uint32_t after;
    } cases[] = {
        { "DataSourceUniform", 0x81, false, 0x81 },
        { "DataSourceUniform", 0xffffffffu, true, 0x1 },
        { "DataSourceUniform", 0, true, 0x1 },
        { "DataSourceProcedural", 0xffffffffu, true, 0x1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + std::to_string(c.named));
        Object source = context.createObject(c.className);
        source.setPrimitive("channelTypes", Primitive(c.named));
        Object procedural;
        // A procedural source also has outputs with channel masks of their own, so one
        // unrestricted output is added to see that the mask reaches it too.
        if (std::string(c.className) == "DataSourceProcedural") {
            procedural = context.createObject("DataProcedural");
            Struct output = context.createStruct("DataProceduralOutput");
            output.setPrimitive("channelTypes", Primitive(uint32_t(0xffffffffu)));
            procedural.appendStruct("outputs", output);
            source.setObject("procedural", procedural);
        }
        EXPECT_EQ(restrictSourceChannelTypes(source, 0x1), c.applied);
        EXPECT_EQ(source.getIntegerMember("channelTypes"), c.after);
        if (procedural.isValid()) {
            EXPECT_EQ(procedural.getStructAt("outputs", 0).getPrimitive("channelTypes").uint32Value(), 0x1u);
        }
    }
}

} // namespace
} // namespace Qvx

#include "log/tests/RecordingDelegate.h"

namespace Qvx {
namespace {

// Works on a document made from a plain uid and name, so no mesh, archive or resource context is
// needed. Log lines are recorded, because the builders report their failures there rather than by
// throwing.
class PreviewLayerBuildersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { PaintData::registerPaintDataClasses(); }

    void SetUp() override
    {
        document = createPreviewDocument(7, "preview", QSize(6, 5), &stack);
        ASSERT_TRUE(document);
    }

    // Lists the types in the order the stack holds them, so comparisons check the order as well as
    // the set.
    static std::vector<uint32_t> channelTypes(const Object& stack)
    {
        std::vector<uint32_t> types;
        for (size_t i = 0; i < stack.arraySize("channels"); ++i)
            types.push_back(uint32_t(stack.getObjectAt("channels", int32_t(i)).getIntValue("type")));
        return types;
    }

    // Debug-error lines of the preview builders.
    QStringList builderErrors()
    {
        QStringList out;
        for (const Recorded& line : recorder.recorder->taken())
            if (line.message.contains(QStringLiteral("[DBG ERROR][DataPreviewUtils]")))
                out << line.message;
        return out;
    }

    GlobalRecorder recorder;
    ScopedMessageHandler handler;
    std::shared_ptr<DataContext> document;
    Object stack;
};

// Each set bit of the mask gives one source, lowest bit first: 0x2083 splits into 0x1, 0x2, 0x80
// and 0x2000. An empty mask falls back to channel 1, so the fill is not left without a source.
TEST_F(PreviewLayerBuildersTest, FillLayerHoldsOneFillWithAUniformSourcePerChannelAndBasecolorForNone)
{
    const struct
    {
        uint32_t mask;
        std::vector<uint32_t> sources;
    } cases[] = { { 0x2083, { 1, 2, 128, 0x2000 } }, { 0, { 1 } }, { 0x4000, { 0x4000 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        Object action;
        const Object layer = createPreviewFillLayer(*document, c.mask, &action);
        ASSERT_EQ(layer.typeName(), "DataLayerColor");
        const Object actions = layer.getObject("actions");
        ASSERT_EQ(actions.arraySize("items"), 1u);
        // The out argument is the action held by the layer itself, so a caller can go on editing
        // the layer through it.
        EXPECT_EQ(action, actions.getObjectAt("items", 0));
        EXPECT_EQ(action.typeName(), "DataActionFill");
        std::vector<uint32_t> sources;
        for (size_t i = 0; i < action.arraySize("sources"); ++i) {
            const Object source = action.getObjectAt("sources", int32_t(i));
            EXPECT_EQ(source.typeName(), "DataSourceUniform");
            sources.push_back(uint32_t(source.getIntegerMember("channelTypes")));
        }
        EXPECT_EQ(sources, c.sources);
    }
    EXPECT_TRUE(builderErrors().isEmpty());
}

// The stack's channels are derived from the layer's sources: 0x2081 gives 1, 128 and 0x2000. The
// resolution goes from the fixture's (6, 5) to (9, 8), or 512 by 256 texels.
TEST_F(PreviewLayerBuildersTest, AddedLayerGivesTheStackExactlyItsChannelsOnTopAndTheResolution)
{
    Object fill;
    const Object layer = createPreviewFillLayer(*document, 0x2081, &fill);
    addPreviewLayer(layer, QSize(9, 8), stack);
    EXPECT_EQ(channelTypes(stack), (std::vector<uint32_t> { 1, 128, 0x2000 }));
    const Object items = stack.getObject("stack");
    ASSERT_EQ(items.arraySize("items"), 1u);
    EXPECT_EQ(items.getObjectAt("items", 0), layer);
    EXPECT_EQ(MaterialPresenter::findMaterial(stack).getInt2Member("resolutionLog2"), PaintData::Int2(9, 8));
    EXPECT_TRUE(builderErrors().isEmpty());
}

TEST_F(PreviewLayerBuildersTest, CopiedChannelsTakeTheReferenceFormatElseTheDefault)
{
    // The reference: a texture set whose height channel is stored as 32-bit float.
    Object reference;
    const std::shared_ptr<DataContext> referenceDocument
        = createPreviewDocument(8, "reference", QSize(6, 5), &reference);
    ASSERT_TRUE(referenceDocument);
    DataContext& referenceContext = *reference.context();
    Object height = referenceContext.createObject("DataChannel");
    // The channel made by createChannel serves only to read a type value from; the one appended is
    // built by hand so that its format and name differ from the defaults.
    height.setPrimitive("type", createChannel(reference, 2).getPrimitive("type"));
    height.setPrimitive("format", Primitive(PaintData::EnumBase(15)));
    height.setPrimitive("userName", Primitive(std::string("bump")));
    reference.appendObject("channels", height);

    // The mask asks for channels 1 and 2, but the reference has only 2. Channel 2 therefore takes
    // format 15 and channel 1 the default. The user name stays behind.
    copyStackChannels(stack, 0x3, reference);
    ASSERT_EQ(channelTypes(stack), (std::vector<uint32_t> { 1, 2 }));
    const Object copied = stack.getObjectAt("channels", 1);
    EXPECT_EQ(copied.getIntValue("format"), 15);
    EXPECT_EQ(copied.getPrimitive("userName").stringValue(), "");
    // A channel made for a fresh stack supplies the default format, so the test does not fix its
    // number.
    const Object defaulted = createChannel(Object(document->createObject("DataMaterialStack")), 1);
    EXPECT_EQ(stack.getObjectAt("channels", 0).getIntValue("format"), defaulted.getIntValue("format"));
    EXPECT_TRUE(builderErrors().isEmpty());
}

// A null reference is accepted and gives default formats. The second mask, 0x83, is walked from
// the lowest bit up and meets channel 2, already in the stack, halfway; the channel added before
// it is not rolled back.
TEST_F(PreviewLayerBuildersTest, AChannelTheStackHoldsStopsTheCopyKeepingWhatCameBefore)
{
    copyStackChannels(stack, 0x2, Object());
    copyStackChannels(stack, 0x83, Object());
    // 1 is appended, 2 is refused, 128 is never reached.
    EXPECT_EQ(channelTypes(stack), (std::vector<uint32_t> { 2, 1 }));
    EXPECT_EQ(builderErrors().size(), 1);
}

TEST_F(PreviewLayerBuildersTest, FailuresAreLoggedAndGiveNullLayersWithTheOutArgumentKept)
{
    // A valid object serves as the marker: a builder that cleared or replaced the out argument on
    // failure would be noticed.
    Object keep = document->createObject("DataActionFill");
    Object action = keep;
    // No procedural resource: the source cannot be made.
    EXPECT_TRUE(createProceduralPreviewLayer(*document, nullptr, &action).isNull());
    EXPECT_EQ(action, keep);
    EXPECT_EQ(builderErrors().size(), 1);
    // A layer without actions cannot be added; the stack is left as it was.
    addPreviewLayer(document->createObject("DataLayerColor"), QSize(4, 4), stack);
    EXPECT_EQ(builderErrors().size(), 1);
    EXPECT_TRUE(channelTypes(stack).empty());
}

} // namespace
} // namespace Qvx
