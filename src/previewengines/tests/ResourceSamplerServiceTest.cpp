// The material sampler on llvmpipe, its processor on a sampling thread of its own and the engine on another:
// a source's fill equals the paint engine's render of the same fill; requests for one preset share one render
// and its live textures; masks and kinds answered at once; a preset released while queued is not called back
// for; a render that fails still answers.
#include "archive/src/FileSystemArchive.h"
#include "archive/src/QtResourceArchive.h"
#include "data/src/DataContext.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/UniformValue.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "previewengines/src/MaterialProcessor.h"
#include "previewengines/src/SamplerResources.h"
#include "previewengines/tests/SamplerFixture.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourcesManager.h"
#include "resources/tests/ResourceTestSupport.h"
#include "resources/tests/TavrelTestSupport.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"
#include "toolpreset/src/ResourcePreset.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using SamplerTest::Service;
using SamplerTest::Textures;

constexpr QVXUInt32 kAllBits = 0xFFFFFFFFu;
constexpr int kWaitMs = 60000;

// Level 0 of a texture as RGBA, top row first. With a GL context current.
QImage readBack(const Service::SharedTexture& texture)
{
    const int width = int(texture->desc().width);
    const int height = int(texture->desc().height);
    QImage image(width, height, QImage::Format_RGBA8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, texture->id());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    glBindTexture(GL_TEXTURE_2D, 0);
    return image.mirrored();
}

class ResourceSamplerServiceTest : public SamplerTest::SamplerFixture
{
protected:
    // Samples the preset; the textures delivered later land in `delivered`.
    Service::SampleResult samplePreset(
        ResourcePreset* target, QVXUInt32 mask, std::vector<Textures>& delivered, const QSize& size = QSize(5, 5))
    {
        return service->sample(
            target,
            [&delivered, target](
                const AbstractResource* resource, const QSize& resolution, const Service::SampleResult& result) {
                EXPECT_EQ(resource, target);
                EXPECT_TRUE(resolution.isValid());
                ASSERT_EQ(result.index(), 1u);
                delivered.push_back(std::get<1>(result));
            },
            size, mask);
    }
};

TEST_F(ResourceSamplerServiceTest, ASourceFillEqualsThePaintEngineRenderOfTheSameFill)
{
    const PaintData::Float3 colour(0.8f, 0.3f, 0.1f);
    // The paint engine's own render of the fill in a plain 256 x 256 document.
    Owner<ResourceScene> quad = ownScene(QStringLiteral("reference"), QUrl(QStringLiteral("qt:///quad.fbx")));
    ASSERT_TRUE(quad);
    Object stack;
    std::shared_ptr<DataContext> document = createPreviewDocument(quad.get(), QSize(8, 8), &stack);
    ASSERT_NE(document, nullptr);
    stack.appendObject("channels", createChannel(stack, 1));
    stack.getObject("stack").clearArray("items");
    stack.getObject("stack").appendObject("items", createFillLayer(*document, 1, { { 1u, colour } }));
    std::unique_ptr<IEngineFrontEnd> engine
        = EngineFrontEndBinding::create(PaintEngine::previewBudgets(), &engineThread, "Reference");
    SceneResources resources;
    resources.meshScene = quad.get();
    engine->setSceneResources(resources);
    QImage reference;
    manager->runInContext([&] {
        std::vector<PreviewChannelOutput> outputs
            = renderStackChannels(document->root(), stack, 1, *engine, QSize(8, 8));
        ASSERT_EQ(outputs.size(), 1u);
        const auto texture = Service::SharedTexture::create(outputs[0].result->takeTexture());
        reference = readBack(texture);
        outputs.clear();
    });
    ASSERT_EQ(reference.size(), QSize(256, 256));

    // The main thread's timer keeps ticking while the sampler renders.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    const Object source = uniformSource(data, 1, colour);
    int calls = 0;
    const Service::SampleResult now = service->sample(
        source,
        [&](const Object& sampled, const QSize& resolution, const Service::SampleResult& result) {
            ++calls;
            EXPECT_EQ(sampled.uid(), source.uid());
            EXPECT_EQ(resolution, QSize(8, 8));
            ASSERT_EQ(result.index(), 1u);
            held.push_back(std::get<1>(result));
        },
        QSize(8, 8), stack, 1);
    EXPECT_EQ(now.index(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, kWaitMs));
    EXPECT_GT(ticks, 0);
    ASSERT_EQ(held.back().keys(), QList<int> { 1 });
    QImage sampled;
    manager->runInContext([&] { sampled = readBack(held.back().value(1)); });
    ASSERT_EQ(sampled.size(), QSize(256, 256));

    QTemporaryDir dir;
    ASSERT_TRUE(reference.save(dir.filePath(QStringLiteral("reference.png"))));
    ASSERT_TRUE(sampled.save(dir.filePath(QStringLiteral("sampled.png"))));
    QProcess compare;
    compare.start(QStringLiteral("compare"),
        { QStringLiteral("-metric"), QStringLiteral("RMSE"), dir.filePath(QStringLiteral("reference.png")),
            dir.filePath(QStringLiteral("sampled.png")), QStringLiteral("null:") });
    ASSERT_TRUE(compare.waitForFinished(30000));
    // "<absolute> (<normalised>)" on the error stream.
    const QString metric = QString::fromUtf8(compare.readAllStandardError());
    const int open = metric.indexOf('(');
    ASSERT_GE(open, 0) << metric.toStdString();
    const double normalised = metric.mid(open + 1, metric.indexOf(')') - open - 1).toDouble();
    EXPECT_LE(normalised, 0.005) << metric.toStdString();
    // And it is the fill's colour (sRGB-encoded), not a blank texture.
    const QRgb middle = sampled.pixel(128, 128);
    EXPECT_NEAR(qRed(middle), 231, 2);
    EXPECT_NEAR(qGreen(middle), 149, 2);
    EXPECT_NEAR(qBlue(middle), 89, 2);
    EXPECT_EQ(qAlpha(middle), 255);

    // A second request for the same source samples a new copy: it renders again.
    EXPECT_EQ(service
                  ->sample(
                      source, [&](const Object&, const QSize&, const Service::SampleResult&) { ++calls; }, QSize(8, 8),
                      stack, 1)
                  .index(),
        2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, kWaitMs));
    EXPECT_EQ(renders, 2);
    manager->runInContext([&] { engine.reset(); });
}

TEST_F(ResourceSamplerServiceTest, RequestsForOnePresetShareOneRenderAndItsLiveTextures)
{
    ResourcePreset* target = preset(QStringLiteral("red"), PaintData::Float3(1.f, 0.f, 0.f));
    std::vector<Textures> first;
    std::vector<Textures> second;
    EXPECT_EQ(samplePreset(target, 1, first).index(), 2u);
    EXPECT_EQ(samplePreset(target, 1, second).index(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first.empty() && !second.empty(); }, kWaitMs));
    QTest::qWait(50);
    EXPECT_EQ(renders, 1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_TRUE(first[0].value(1));
    EXPECT_EQ(first[0].value(1), second[0].value(1));
    EXPECT_EQ(first[0].value(1)->desc().width, 32u);
    // The preset's colour source painted the base colour.
    QImage red;
    manager->runInContext([&] { red = readBack(first[0].value(1)); });
    EXPECT_EQ(red.pixel(16, 16), qRgba(255, 0, 0, 255));
    held = { first[0] };
    manager->runInContext([&] {
        first.clear();
        second.clear();
    });

    // Alive in some caller's hands: answered at once, without a render.
    std::vector<Textures> later;
    {
        const Service::SampleResult now = samplePreset(target, 1, later);
        ASSERT_EQ(now.index(), 1u);
        EXPECT_EQ(std::get<1>(now).value(1), held[0].value(1));
    }
    // The held channel is handed to the processor, and only the other one is rendered.
    EXPECT_EQ(samplePreset(target, 0x9, later).index(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.size() == 1; }, kWaitMs));
    EXPECT_EQ(renders, 2);
    EXPECT_EQ(later[0].keys(), (QList<int> { 1, 8 }));
    EXPECT_EQ(later[0].value(1), held[0].value(1));
    // The preset paints no opacity: transparent black.
    EXPECT_EQ(later[0].value(8), OGLHelpers::defaultTexture(3));

    // Once every caller let go, the next request renders again.
    manager->runInContext([&] {
        held.clear();
        later.clear();
    });
    EXPECT_EQ(samplePreset(target, 1, later).index(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.size() == 1; }, kWaitMs));
    EXPECT_EQ(renders, 3);
    held = later;
    // Another size is another material key.
    EXPECT_EQ(samplePreset(target, 1, later, QSize(6, 4)).index(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.size() == 2; }, kWaitMs));
    EXPECT_EQ(later[1].value(1)->desc().width, 64u);
    EXPECT_EQ(later[1].value(1)->desc().height, 16u);
    // Between requests the processor's stack holds no layer.
    EXPECT_EQ(service->processor()->stack().getObject("stack").arraySize("items"), 0u);
    manager->runInContext([&] { later.clear(); });
}

TEST_F(ResourceSamplerServiceTest, EveryChannelGivesTheTwentyEightAndIsThenReadyWhileHeld)
{
    ResourcePreset* target = preset(QStringLiteral("green"), PaintData::Float3(0.f, 1.f, 0.f));
    std::vector<Textures> delivered;
    EXPECT_EQ(samplePreset(target, kAllBits, delivered).index(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 1; }, kWaitMs));
    const Textures all = delivered[0];
    ASSERT_EQ(all.size(), 28);
    const Service::SharedTexture blank = OGLHelpers::defaultTexture(3);
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        EXPECT_EQ(it.value() == blank, it.key() != 1) << it.key();
    held = { all };
    const Service::SampleResult now = samplePreset(target, kAllBits, delivered);
    ASSERT_EQ(now.index(), 1u);
    EXPECT_EQ(std::get<1>(now).size(), 28);
    EXPECT_EQ(renders, 1);
    manager->runInContext([&] { delivered.clear(); });
}

TEST_F(ResourceSamplerServiceTest, MasksAndKindsAnsweredAtOnce)
{
    ResourcePreset* target = preset(QStringLiteral("blue"), PaintData::Float3(0.f, 0.f, 1.f));
    std::vector<Textures> delivered;
    // An empty mask is ready at once, with nothing in it.
    const Service::SampleResult empty = samplePreset(target, 0, delivered);
    ASSERT_EQ(empty.index(), 1u);
    EXPECT_TRUE(std::get<1>(empty).isEmpty());
    // Only images have a texture of their own; a preset is no image.
    EXPECT_EQ(service->sampleImage(target, QSize(4, 4)).index(), 2u);

    int calls = 0;
    const Service::ObjectCallback count = [&calls](const Object&, const QSize&, const Service::SampleResult& result) {
        ++calls;
        ASSERT_EQ(result.index(), 1u);
        EXPECT_EQ(std::get<1>(result).keys(), QList<int> { 8 });
    };
    EXPECT_EQ(service->sample(Object(), count, QSize(5, 5), Object(), 1).index(), 2u);
    // A source naming no channels samples nothing.
    const Service::SampleResult none
        = service->sample(uniformSource(data, 0, PaintData::Float3(1.f, 1.f, 1.f)), count, QSize(5, 5), Object(), 1);
    ASSERT_EQ(none.index(), 1u);
    EXPECT_TRUE(std::get<1>(none).isEmpty());
    // A source naming every channel samples its opacity only.
    EXPECT_EQ(
        service->sample(
                   uniformSource(data, kAllBits, PaintData::Float3(1.f, 1.f, 1.f)), count, QSize(5, 5), Object(), 1)
            .index(),
        2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, kWaitMs));
    QTest::qWait(50);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(renders, 1);
    // A source without channel types is refused by the data framework.
    EXPECT_THROW(service->sample(data.createObject("DataChannel"), count, QSize(5, 5), Object(), 1), DataException);
}

TEST_F(ResourceSamplerServiceTest, APresetReleasedWhileQueuedIsNotCalledBackForTheOthersAre)
{
    ResourcePreset* gone = preset(QStringLiteral("gone"), PaintData::Float3(1.f, 1.f, 0.f));
    ResourcePreset* kept = preset(QStringLiteral("kept"), PaintData::Float3(0.f, 1.f, 1.f));
    std::vector<Textures> forGone;
    std::vector<Textures> forKept;
    EXPECT_EQ(samplePreset(gone, 1, forGone).index(), 2u);
    EXPECT_EQ(samplePreset(kept, 1, forKept).index(), 2u);
    // Released before the main thread receives anything.
    presets.erase(presets.begin());
    ASSERT_TRUE(QTest::qWaitFor([&] { return renders == 2 && forKept.size() == 1; }, kWaitMs));
    QTest::qWait(50);
    EXPECT_TRUE(forGone.empty());
    EXPECT_EQ(forKept.size(), 1u);
    manager->runInContext([&] { forKept.clear(); });
}

TEST_F(ResourceSamplerServiceTest, AFailingRenderStillAnswersWithTheHeldAndTransparentChannels)
{
    ResourcesTest::LogCapture log(QStringLiteral("ResourceSamplerService"));
    Textures computed;
    manager->runInContext([&] { computed.insert(1, OGLHelpers::defaultTexture(1)); });
    // Read where it is emitted: the service takes the map once it receives it.
    Textures answer;
    std::atomic<bool> answered { false };
    QObject::connect(
        service->processor(), &MaterialProcessor::layerComputed, service->processor(),
        [&](QVXUInt32 channelTypes, const MaterialKey& key, const Textures* textures) {
            EXPECT_EQ(channelTypes, 0x9u);
            EXPECT_EQ(key.second, QSize(3, 3));
            answer = *textures;
            answered = true;
        },
        Qt::DirectConnection);
    // A request document without a root cannot be rendered.
    auto* broken = new DataContext();
    ASSERT_TRUE(QMetaObject::invokeMethod(service->processor(), "renderLayer", Qt::QueuedConnection,
        Q_ARG(MaterialKey, MaterialKey(PreviewsKey(), QSize(3, 3))), Q_ARG(QVXUInt32, 0x9u),
        Q_ARG(ResourceSamplerService_::ChannelsTextures, computed), Q_ARG(DataContext*, broken),
        Q_ARG(QSize, QSize(3, 3)), Q_ARG(Object, Object())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, kWaitMs));
    EXPECT_EQ(answer.keys(), (QList<int> { 1, 8 }));
    EXPECT_EQ(answer.value(1), computed.value(1));
    EXPECT_EQ(answer.value(8), OGLHelpers::defaultTexture(3));
    EXPECT_EQ(log.messages(LogSeverity::Error).size(), 1) << log.all().join('\n').toStdString();
    manager->runInContext([&] {
        answer.clear();
        computed.clear();
    });
}

TEST_F(ResourceSamplerServiceTest, AProceduralMaterialHasTheChannelsOfItsImageOutputs)
{
    QTemporaryDir dir;
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    ResourceContext* packages = registry.createContext(QStringLiteral("packages"), &folder);
    ResourcesTest::GraphSpec wood;
    wood.packageUrl = "pkg://wood";
    wood.label = "Wood";
    ASSERT_TRUE(ResourcesTest::writeFile(
        dir.filePath(QStringLiteral("p.tvar")), ResourcesTest::packageWith(ResourcesTest::descriptionXml({ wood }))));
    Owner<ResourceTavrelPackage> package
        = ResourceTavrelPackage::create(QStringLiteral("p"), QUrl(QStringLiteral("/p.tvar")), packages, "v1");
    ASSERT_TRUE(package);
    ResourceTavrel* graph = nullptr;
    {
        const std::vector<LockedRef<ResourceTavrel>> graphs = package->graphs();
        ASSERT_EQ(graphs.size(), 1u);
        graph = graphs[0].get();
    }
    std::vector<Textures> delivered;
    const auto keep = [&](const AbstractResource* resource, const QSize&, const Service::SampleResult& result) {
        EXPECT_EQ(resource, graph);
        ASSERT_EQ(result.index(), 1u);
        delivered.push_back(std::get<1>(result));
    };
    EXPECT_EQ(service->sample(graph, keep, QSize(5, 5), kAllBits).index(), 2u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 1; }, kWaitMs));
    EXPECT_EQ(delivered[0].size(), 28);
    // Its one image output is the base colour, rendered; the others are the shared transparent black, which
    // the texture cache keeps alive: with the base colour held, everything is ready.
    held = { Textures { { 1, delivered[0].value(1) } } };
    manager->runInContext([&] { delivered.clear(); });
    const Service::SampleResult now = service->sample(graph, keep, QSize(5, 5), kAllBits);
    ASSERT_EQ(now.index(), 1u);
    EXPECT_EQ(std::get<1>(now).size(), 28);
    EXPECT_EQ(std::get<1>(now).value(1), held[0].value(1));
    EXPECT_NE(held[0].value(1), OGLHelpers::defaultTexture(3));
    EXPECT_EQ(renders, 1);
    // An image it is not: nothing.
    EXPECT_EQ(service->sampleImage(graph, QSize()).index(), 2u);
    manager->runInContext([&] { held.clear(); });
    package = Owner<ResourceTavrelPackage>();
    registry.removeContext(packages);
}

} // namespace
} // namespace Qvx
