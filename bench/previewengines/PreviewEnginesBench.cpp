// The procedural previews and the material sampler against the bare renders they wrap, in the same run, on
// llvmpipe (xvfb-run). The graphs are packages written by the material engine's writer and painted by its
// OpenGL engine on the previews' engine thread, as in the application.
//
//   BM_HundredSpherePreviews  100 material graphs (two outputs each: base colour and normal) asked of the
//                             previews manager at 128 x 128 (one sample), from the first request to the last
//                             previewsUpdated; the manager's stores are included. "floor_us" is, in the same
//                             iteration, the same 100 MaterialStackComputation::compute calls run bare on the
//                             Preview Thread; "ratio" = previews / floor. Three rounds, each on 100 graphs of
//                             its own (the manager keeps what it computed), each after a warm bare pass over
//                             them (links, first renders); "ratio_fastest" compares each side's fastest
//                             round.                                                          aim: ratio <= 1.3
//   BM_SamplingRender1024     one 5-channel graph sampled at 1024 x 1024 through the sampler, from the request
//                             to its callback. "floor_us" is a second MaterialProcessor's renderLayer of the
//                             same layer called directly on the sampling thread; "ratio" = sample / floor.
//                                                                                              aim: ratio <= 1.2
#include "archive/src/FileSystemArchive.h"
#include "archive/src/QtResourceArchive.h"
#include "data/src/DataContext.h"
#include "datapreview/src/DataPreview.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datapreview/src/MaterialRenderer.h"
#include "datapreview/src/MaterialStackComputation.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "engines/materialengine/src/TvarWriter.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "previewengines/src/DataSourceProcedural.h"
#include "previewengines/src/MaterialProcessor.h"
#include "previewengines/src/PreviewEnginesRegistration.h"
#include "previewengines/src/ResourceSamplerService.h"
#include "previews/src/PreviewComputationHints.h"
#include "previews/src/PreviewsManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourcesManager.h"
#include "resources/src/TavrelPools_.h"
#include "resources/src/TavrelsPoolGL.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/OutputDesc.h"
#include "toolpreset/src/ResourcePreset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

constexpr int kPreviews = 100;
// The manager keeps what it computed: each round previews graphs of its own.
constexpr int kRounds = 3;
constexpr int kWaitMs = 600000;

double microseconds(Clock::duration span)
{
    return std::chrono::duration<double, std::micro>(span).count();
}

// Runs `work` on `thread` and waits for it.
void runOn(QThread* thread, const std::function<void()>& work)
{
    QObject target;
    target.moveToThread(thread);
    QMetaObject::invokeMethod(&target, work, Qt::BlockingQueuedConnection);
}

// Runs the main thread's event loop, idle as in the application, until `done` (looked at every millisecond) or
// the time is up.
bool waitFor(const std::function<bool()>& done)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer timer;
    timer.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() > kWaitMs)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return done();
}

struct Fixture
{
    ResourcesManager_ registry;
    std::unique_ptr<QtResourceArchive> qt;
    std::unique_ptr<QGLManager_> manager;
    std::unique_ptr<Tavrels::TavrelPools_> pools;
    QThread engineThread;
    QThread previewThread;
    QThread samplingThread;
    QTemporaryDir dir;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* packages = nullptr;
    std::vector<Owner<ResourceTavrelPackage>> owned;
    std::vector<std::vector<ResourceTavrel*>> rounds;
    ResourceTavrel* fiveChannels = nullptr;
    std::unique_ptr<PreviewsManager_> previews;

    ResourceTavrel* package(const QString& name, const std::string& body, AbstractResource::Usages usage)
    {
        std::string error;
        const std::string bytes = TavrelEngine::writeTvar(
            "tavrel-graph 1\npackage " + name.toStdString() + "\ngraph " + name.toStdString() + "\n" + body, error);
        QFile file(dir.filePath(name + QStringLiteral(".tvar")));
        if (bytes.empty() || !file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(bytes.data(), qint64(bytes.size()));
        file.close();
        owned.push_back(ResourceTavrelPackage::create(name, QUrl(QLatin1Char('/') + name + ".tvar"), packages, "v1"));
        if (!owned.back())
            return nullptr;
        const std::vector<LockedRef<ResourceTavrel>> graphs = owned.back()->graphs();
        ResourceTavrel* graph = graphs.empty() ? nullptr : graphs.front().get();
        if (graph)
            graph->setUsage(usage);
        return graph;
    }

    bool setUp()
    {
        PaintData::registerPaintDataClasses();
        registerToolPresetClasses();
        initShaderResources();
        qt = std::make_unique<QtResourceArchive>(QUrl(QStringLiteral("qt:///")));
        if (!qt->mount() || !dir.isValid())
            return false;
        manager = std::make_unique<QGLManager_>();
        if (!manager->isInitialized())
            return false;
        manager->createThreadContext(QThread::currentThread(), false);
        manager->runInContext([] {});
        if (!OglUtils::initializeGl())
            return false;
        QSettings().setValue(Tavrels::TavrelsPoolGL::fallbackPathKey(), QStringLiteral(LIMNEX_GL_ENGINE));
        pools = Tavrels::TavrelPools_::create();
        QSettings().remove(Tavrels::TavrelsPoolGL::fallbackPathKey());
        if (!pools || !pools->pool(1))
            return false;
        pools->moveGLPoolToThread(&engineThread);
        for (QThread* thread : { &engineThread, &previewThread, &samplingThread })
            manager->createThreadContext(thread, false);
        engineThread.setObjectName(QStringLiteral("GL Render Thread"));
        previewThread.setObjectName(QStringLiteral("Preview Thread"));
        samplingThread.setObjectName(QStringLiteral("Material Sampling Thread"));
        engineThread.start();
        previewThread.start(QThread::LowestPriority);
        samplingThread.start(QThread::LowestPriority);
        DataPreview::create(&engineThread);
        DataPreview::instance()->setShader(QString());

        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        if (!folder->mount())
            return false;
        packages = registry.createContext(QStringLiteral("packages"), folder.get());
        rounds.resize(kRounds);
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kPreviews; ++i) {
                const float shade = float(i) / float(kPreviews);
                const std::string body = "node base uniform " + std::to_string(shade) + " 0.4 "
                    + std::to_string(1 - shade) + " " + std::to_string(1 - 0.1 * round)
                    + "\nnode up uniform 0.5 0.5 1 1\noutput 1 albedo image base\nusage 1 baseColor\n"
                      "output 2 nrm image up\nusage 2 normal\n";
                ResourceTavrel* graph
                    = package(QStringLiteral("m%1_%2").arg(round).arg(i), body, AbstractResource::MATERIAL);
                if (!graph)
                    return false;
                rounds[std::size_t(round)].push_back(graph);
            }
        }
        fiveChannels = package(QStringLiteral("five"),
            "node base uniform 0.7 0.3 0.2 1\nnode ramp gradient 0 0 0 1 1 1 1 1\nnode up normal ramp 4\n"
            "output 1 albedo image base\nusage 1 baseColor\noutput 2 nrm image up\nusage 2 normal\n"
            "output 3 rough image ramp\nusage 3 roughness\noutput 4 metal image ramp\nusage 4 metallic\n"
            "output 5 bump image ramp\nusage 5 height\n",
            AbstractResource::MATERIAL);
        if (!fiveChannels)
            return false;

        previews = std::make_unique<PreviewsManager_>();
        previews->moveProcessorToThread(&previewThread);
        previews->setHints(PreviewComputationHints(QSize(128, 128), 1, 1));
        registerPreviewEngines(*previews);
        ResourceSamplerService_::create(&engineThread);
        ResourceSamplerService_::setSamplingThread(&samplingThread);
        return ResourceSamplerService_::instance() != nullptr;
    }

    void tearDown()
    {
        manager->runInContext([this] {
            previews.reset();
            ResourceSamplerService_::destroy();
            DataPreview::destroy();
            pools.reset();
        });
        for (QThread* thread : { &samplingThread, &previewThread, &engineThread }) {
            thread->quit();
            thread->wait();
        }
        owned.clear();
        manager->runInContext([] { OGLHelpers::releaseTextureCache(); });
        manager.reset();
    }

    // The floor of the previews: the same 100 computations, made as the procedural engine makes them, computed
    // one after another on the Preview Thread.
    double bareSpheres(const std::vector<ResourceTavrel*>& materials)
    {
        IDataPreview& service = *DataPreview::instance();
        const PreviewComputationHints hints(QSize(128, 128), 1, 1);
        std::unique_ptr<MaterialRenderer> renderer
            = PreviewEngines::DataSourceProcedural::createPreviewRenderer(service, IDataPreview::PreviewShapeRounded);
        std::vector<std::unique_ptr<MaterialStackComputation>> computations;
        for (ResourceTavrel* graph : materials) {
            Object stack;
            std::shared_ptr<DataContext> document
                = createPreviewDocument(renderer->mesh(), hints.renderLevels(), &stack);
            const std::unique_ptr<ProceduralResourceRef> ref = ProceduralResourceRef::create(graph, stack);
            addPreviewLayer(createProceduralFillLayer(*document, *ref, nullptr), hints.renderLevels(), stack);
            setPreviewMeshMaps(stack.parent(), renderer->meshMaps());
            computations.push_back(
                std::make_unique<MaterialStackComputation>(document, stack, renderer.get(), service.engine()));
        }
        double spent = 0.0;
        runOn(&previewThread, [&] {
            const Clock::time_point start = Clock::now();
            for (const auto& computation : computations)
                benchmark::DoNotOptimize(computation->compute(hints));
            spent = microseconds(Clock::now() - start);
            computations.clear();
        });
        manager->runInContext([&] { renderer.reset(); });
        return spent;
    }

    // One round of the 100 previews through the manager.
    double managedSpheres(const std::vector<ResourceTavrel*>& materials)
    {
        int updated = 0;
        const QMetaObject::Connection counting
            = QObject::connect(previews.get(), &PreviewsManager_::previewsUpdated, [&updated] { ++updated; });
        const Clock::time_point start = Clock::now();
        for (ResourceTavrel* graph : materials)
            previews->previews(graph);
        const bool all = waitFor([&] { return updated >= kPreviews; });
        const double spent = microseconds(Clock::now() - start);
        QObject::disconnect(counting);
        return all ? spent : -1.0;
    }

    uint32_t fiveChannelMask() const
    {
        const ResourceLockGuard lock(ResourceLockGuard::Read, fiveChannels);
        uint32_t mask = 0;
        for (const TavrelAir::OutputDesc& output : fiveChannels->graphDesc().outputs)
            mask |= outputChannelType(output, Object());
        return mask;
    }

    // The sampler's answer for the five channels at 1024 x 1024; the textures are released afterwards, so the
    // next request renders again.
    double sampled(uint32_t mask)
    {
        bool answered = false;
        ResourceSamplerService_::ChannelsTextures held;
        const auto keep = [&](const AbstractResource*, const QSize&, const ResourceSamplerService_::SampleResult& r) {
            if (r.index() == 1)
                held = std::get<1>(r);
            answered = true;
        };
        const Clock::time_point start = Clock::now();
        const ResourceSamplerService_::SampleResult now
            = ResourceSamplerService_::instance()->sample(fiveChannels, keep, QSize(10, 10), mask);
        if (now.index() == 1)
            answered = true;
        waitFor([&] { return answered; });
        const double spent = microseconds(Clock::now() - start);
        manager->runInContext([&] { held.clear(); });
        return answered ? spent : -1.0;
    }

    // The floor of the sampling: a processor of its own renders the same layer on the sampling thread.
    double bareSampling(MaterialProcessor& processor, uint32_t mask)
    {
        auto* request = new DataContext();
        {
            const ResourceLockGuard lock(ResourceLockGuard::Read, fiveChannels);
            const std::unique_ptr<ProceduralResourceRef> ref = ProceduralResourceRef::create(fiveChannels, Object());
            request->setRoot(createProceduralFillLayer(*request, *ref, nullptr));
        }
        double spent = 0.0;
        runOn(&samplingThread, [&] {
            std::unique_ptr<ResourceSamplerService_::ChannelsTextures> textures;
            const QMetaObject::Connection taking = QObject::connect(&processor, &MaterialProcessor::layerComputed,
                [&textures](QVXUInt32, const MaterialKey&, const ResourceSamplerService_::ChannelsTextures* made) {
                    textures.reset(const_cast<ResourceSamplerService_::ChannelsTextures*>(made));
                });
            const Clock::time_point start = Clock::now();
            processor.renderLayer(
                MaterialKey(PreviewsKey(), QSize(10, 10)), mask, {}, request, QSize(10, 10), Object());
            spent = microseconds(Clock::now() - start);
            QObject::disconnect(taking);
            OpenGlManager::runInContext([&] { textures.reset(); });
        });
        return spent;
    }
};

Fixture* g_fixture = nullptr;

void BM_HundredSpherePreviews(benchmark::State& state)
{
    Fixture& f = *g_fixture;
    double managed = 0.0;
    double floor = 0.0;
    double fastestManaged = 1e300;
    double fastestFloor = 1e300;
    std::size_t round = 0;
    for (auto _ : state) {
        const std::vector<ResourceTavrel*>& materials = f.rounds[round++ % f.rounds.size()];
        // Warm: the graphs linked and their first renders done, for both sides alike.
        f.bareSpheres(materials);
        const double spent = f.managedSpheres(materials);
        const double bare = f.bareSpheres(materials);
        managed += spent;
        floor += bare;
        fastestManaged = std::min(fastestManaged, spent);
        fastestFloor = std::min(fastestFloor, bare);
        state.SetIterationTime(spent / 1e6);
    }
    const double n = double(state.iterations());
    state.counters["previews_us"] = managed / n;
    state.counters["floor_us"] = floor / n;
    state.counters["ratio"] = floor > 0.0 ? managed / floor : 0.0;
    // The fastest round of each side: on a shared machine the least disturbed.
    state.counters["ratio_fastest"] = fastestFloor > 0.0 ? fastestManaged / fastestFloor : 0.0;
}
BENCHMARK(BM_HundredSpherePreviews)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kRounds);

void BM_SamplingRender1024(benchmark::State& state)
{
    Fixture& f = *g_fixture;
    const uint32_t mask = f.fiveChannelMask();
    std::unique_ptr<MaterialProcessor> processor;
    runOn(&f.samplingThread, [&] { processor = std::make_unique<MaterialProcessor>(&f.engineThread); });
    // Warm: the graph linked and its first render done by both.
    f.sampled(mask);
    f.bareSampling(*processor, mask);
    double sampled = 0.0;
    double floor = 0.0;
    for (auto _ : state) {
        const double spent = f.sampled(mask);
        sampled += spent;
        floor += f.bareSampling(*processor, mask);
        state.SetIterationTime(spent / 1e6);
    }
    runOn(&f.samplingThread, [&] { processor.reset(); });
    const double n = double(state.iterations());
    state.counters["channels"] = double(__builtin_popcount(mask));
    state.counters["sample_us"] = sampled / n;
    state.counters["floor_us"] = floor / n;
    state.counters["ratio"] = floor > 0.0 ? sampled / floor : 0.0;
}
BENCHMARK(BM_SamplingRender1024)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv)
{
    // The engine's, the preview thread's and the sampling thread's contexts share their textures only in one
    // share group.
    OGLHelpers::setDefaultSurfaceFormat();
    QApplication app(argc, argv);
    Fixture fixture;
    if (!fixture.setUp()) {
        std::fprintf(stderr, "no usable OpenGL, engine library, packages or preview service\n");
        return 1;
    }
    g_fixture = &fixture;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    fixture.tearDown();
    return 0;
}
