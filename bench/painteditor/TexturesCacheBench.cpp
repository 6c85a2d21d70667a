// The document textures cache over 16 RGBA8 2048 x 2048 maps of one texture set, saved into a project file
// and restored from it, each against its floors timed in the same iteration: for the save the read-back of the
// same textures, the LZ4 compression of the same bytes over as many workers as the save uses and the writing of
// the compressed blocks through a bare project archive; for the restore the reading of those blocks, their
// decompression over as many workers as the restore uses and the upload of the decoded maps. The aim is at
// most 1.3 times the largest floor. Needs a display (xvfb-run): the maps are GL textures on llvmpipe.

#include "archive/src/Hdf5Archive.h"
#include "data/src/DataContext.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OpenGlManager.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/DocumentTexturesCache.h"
#include "painteditor/src/TasksRunnerJobs.h"
#include "painteditor/tests/ThreeMaterialsMesh.h"
#include "renderer/src/SceneMeshes.h"
#include "renderer/src/TextureReadback.h"

#include <QApplication>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <lz4.h>
#include <memory>
#include <string>
#include <vector>

using namespace Qvx;

namespace {

constexpr uint64_t kUid = 77;
constexpr int kMaps = 16;
constexpr int kLog2Size = 11;
constexpr uint32_t kSize = 1u << kLog2Size;
// 2048 * 2048 * 4 is 16,777,216 bytes a map, 256 MiB for the sixteen. The size must stay within an
// int, because LZ4 takes its lengths as int and the calls below cast it.
constexpr size_t kMapBytes = size_t(kSize) * kSize * 4;

using Clock = std::chrono::steady_clock;
using DocKey = TexturesGroup::DocumentChannelKey;

// The worst-case compressed size of one map. A block buffer of this size cannot be too small,
// whatever the content.
size_t blockBound()
{
    return size_t(LZ4_compressBound(int(kMapBytes)));
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Painted-looking content: smooth ramps per channel with a little noise, which LZ4 neither skips nor gives up on.
std::vector<uint8_t> paintedMap(int map)
{
    std::vector<uint8_t> bytes(kMapBytes);
    // The seed depends on the map's index alone, so the same index gives the same bytes on every
    // call. BM_Restore relies on this when it rebuilds the painted content for its own blocks.
    uint32_t noise = 0x9E3779B9u * uint32_t(map + 1);
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // A linear congruential step that wraps modulo 2^32. The channels take their noise
            // from the top bits, since the low bits of such a generator repeat after short
            // periods.
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &bytes[(size_t(y) * kSize + x) * 4];
            // The shift leaves 0 to 3, so noise changes just the two low bits of the ramp. For map
            // 1 and x = 15 the ramp is (15 + 97) >> 3 = 14, and the stored value is one of 12 to
            // 15. Green uses the next two bits down, so the two channels do not share their noise.
            p[0] = uint8_t(((x + uint32_t(map) * 97) >> 3) ^ (noise >> 30));
            p[1] = uint8_t(((y * 3 + x) >> 4) ^ ((noise >> 28) & 3));
            // The largest product, 2047 * 2047 = 4,190,209, shifts down to 255, so this ramp fills
            // the byte without wrapping.
            p[2] = uint8_t((x * y) >> 14);
            p[3] = 255;
        }
    return bytes;
}

// One texture set of the three-materials mesh whose main stack holds 16 channels, each shown by a 2048 x 2048
// texture of the painted content; the project's GL context is the calling thread's.
class CacheScene
{
public:
    // Must succeed before paint() or a benchmark runs: they use the group of kUid without checking
    // it, and it is checked here.
    bool start()
    {
        PaintData::registerPaintDataClasses();
        if (!mesh.start({ { "Wood", kUid }, { "Metal", 88 }, { "Bare", 99 } }).isEmpty())
            return false;
        OpenGlManager::runInContext([&] { materials = SceneMeshes::build(mesh.world, mesh.scene.get()); });
        if (!materials || !materials->group(kUid))
            return false;
        document = data.createObject("DataDocument");
        data.setRoot(document);
        Object material = data.createObject("DataMaterial");
        material.setPrimitive("sceneMaterialName", Primitive(std::string("Wood")));
        // The same uid as the mesh's "Wood" material and the textures group, which ties the
        // document's material to the textures that paint() inserts.
        material.setPrimitive("sceneMaterialUID", Primitive(kUid));
        material.setPrimitive("resolutionLog2", Primitive(PaintData::Int2(kLog2Size, kLog2Size)));
        document.appendObject("materials", material);
        Object stack = data.createObject("DataMaterialStack");
        stack.setPrimitive("label", Primitive(std::string()));
        for (int m = 0; m < kMaps; ++m) {
            Object channel = data.createObject("DataChannel");
            // One bit per channel, from 1 for the first to 32768 for the sixteenth. paint() and
            // the read-back in BM_Save build their keys from the same 1 << m, so the three must
            // change together.
            channel.setPrimitive("type", Primitive(PaintData::EnumBase(1 << m)));
            stack.appendObject("channels", channel);
        }
        material.appendObject("stacks", stack);
        return true;
    }
    // Needs a successful start(). The pixels are made and dropped map by map, so host memory holds
    // 16 MiB of them at a time and not the whole 256 MiB.
    void paint()
    {
        OpenGlManager::runInContext([&] {
            for (int m = 0; m < kMaps; ++m) {
                const std::vector<uint8_t> bytes = paintedMap(m);
                materials->group(kUid)->insert(DocKey { QString(), 1 << m },
                    OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(desc(0), bytes.data())));
            }
        });
    }
    // Shared by the painted textures and the upload floor of BM_Restore, so both have the same
    // size and format.
    static OglUtils::OglTextureDesc desc(uint32_t flags) { return { kSize, kSize, flags, GL_RGBA8 }; }
    void stop()
    {
        // The materials were built from the mesh's world and scene, so they go before the mesh
        // stops.
        materials.reset();
        OGLHelpers::releaseTextureCache();
        mesh.stop();
    }

    // Members are destroyed in reverse order: the document goes before its data context, and the
    // materials before the mesh they were built from.
    test::ThreeMaterialsScene mesh;
    std::unique_ptr<SceneMeshes> materials;
    DataContext data;
    Object document;
};

CacheScene& scene()
{
    // Made at the first call, which main issues once its QApplication exists, and destroyed after
    // main has returned. That is why main calls stop() explicitly, while the application is still
    // alive.
    static CacheScene made;
    return made;
}

QString projectPath(const char* name)
{
    return scene().mesh.dir.filePath(QString::fromLatin1(name));
}

// A new, empty project file.
std::unique_ptr<Hdf5Archive> freshArchive(const QString& path)
{
    // BM_Save reuses its two file names in every iteration; without the removal a later one would
    // open a file that already holds the entries of the one before.
    QFile::remove(path);
    auto archive = std::make_unique<Hdf5Archive>(QUrl::fromLocalFile(path), AbstractArchive::ReadWrite);
    // Null if the file cannot be mounted. The move is spelled out because a unique_ptr inside a
    // conditional expression would otherwise be copied, which does not compile.
    return archive->mount() ? std::move(archive) : nullptr;
}

QUrl blockUrl(int map)
{
    return QUrl(QStringLiteral("blocks/%1").arg(map));
}

struct Floors
{
    // Sums in seconds over the iterations. The largest is picked per iteration and then summed:
    // floors of (3, 1, 1) and (1, 4, 1) give sums of 4, 5 and 2, but a largest of 3 + 4 = 7.
    double first = 0, second = 0, third = 0, largest = 0;
    void add(double a, double b, double c)
    {
        first += a;
        second += b;
        third += c;
        largest += std::max({ a, b, c });
    }
};

// Takes totals and writes means per iteration in milliseconds. The name prefixes the counters, so
// "save" gives saveMs and savePerFloor; the latter divides two totals and needs no n.
void report(benchmark::State& state, double measured, const Floors& floors, const char* name,
    const std::array<const char*, 3>& floorNames)
{
    const double n = static_cast<double>(state.iterations());
    state.counters[std::string(name) + "Ms"] = measured * 1000.0 / n;
    state.counters[std::string(floorNames[0]) + "Ms"] = floors.first * 1000.0 / n;
    state.counters[std::string(floorNames[1]) + "Ms"] = floors.second * 1000.0 / n;
    state.counters[std::string(floorNames[2]) + "Ms"] = floors.third * 1000.0 / n;
    state.counters["floorMs"] = floors.largest * 1000.0 / n;
    state.counters[std::string(name) + "PerFloor"] = measured / floors.largest;
}

void BM_Save(benchmark::State& state)
{
    CacheScene& s = scene();
    // Half the ideal thread count but at least two: 16 threads give 8 workers, 3 give 2.
    const int compressors = std::max(2, QThread::idealThreadCount() / 2);
    std::vector<std::vector<uint8_t>> pixels(kMaps);
    // Allocated before the loop, so the compression floor does not pay for it. The buffers keep
    // their full bound; the length really used is in blockSizes.
    std::vector<std::vector<char>> blocks(kMaps, std::vector<char>(blockBound()));
    std::vector<int> blockSizes(kMaps);
    double saveSeconds = 0;
    Floors floors;
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
        for (auto _ : state) {
            {
                std::unique_ptr<Hdf5Archive> archive = freshArchive(projectPath("saved.tlp"));
                if (!archive) {
                    state.SkipWithError("the project file does not open");
                    return;
                }
                const auto start = Clock::now();
                DocumentTexturesCache::save(*archive, *s.materials, s.document, context);
                // Closing the archive belongs to the timed save, so whatever it still writes on
                // closing is counted. The bare archive is closed inside its floor for the same
                // reason.
                archive.reset();
                saveSeconds += secondsSince(start);
            }

            // The three floors feed one another: the pixels read back here are compressed next,
            // and those blocks are then written. Their order cannot change.
            auto start = Clock::now();
            for (int m = 0; m < kMaps; ++m) {
                TexturesGroup::Entry* entry = s.materials->group(kUid)->find(DocKey { QString(), 1 << m });
                readTextureInto(entry->texture(), context, &pixels[size_t(m)]);
            }
            const double readBack = secondsSince(start);

            start = Clock::now();
            {
                TasksRunnerJobs runner(compressors);
                // Each job writes the elements of its own map, so no lock is needed. The index is
                // captured by value because the loop moves on before the job runs.
                for (int m = 0; m < kMaps; ++m)
                    runner.addJob([&, m] {
                        blockSizes[size_t(m)]
                            = LZ4_compress_default(reinterpret_cast<const char*>(pixels[size_t(m)].data()),
                                blocks[size_t(m)].data(), int(kMapBytes), int(blocks[size_t(m)].size()));
                    });
                runner.waitForDone();
            }
            const double compression = secondsSince(start);

            std::unique_ptr<Hdf5Archive> bare = freshArchive(projectPath("bare.tlp"));
            start = Clock::now();
            for (int m = 0; m < kMaps; ++m) {
                QIODevice* device = bare->open(blockUrl(m), QIODevice::WriteOnly);
                device->write(blocks[size_t(m)].data(), blockSizes[size_t(m)]);
                bare->close(device);
            }
            bare.reset();
            floors.add(readBack, compression, secondsSince(start));
        }
    });
    report(state, saveSeconds, floors, "save", { "readBack", "compression", "write" });
}
// No manual time is set, so the benchmark's own time includes the floors; the figures to read are
// the counters.
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Restore(benchmark::State& state)
{
    CacheScene& s = scene();
    const QString saved = projectPath("restored.tlp");
    {
        std::unique_ptr<Hdf5Archive> archive = freshArchive(saved);
        if (!archive) {
            state.SkipWithError("the project file does not open");
            return;
        }
        // The textures must still be in the groups here, as the loop below clears them. The
        // archive closes at the end of this block, before the same file is mounted read-only.
        DocumentTexturesCache::save(*archive, *s.materials, s.document);
        // The floors read the same blocks from entries of their own.
        for (int m = 0; m < kMaps; ++m) {
            const std::vector<uint8_t> bytes = paintedMap(m);
            std::vector<char> block(blockBound());
            const int size = LZ4_compress_default(
                reinterpret_cast<const char*>(bytes.data()), block.data(), int(kMapBytes), int(block.size()));
            QIODevice* device = archive->open(blockUrl(m), QIODevice::WriteOnly);
            device->write(block.data(), size);
            archive->close(device);
        }
    }
    // A quarter of the ideal thread count but at least two: 16 threads give 4 workers, 4 give 2.
    const int decompressors = std::max(2, QThread::idealThreadCount() / 4);
    std::vector<std::vector<char>> blocks(kMaps);
    std::vector<std::vector<uint8_t>> pixels(kMaps, std::vector<uint8_t>(kMapBytes));
    double restoreSeconds = 0;
    Floors floors;
    int restored = 0;
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
        Hdf5Archive archive(QUrl::fromLocalFile(saved), AbstractArchive::ReadOnly);
        if (!archive.mount()) {
            state.SkipWithError("the project file does not open");
            return;
        }
        for (auto _ : state) {
            // Empties the groups outside the timed part, so that the restore has to bring back all
            // sixteen maps; the callback counts them.
            s.materials->clearTextures();
            restored = 0;
            auto start = Clock::now();
            DocumentTexturesCache::restore(
                archive, *s.materials, nullptr, s.document, [&](quint64, const QString&) { ++restored; }, context);
            restoreSeconds += secondsSince(start);
            if (restored != kMaps)
                state.SkipWithError("not every map was restored");

            start = Clock::now();
            for (int m = 0; m < kMaps; ++m) {
                QIODevice* device = archive.open(blockUrl(m), QIODevice::ReadOnly);
                const QByteArray bytes = device->readAll();
                // Sizes the block to exactly the bytes stored, because decompression passes that
                // size as its input length. The copy is part of the reading floor.
                blocks[size_t(m)].assign(bytes.begin(), bytes.end());
                archive.close(device);
            }
            const double reading = secondsSince(start);

            start = Clock::now();
            {
                TasksRunnerJobs runner(decompressors);
                for (int m = 0; m < kMaps; ++m)
                    runner.addJob([&, m] {
                        LZ4_decompress_safe(blocks[size_t(m)].data(), reinterpret_cast<char*>(pixels[size_t(m)].data()),
                            int(blocks[size_t(m)].size()), int(kMapBytes));
                    });
                runner.waitForDone();
            }
            const double decompression = secondsSince(start);

            // Declared outside the timed part and destroyed at the end of the iteration, after the
            // floor has been taken, so freeing the textures is not counted.
            std::vector<OGLHelpers::SharedTexture> uploaded;
            start = Clock::now();
            // Rows are 2048 * 4 = 8192 bytes, a multiple of four, so the data is read the same way
            // under either alignment. Afterwards the value returns to 4, GL's default.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            for (int m = 0; m < kMaps; ++m)
                uploaded.push_back(OGLHelpers::SharedTexture::create(
                    OGLHelpers::SharedTextureHandle::create(CacheScene::desc(0), pixels[size_t(m)].data())));
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            // Uploads may still be queued when the calls return; waiting for them makes the floor
            // cover the work and not just its submission.
            glFinish();
            floors.add(reading, decompression, secondsSince(start));
        }
    });
    // The restored maps stay in the groups; the next benchmark run paints them again.
    report(state, restoreSeconds, floors, "restore", { "read", "decompression", "upload" });
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!scene().start()) {
        std::fprintf(stderr, "no usable OpenGL or mesh scene\n");
        return 1;
    }
    // Both benchmarks start from these textures, so painting comes before any of them runs.
    scene().paint();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    scene().stop();
    return 0;
}
