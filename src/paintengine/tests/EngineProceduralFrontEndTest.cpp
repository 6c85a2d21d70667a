// Procedural graphs through the front end: a 256 x 256 texture set on the one-quad scene whose layer renders a
// procedural fill or a procedural filter through the OpenGL pool on the engine thread. The layer stack's base
// colour (linear) is read back and compared with the CPU pool's render of the same graph (sRGB, decoded by
// ImageMagick): `compare -metric AE` within one 8-bit step counts 0 pixels.
#include "FrontEndFixture.h"
#include "ProceduralGraphFixture.h"
#include "QuadSceneFixture.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataTweaks.h"
#include "paintengine/src/EngineSourceProcedural.h"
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
        auto layer = std::make_unique<DataLayerColor>();
        layer->uid = uid++;
        layer->enabled = true;
        layer->perChannelBlending.push_back(normal());
        auto content = std::make_unique<DataStackActions>();
        content->uid = uid++;
        for (auto& a : actions)
            content->items.pushBack(std::move(a));
        layer->actions.reset(std::move(content));
        material->stacks[0]->stack->items.pushBack(std::move(layer));
        const uint64_t stackUid = material->stacks[0]->stack->uid;
        document.materials.pushBack(std::move(material));
        frontEnd->setDocument(document);
        EngineSceneResources resources;
        resources.meshScene = quad.scene.get();
        resources.collisionMesh = quad.collision.get();
        frontEnd->setSceneResources(resources);

        EngineChannelOutputRequest request;
        request.objectUid = stackUid;
        request.channelType = DataChannelType_BaseColor;
        PostProcessSettings settings;
        settings.kind = PostProcessSettings::Flattened;
        std::unique_ptr<EngineResult> result = frontEnd->registerOutput(request, settings);
        if (!result)
            return {};
        const int before = finishedCount.load();
        frontEnd->requestRender();
        frontEnd->waitIdle();
        waitForFinished(before + 1);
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

} // namespace

} // namespace Qvx::PaintEngine::Test
