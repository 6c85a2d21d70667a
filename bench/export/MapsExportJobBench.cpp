// Writing five 8-bit PNG maps of one 2048 x 2048 texture set: a maps export job timed from the render callback
// (inputs already rendered) to `exportEnded`, next to FreeImage encoding the same five surfaces alone. The job's
// own share (GPU combine, read-back, conversion, the writer) should keep it within 1.3 times the encoder.
// Run under xvfb-run; on llvmpipe the GPU passes are the CPU rasteriser's.
#include "archive/src/ArchiveSchemes.h"
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "export/src/ExportMaps.h"
#include "export/src/MapsExportJob.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "renderservice/src/IEngineResult.h"
#include "renderservice/src/IRenderServiceDelegate.h"
#include "renderservice/src/RenderService.h"

#include <FreeImage.h>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using namespace Qvx;

// Sets up a small document, a render delegate and a GL worker thread, then runs two benchmarks one
// after the other. In the first, the delegate answers the job's render request on the worker with
// ready-made textures and stamps the time, and the job's end signal gives the second stamp. The
// second benchmark decodes the files the first one left in the shared temporary folder and times
// their encoding alone, so it depends on having run after it. The benchmark functions reach the
// document and the delegate through two global pointers that main fills before running them.
constexpr int kSideLog2 = 11;
constexpr int kSide = 1 << kSideLog2;
// The position in this array also selects the texture, the pixel pattern and the map number, so
// the fives elsewhere have to follow its length.
constexpr int kChannels[] = { 0x80, 0x2000, 0x4, 0x8, 0x40 }; // roughness, metallic, specular, opacity, glossiness

// A gradient with some grain per channel: compresses like a painted map.
const std::vector<uint8_t>& pixels(int index)
{
    // Filled on the first call and kept, so the references handed out stay valid. The fixed seed
    // gives the same pixels in every run.
    static std::vector<std::vector<uint8_t>> all;
    if (all.empty()) {
        std::mt19937 random(7);
        for (int c = 0; c < 5; ++c) {
            std::vector<uint8_t> p(std::size_t(kSide) * kSide);
            // The cast wraps modulo 256. For c = 2, x = 100, y = 50 the base is 200 / 16 = 12, so
            // the texel lies in 12 to 19; for c = 4 the far corner reaches 639 before wrapping,
            // which gives repeated ramps.
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    p[std::size_t(y) * kSide + std::size_t(x)] = uint8_t((x + c * y) / 16 + (random() & 7));
            all.push_back(std::move(p));
        }
    }
    return all[std::size_t(index)];
}

// An engine result over a texture the bench keeps.
class KeptResult : public IEngineResult
{
public:
    explicit KeptResult(EngineTexture texture)
        : texture_(texture)
    {
    }
    uint64_t id() const override { return 1; }
    int status() const override { return 3; }
    bool isDirty() const override { return false; }
    uint64_t textureBytes() const override { return 0; }
    void collectDirty(DirtyRegion&) const override { }
    EngineTexture texture() override { return texture_; }
    // Gives out the same handle as texture() and keeps it: the delegate reuses the texture in
    // later iterations, so the taker must not delete it.
    EngineTexture takeTexture() override { return texture_; }

private:
    EngineTexture texture_;
};

// Hands back the five inputs, made once on the GL worker, and notes when it called back.
class ReadyDelegate : public IRenderServiceDelegate
{
public:
    void render(const RenderDescList& descs, TextureRenderCallback callback) override
    {
        // The descriptions and the callback are captured by value, so the task does not lean on
        // the caller's arguments.
        OpenGlManager::runOnWorkerThread([this, descs, callback](OglUtils::OglContextData&) {
            RenderResultList results;
            for (const RenderDesc& desc : descs) {
                // The search stops at 4 without comparing the last entry: 0x4 gives index 2, while
                // 0x40 and any channel not in the list give 4, so the index stays within the
                // array.
                int index = 0;
                while (index < 4 && kChannels[index] != desc.channel)
                    ++index;
                // Zero marks a texture not made yet, as GL never generates that name. The upload
                // happens on first use, before the time stamp, so it stays out of the measurement.
                if (textures[std::size_t(index)] == 0) {
                    glGenTextures(1, &textures[std::size_t(index)]);
                    glBindTexture(GL_TEXTURE_2D, textures[std::size_t(index)]);
                    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                    glTexImage2D(
                        GL_TEXTURE_2D, 0, GL_R8, kSide, kSide, 0, GL_RED, GL_UNSIGNED_BYTE, pixels(index).data());
                    glBindTexture(GL_TEXTURE_2D, 0);
                }
                results.push_back(RenderResultPtr::create(
                    std::make_unique<KeptResult>(EngineTexture { textures[std::size_t(index)], kSide, kSide, GL_R8 })));
            }
            // Taken before the callback, so the work the callback does counts as the job's. Each
            // render call overwrites it.
            calledBack = std::chrono::steady_clock::now();
            callback(descs, results);
        });
    }
    void render(const RenderDescList&, SurfaceRenderCallback) override { }
    OglUtils::OglAutoTexture fillWithPadding(
        const PaintEngine::EnginePaddingOperation&, const PaintEngine::EngineRenderOptions&) override
    {
        return {};
    }
    void setRealtimeCallback(TextureRenderCallback) override { }
    void requestRealtimeRender(const RenderDescList&) override { }

    GLuint textures[5] = {};
    std::chrono::steady_clock::time_point calledBack;
};

struct Project
{
    Project()
    {
        // createObject names its classes by string, so they are registered first.
        PaintData::registerPaintDataClasses();
        document = context.createObject("DataDocument");
        context.setRoot(document);
        material = context.createObject("DataMaterial");
        document.appendObject("materials", material);
        material.setPrimitive("sceneMaterialName", Primitive(std::string("Body")));
        material.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(kSideLog2, kSideLog2)));
        stack = context.createObject("DataMaterialStack");
        material.appendObject("stacks", stack);
        stack.setObject("stack", context.createObject("DataStackLayers"));
        for (int type : kChannels) {
            Object channel = context.createObject("DataChannel");
            stack.appendObject("channels", channel);
            channel.setPrimitive("type", Primitive(PaintData::EnumBase(type)));
            channel.setPrimitive("format", Primitive(PaintData::EnumBase(1))); // L8
        }
    }
    // Declared before the objects, so it is built before them and destroyed after them.
    DataContext context;
    Object document, material, stack;
};

ReadyDelegate* g_delegate = nullptr;
Project* g_project = nullptr;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_MapsExportJobFivePngMaps(benchmark::State& state)
{
    ExportMapsDesc maps;
    for (int i = 0; i < 5; ++i) {
        ExportMapEntry entry;
        entry.map.uid = uint64_t(i + 1);
        entry.map.path = "map" + std::to_string(i);
        entry.map.channels.push_back(
            makeExportChannel(MapID(MapIdType::DocumentChannel, unsigned(kChannels[i])), ChannelSource::Luminance));
        maps.append(entry);
    }
    ExportConfig config;
    config.fileFormat = QStringLiteral("png");
    config.bitDepth = 1;
    config.padding = 0;
    config.resolutionLog2 = QSize(-1, -1);
    for (auto _ : state) {
        // A new job each time over the same folder and map names, so later iterations write to the
        // same paths.
        MapsExportJob job(nullptr, maps, folder().filePath(QStringLiteral("job")), g_project->stack, config);
        std::chrono::steady_clock::time_point ended;
        // The direct connection stamps the time in the emitting thread at the moment of the
        // signal; a queued one would add the wait for an event loop.
        QObject::connect(
            &job, &MapsExportJob::exportEnded, &job, [&ended] { ended = std::chrono::steady_clock::now(); },
            Qt::DirectConnection);
        // The end time is read right after this call, so exportEnded has to be emitted before
        // start() returns.
        job.start();
        if (job.results().status != 1)
            state.SkipWithError("export failed");
        state.SetIterationTime(std::chrono::duration<double>(ended - g_delegate->calledBack).count());
    }
}
// Registered first, hence run first, which leaves the files the encoder benchmark loads.
BENCHMARK(BM_MapsExportJobFivePngMaps)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The five maps the job wrote, decoded once: the encoder alone gets exactly the job's surfaces.
void BM_FreeImageFivePngMaps(benchmark::State& state)
{
    std::vector<FIBITMAP*> bitmaps;
    for (int i = 0; i < 5; ++i) {
        // Has to match the job's folder and entry paths: i = 3 reads job/map3.png.
        const QByteArray written = folder().filePath(QStringLiteral("job/map%1.png").arg(i)).toLocal8Bit();
        FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, written.constData(), PNG_DEFAULT);
        if (!bitmap) {
            state.SkipWithError("run the job benchmark first: its maps are encoded here");
            for (FIBITMAP* b : bitmaps)
                FreeImage_Unload(b);
            return;
        }
        bitmaps.push_back(bitmap);
    }
    const QByteArray base = folder().filePath(QStringLiteral("freeimage_")).toLocal8Bit();
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            const QByteArray path = base + QByteArray::number(i) + ".png";
            if (!FreeImage_Save(FIF_PNG, bitmaps[std::size_t(i)], path.constData(), PNG_DEFAULT))
                state.SkipWithError("save failed");
        }
    }
    for (FIBITMAP* b : bitmaps)
        FreeImage_Unload(b);
}
// Wall-clock time, to be comparable with the job's steady_clock interval.
BENCHMARK(BM_FreeImageFivePngMaps)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    OGLHelpers::setDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    // Held in a variable so that it lives through the benchmarks.
    const std::unique_ptr<AbstractArchive> fileScheme = createFileScheme();
    QGLManager_ manager;
    QThread worker;
    worker.setObjectName(QStringLiteral("Material Sampling Thread"));
    worker.start();
    manager.createThreadContext(&worker, true);
    Project project;
    g_project = &project;
    g_delegate = new ReadyDelegate; // owned by the render service
    RenderService::instance().setDelegate(g_delegate);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The delegate is withdrawn after the last benchmark that reads g_delegate and while the
    // worker still runs. The worker must then have finished before its QThread is destroyed, hence
    // the wait.
    RenderService::instance().setDelegate(nullptr);
    worker.quit();
    worker.wait();
    return 0;
}
