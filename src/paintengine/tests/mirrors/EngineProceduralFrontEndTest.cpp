// Procedural graphs through the front end: a 256 x 256 texture set on the one-quad scene whose layer renders a
// procedural fill or a procedural filter through the OpenGL pool on the engine thread. The layer stack's base
// colour (linear) is read back and compared with the CPU pool's render of the same graph (sRGB, decoded by
// ImageMagick): `compare -metric AE` within one 8-bit step counts 0 pixels.
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintdata/src/DataTweaks.h"
#include "paintengine/src/mirrors/EngineSourceBase.h"
#include "paintengine/src/mirrors/EngineSourceProcedural.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/strokes/EngineStampsConsumerInterface.h"
#include "paintengine/tests/support/FrontEndDocumentBuilder.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/ProceduralGraphFixture.h"
#include "paintengine/tests/support/QuadSceneFixture.h"
#include "paintengine/tests/support/StrokeAlongPath.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/TavrelImageRender.h"
#include "resources/src/TavrelsPool.h"
#include "resources/src/TavrelsPoolGL.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cmath>

namespace Qvx::PaintEngine::Test {

namespace {

constexpr int kSize = 256;
// Spacing and points of the stroke of 1,000 stamps.
constexpr float kStampSpacing = 0.01f;
constexpr int kStrokePoints = 21;

// The image below, brought between 0.2 and 0.8 by a levels node.
const char* const kLevelsGraph = R"(tavrel-graph 1
package levels
graph levels/levels
input 2 8 $outputsize 8 8
input 5 5 below
node pic image 5
node lv levels pic 0.2 0.8
output 4 colour image lv 0
)";

// A disc, and an image input shown as it is, in a graph that takes the stamp index and the cycle painting
// drives.
const char* const kStampGraph = R"(tavrel-graph 1
package stamp
graph stamp/stamp
input 1 0 hardness 0.5
input 2 8 $outputsize 4 4
input 5 4 stampIndex 0
input 6 4 stampCycleCount 0
input 9 5 picture
node disc shape @1
node pic image 9
output 3 shape image disc 0
output 10 picture image pic 0
)";

class ProceduralFrontEndTest : public FrontEndTest
{
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(quad.load());
        shelf = quad.registry.createContext(QStringLiteral("shelf"), quad.folder.get());
        // The pool lives on the engine thread, so a frame's render runs inside its submit.
        glPool = std::make_unique<Tavrels::TavrelsPoolGL>(
            TavrelAir::RendererOptions { 536870912, 32 }, TavrelAir::FormatOptions { 0x78F, 2 });
        ASSERT_TRUE(glPool->setEngineLibrary(QStringLiteral(LIMNEX_GL_ENGINE)));
        glPool->moveToThread(engineThread.get());
        frontEnd->setProceduralPool(glPool.get());
    }
    void TearDown() override
    {
        // Mirrors give their instances back before the pool goes, and the pool before its thread ends.
        frontEnd.reset();
        glPool.reset();
        packages.clear();
        FrontEndTest::TearDown();
        quad.reset();
    }

    // The graph of a package written from graph text into the scene's folder.
    ResourceTavrel* addPackage(const std::string& name, const std::string& graphText)
    {
        return addGraphPackage(quad.dir.path(), shelf, name, graphText, packages);
    }
    static std::string urlOf(ResourceTavrel* graph)
    {
        return AbstractResource::resourceUrl(graph).absolute().toString().toStdString();
    }

    static DataBlending normal()
    {
        DataBlending b;
        b.channelTypes = ~0u;
        b.blendingMode = DataBlendingMode_Normal;
        b.opacity = 1.0f;
        return b;
    }
    // A UV fill of the whole texture set from `source`.
    std::unique_ptr<DataActionFill> fill(std::unique_ptr<DataSourceBase> source)
    {
        auto f = std::make_unique<DataActionFill>();
        f->uid = uid++;
        f->enabled = true;
        f->channelTypes = ~0u;
        source->uid = uid++;
        source->channelTypes = ~0u;
        source->opacity = 1.0f;
        f->sources.pushBack(std::move(source));
        f->projection = DataProjection(0);
        f->uvSamplingWrap = DataSamplingWrap(3);
        f->uvTransformation0.scale = Float2(1, 1);
        f->uvTransformation1.scale = Float2(1, 1);
        f->dddSize = Float3(1, 1, 1);
        f->sideHardness = 0.5f;
        f->perChannelBlending.push_back(normal());
        return f;
    }
    std::unique_ptr<DataSourceUniform> uniform(float r, float g, float b)
    {
        auto source = std::make_unique<DataSourceUniform>();
        source->color = Float3(r, g, b);
        return source;
    }

    // One layer of `actions` in a fresh 256 x 256 texture set with an RGB8 base colour, rendered through the
    // front end; the layer stack's base colour as an opaque image, row 0 first.
    QImage render(std::vector<std::unique_ptr<DataActionBase>> actions)
    {
        document = DataDocument();
        std::unique_ptr<DataMaterial> material
            = makeTextureSet(uid, { DataChannelType_BaseColor }, 0, quad.materialUid);
        material->resolutionLog2 = Int2(8, 8);
        material->stacks[0]->channels[0]->format = DataChannelFormat_RGB8;
        DataStackActions& content = addPaintLayer(uid, *material->stacks[0]->stack);
        for (auto& a : actions)
            content.items.pushBack(std::move(a));
        const uint64_t stackUid = material->stacks[0]->stack->uid;
        document.materials.pushBack(std::move(material));
        frontEnd->setDocument(document);
        frontEnd->setSceneResources(quad.resources());

        std::unique_ptr<EngineResult> result = registerChannel(stackUid, DataChannelType_BaseColor);
        if (!result)
            return {};
        renderAndWait();
        if (result->status() != EngineResult::TextureDelivered)
            return {};
        OglUtils::OglTextureDesc desc;
        const std::vector<uint8_t> texels = resultTexels(*result, desc);
        if (desc.width != uint32_t(kSize) || desc.height != uint32_t(kSize))
            return {};
        QImage image(kSize, kSize, QImage::Format_RGB32);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const uint8_t* t = &texels[(std::size_t(y) * kSize + std::size_t(x)) * 4];
                image.setPixel(x, y, qRgb(t[0], t[1], t[2]));
            }
        return image;
    }

    // ImageMagick's count of pixels more than one 8-bit step apart in any channel, between the layer stack's
    // linear base colour and the CPU render's pixels (sRGB ones decoded to linear by ImageMagick first).
    std::string differingPixels(const QImage& stack, const QImage& cpu, bool cpuIsSrgb)
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("engine.png")), b = dir.filePath(QStringLiteral("cpu.png")),
                      linear = dir.filePath(QStringLiteral("cpu-linear.png"));
        EXPECT_TRUE(stack.save(a));
        EXPECT_TRUE(cpu.convertToFormat(QImage::Format_RGB32).save(cpuIsSrgb ? b : linear));
        QProcess decode;
        if (cpuIsSrgb)
            decode.start(QStringLiteral("convert"),
                { b, QStringLiteral("-colorspace"), QStringLiteral("RGB"), QStringLiteral("-set"),
                    QStringLiteral("colorspace"), QStringLiteral("sRGB"), QStringLiteral("-depth"), QStringLiteral("8"),
                    linear });
        if (cpuIsSrgb) {
            EXPECT_TRUE(decode.waitForFinished(20000));
            EXPECT_EQ(decode.exitCode(), 0) << decode.readAllStandardError().toStdString();
        }
        QProcess compare;
        compare.start(QStringLiteral("compare"),
            { QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"), QStringLiteral("0.4%"), a,
                linear, QStringLiteral("null:") });
        EXPECT_TRUE(compare.waitForFinished(20000));
        return QString::fromUtf8(compare.readAllStandardError()).trimmed().toStdString();
    }

    // A paint layer of one stroke of 1,000 stamps coloured by the stamp graph, rendered; the graph's renders
    // counted at the pool.
    void paintThousandStamps(ResourceTavrel* graph, bool fedByBitmap);

    QuadScene quad;
    ResourceContext* shelf = nullptr;
    std::vector<Owner<ResourceTavrelPackage>> packages;
    std::unique_ptr<Tavrels::TavrelsPoolGL> glPool;
    Tavrels::TavrelsPool cpu { TavrelAir::RendererOptions { 268435456, 2 }, TavrelAir::FormatOptions { 0x1, 2 } };
    uint64_t uid = 1;
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A fill whose source is the disc at hardness 0.5, the graph sized by the fill: the texture set reads back as
// the CPU engine's disc at 256 x 256. The fill takes the disc as a float output, whose values are linear, so
// the two renders compare as they are.
TEST_F(ProceduralFrontEndTest, AProceduralFillReadsBackAsTheCpuEnginesRender)
{
    ResourceTavrel* shape = addPackage("shape",
        fileBytes(QStringLiteral(LIMNEX_SOURCE_DIR "/src/engines/materialengine/tests/data/shape.tvg")).toStdString()
            + "output 5 linear image disc 64\n");
    ASSERT_NE(shape, nullptr);
    auto procedural = std::make_unique<DataProcedural>();
    procedural->uid = 900;
    procedural->urlToTvsRes = urlOf(shape);
    DataProceduralOutput output;
    output.identifier = "linear";
    output.channelTypes = DataChannelType_BaseColor;
    procedural->outputs.push_back(output);
    auto hardness = std::make_unique<DataTweakFloat>();
    hardness->uid = 901;
    hardness->identifier = "hardness";
    hardness->value = 0.5f;
    procedural->tweaks.pushBack(std::move(hardness));
    const QImage fromCpu = renderTavrelImage(
        &cpu, shape, QSize(kSize, kSize), 3, procedural->tweaks, DataPointerArray<DataProceduralInputsSource>());
    ASSERT_EQ(fromCpu.size(), QSize(kSize, kSize));

    auto source = std::make_unique<DataSourceProcedural>();
    source->strokeWires = EngineSourceProcedural::WireOutputSize;
    source->procedural.reset(std::move(procedural));
    std::vector<std::unique_ptr<DataActionBase>> actions;
    actions.push_back(fill(std::move(source)));
    const QImage fromFrontEnd = render(std::move(actions));
    ASSERT_EQ(fromFrontEnd.size(), QSize(kSize, kSize));
    EXPECT_EQ(differingPixels(fromFrontEnd, fromCpu, false), "0");
}

// A levels filter over a uniform fill reads the fill's image below as a GPU texture: the result is the CPU
// engine's levels of an image of that colour.
TEST_F(ProceduralFrontEndTest, ALevelsFilterReadsTheImageBelow)
{
    ResourceTavrel* levels = addPackage("levels", kLevelsGraph);
    ASSERT_NE(levels, nullptr);
    // The graph takes a base colour in sRGB: the CPU render is fed the sRGB colour, the fill paints its linear
    // value.
    const std::array<float, 3> srgb { 140.f / 255, 190.f / 255, 225.f / 255 };
    std::array<float, 3> linear {};
    for (std::size_t k = 0; k < 3; ++k)
        linear[k] = srgb[k] <= 0.04045f ? srgb[k] / 12.92f : std::pow((srgb[k] + 0.055f) / 1.055f, 2.4f);

    DataPointerArray<DataProceduralInputsSource> fed;
    auto inputs = std::make_unique<DataProceduralInputsSource>();
    DataProceduralInput below;
    below.identifier = "below";
    inputs->inputs.push_back(below);
    inputs->source.reset(uniform(srgb[0], srgb[1], srgb[2]));
    fed.pushBack(std::move(inputs));
    const QImage fromCpu
        = renderTavrelImage(&cpu, levels, QSize(kSize, kSize), 4, DataPointerArray<DataTweakBase>(), fed);
    ASSERT_EQ(fromCpu.size(), QSize(kSize, kSize));

    auto filter = std::make_unique<DataActionFilterProcedural>();
    filter->uid = uid++;
    filter->enabled = true;
    filter->channelTypes = ~0u;
    filter->inputs.push_back(below);
    auto procedural = std::make_unique<DataProcedural>();
    procedural->uid = uid++;
    procedural->urlToTvsRes = urlOf(levels);
    DataProceduralOutput output;
    output.identifier = "colour";
    output.channelTypes = DataChannelType_BaseColor;
    procedural->outputs.push_back(output);
    filter->procedural.reset(std::move(procedural));
    std::vector<std::unique_ptr<DataActionBase>> actions;
    actions.push_back(fill(uniform(linear[0], linear[1], linear[2])));
    actions.push_back(std::move(filter));
    const QImage fromFrontEnd = render(std::move(actions));
    ASSERT_EQ(fromFrontEnd.size(), QSize(kSize, kSize));
    EXPECT_EQ(differingPixels(fromFrontEnd, fromCpu, true), "0")
        << "first texel " << qRed(fromFrontEnd.pixel(0, 0)) << " " << qGreen(fromFrontEnd.pixel(0, 0)) << " "
        << qBlue(fromFrontEnd.pixel(0, 0)) << ", CPU " << qRed(fromCpu.pixel(0, 0)) << " "
        << qGreen(fromCpu.pixel(0, 0)) << " " << qBlue(fromCpu.pixel(0, 0));
}

// A stroke of 1,000 stamps whose procedural colour cycles through 8 stamp indices: the pool renders the graph
// 8 times in the frame (the other stamps share those renders). With a bitmap source feeding the graph's image
// input, that source holds no more than the one renderer of its request once the frame is over.
TEST_F(ProceduralFrontEndTest, AThousandStampsOfEightIndicesRenderTheGraphEightTimes)
{
    ResourceTavrel* graph = addPackage("stamp", kStampGraph);
    ASSERT_NE(graph, nullptr);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(qRgb(200, 100, 50));
    ASSERT_TRUE(picture.save(quad.dir.filePath(QStringLiteral("picture.png"))));
    ResourceContext* images = quad.registry.createContext(QStringLiteral("images"), quad.folder.get());
    const Owner<ResourceImage> bitmap(
        new ResourceImage(QStringLiteral("picture.png"), QUrl(QStringLiteral("/picture.png")), images, "v1"));
    frontEnd->setResourceContext(images);
    for (const bool fed : { false, true }) {
        SCOPED_TRACE(fed ? "the image input fed by a bitmap" : "no image input fed");
        paintThousandStamps(graph, fed);
    }
}

void ProceduralFrontEndTest::paintThousandStamps(ResourceTavrel* graph, bool fedByBitmap)
{
    auto paint = brushAction<DataActionPaint>(uid++);
    auto source = std::make_unique<DataSourceProcedural>();
    source->uid = uid++;
    source->channelTypes = DataChannelType_BaseColor;
    source->opacity = 1.f;
    source->strokeWires = EngineSourceProcedural::WireStamp | EngineSourceProcedural::WireOutputSize;
    source->stampCycleCount = 8;
    auto procedural = std::make_unique<DataProcedural>();
    procedural->uid = uid++;
    procedural->urlToTvsRes = urlOf(graph);
    DataProceduralOutput output;
    output.identifier = fedByBitmap ? "picture" : "shape";
    output.channelTypes = DataChannelType_BaseColor;
    procedural->outputs.push_back(output);
    uint64_t bitmapSourceUid = 0;
    if (fedByBitmap) {
        auto inputs = std::make_unique<DataProceduralInputsSource>();
        inputs->uid = uid++;
        DataProceduralInput picture;
        picture.identifier = "picture";
        inputs->inputs.push_back(picture);
        auto bitmapSource = std::make_unique<DataSourceBitmap>();
        bitmapSource->uid = bitmapSourceUid = uid++;
        bitmapSource->channelTypes = ~0u;
        bitmapSource->opacity = 1.f;
        auto image = std::make_unique<DataBitmap>();
        image->uid = uid++;
        image->urlToBitmapRes = "/picture.png";
        bitmapSource->bitmap.reset(std::move(image));
        inputs->source.reset(std::move(bitmapSource));
        procedural->sourcesInputs.pushBack(std::move(inputs));
    }
    source->procedural.reset(std::move(procedural));
    paint->sourceColor.pushBack(std::move(source));
    paint->brush.reset(uvBrush(uid, 0.04f, 0.5f, kStampSpacing));
    paint->strokes.pushBack(strokeAlong(uid++, Float2(0.2f, 0.5f), Float2(0.02f, 0.f), kStrokePoints));
    const uint64_t stamps = emittedStampsUV(
        *paint->brush, static_cast<const DataEmitterStroke&>(*paint->brush->stampsEmitter), *paint->strokes[0])
                                .size();
    EXPECT_EQ(stamps, 1000u);

    std::vector<std::unique_ptr<DataActionBase>> actions;
    actions.push_back(std::move(paint));
    const uint64_t before = glPool->nextRequestId();
    const QImage painted = render(std::move(actions));
    // Each render takes one request id, and so does every call here.
    EXPECT_EQ(glPool->nextRequestId() - before - 1, 8u);
    ASSERT_EQ(painted.size(), QSize(kSize, kSize));
    EXPECT_GT(qRed(painted.pixel(kSize / 2, kSize / 2)), 0) << "the stroke's middle is painted";
    if (fedByBitmap) {
        // The bitmap's orange reached the graph.
        const QRgb middle = painted.pixel(kSize / 2, kSize / 2);
        EXPECT_TRUE(qRed(middle) > qGreen(middle) && qGreen(middle) > qBlue(middle))
            << qRed(middle) << " " << qGreen(middle) << " " << qBlue(middle);
        const auto* mirror
            = dynamic_cast<const EngineSourceBase*>(frontEnd->backEnd()->registry().find(bitmapSourceUid));
        ASSERT_NE(mirror, nullptr);
        EXPECT_LE(mirror->rendererCount(), 1u);
    }
}

} // namespace

} // namespace Qvx::PaintEngine::Test
