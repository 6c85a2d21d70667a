// Mesh import: a mode-0 import of a ~1M-triangle OBJ made here against a bare Assimp::Importer::ReadFile
// with the stock steps, reopening the scene from its assbin cache (mode 1), and the wireframe extraction.
#include "archive/src/FileSystemArchive.h"
#include "resources/src/MeshBuffers.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

namespace {

using namespace Qvx;

// Counts vertices along one side, so there are 708 x 708 = 501,264 vertices but only 707 quads
// each way: 499,849 quads, or 999,698 triangles once each is split in two.
constexpr int kSide = 708; // 707 x 707 quads: ~1M triangles

// Builds its input on construction: a text OBJ written to a temporary folder that an archive is
// also mounted on. The assbin URL only names a path, and no file exists there until a benchmark
// saves one.
struct SceneFiles
{
    SceneFiles()
    {
        archive = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        archive->mount();
        QFile file(dir.filePath(QStringLiteral("grid.obj")));
        file.open(QIODevice::WriteOnly);
        QByteArray text;
        // The whole text comes to less than 64 MiB, so the appends below never reallocate the
        // buffer.
        text.reserve(64 << 20);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                text += "v " + QByteArray::number(x) + ' ' + QByteArray::number(y) + ' '
                    + QByteArray::number((x * y) % 7) + '\n';
                // One vt goes out for each v, in the same order, so a face can use one number for
                // both. Dividing by kSide keeps the coordinates from 0 up to 707/708, just short
                // of 1.
                text += "vt " + QByteArray::number(double(x) / kSide) + ' ' + QByteArray::number(double(y) / kSide)
                    + '\n';
            }
        }
        for (int y = 0; y + 1 < kSide; ++y) {
            for (int x = 0; x + 1 < kSide; ++x) {
                // OBJ indices start at 1, hence the + 1. The corners go round the quad: at x = 0,
                // y = 0 they are 1, 2, 710 and 709. Swapping c and d would make the outline cross
                // itself.
                const int a = y * kSide + x + 1, b = a + 1, c = a + kSide + 1, d = a + kSide;
                text += "f " + QByteArray::number(a) + '/' + QByteArray::number(a) + ' ' + QByteArray::number(b) + '/'
                    + QByteArray::number(b) + ' ' + QByteArray::number(c) + '/' + QByteArray::number(c) + ' '
                    + QByteArray::number(d) + '/' + QByteArray::number(d) + '\n';
            }
        }
        file.write(text);
    }
    QUrl obj() const { return QUrl::fromLocalFile(dir.filePath(QStringLiteral("grid.obj"))); }
    QUrl assbin() const { return QUrl::fromLocalFile(dir.filePath(QStringLiteral("grid.assbin"))); }

    // Declared before the archive so that it is destroyed after it: the folder is still there
    // while the archive goes away.
    QTemporaryDir dir;
    std::unique_ptr<FileSystemArchive> archive;
};

SceneFiles& files()
{
    static SceneFiles instance;
    return instance;
}

// Benchmarks that open a ResourceScene call this first and drop the result; the call is there to
// have the manager constructed before ownScene runs.
ResourcesManager_& registry()
{
    static ResourcesManager_ instance;
    return instance;
}

void BM_SceneImportMode0(benchmark::State& state)
{
    registry();
    for (auto _ : state) {
        Owner<ResourceScene> scene = ownScene(QStringLiteral("grid"), files().obj());
        // Declared after the owner, so at the end of each iteration the lock is released before
        // the scene's owner goes.
        ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        if (!scene->scene())
            state.SkipWithError("import failed");
        // Only the first pass finds no cache and writes it. The read lock is given up before
        // saveAs, and scene() is not touched afterwards. BM_SceneReopenFromAssbin needs this file,
        // and the folder is new in each process, so both must run in the same one.
        if (!QFile::exists(files().assbin().toLocalFile())) {
            guard.unlock();
            scene->saveAs(
                ResourceUrl(files().assbin(), nullptr), ResourceSaveOptions(ResourceSaveOptions::SkipMetaData, {}));
        }
    }
}
BENCHMARK(BM_SceneImportMode0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BareAssimpReadFile(benchmark::State& state)
{
    const std::string path = files().obj().toLocalFile().toStdString();
    for (auto _ : state) {
        Assimp::Importer importer;
        // Set before ReadFile because the post-processing steps run inside that call; this one
        // makes the sort by primitive type drop points and lines.
        importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
        // The returned scene belongs to the importer, so it is freed with it at the end of each
        // iteration.
        if (!importer.ReadFile(path, 0x5815A | aiProcess_CalcTangentSpace))
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_BareAssimpReadFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SceneReopenFromAssbin(benchmark::State& state)
{
    registry();
    for (auto _ : state) {
        Owner<ResourceScene> scene = ownScene(QStringLiteral("cached"), files().assbin());
        // Set before the lock is taken and the scene asked for, so that the first access already
        // has these options.
        scene->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
        ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        if (!scene->scene())
            state.SkipWithError("run BM_SceneImportMode0 first: it writes the cache");
    }
}
BENCHMARK(BM_SceneReopenFromAssbin)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshEdgeIndices(benchmark::State& state)
{
    registry();
    Owner<ResourceScene> scene = ownScene(QStringLiteral("grid"), files().obj());
    // Held for the whole benchmark, because s and the polygon starts are read from the scene in
    // every iteration. The import itself stays outside the timed loop.
    ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
    const aiScene* s = scene->scene();
    std::vector<uint32_t> edges;
    size_t triangles = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the faces of one pass and not a sum that
        // grows with the iteration count.
        triangles = 0;
        for (unsigned m = 0; m < s->mNumMeshes; ++m) {
            // Mesh m and entry m of polygonStarts belong together. The same edges vector is handed
            // in for every mesh, so its storage can be reused.
            meshEdgeIndices(s->mMeshes[m], scene->polygonStarts()[int(m)], edges);
            triangles += s->mMeshes[m]->mNumFaces;
        }
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_MeshEdgeIndices)->Unit(benchmark::kMillisecond);

} // namespace
