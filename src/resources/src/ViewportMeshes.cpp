/*
 * Turns the meshes of a loaded scene into GPU buffers grouped by material uid. Wireframe indices
 * are computed in parallel, one task per mesh, and all tasks are awaited before the calling thread
 * creates buffers in mesh order. A scene that is not loaded gives an empty result.
 */
#include "resources/src/ViewportMeshes.h"

#include "resources/src/MeshBuffers.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/importer/ScenePreparation.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <assimp/scene.h>
#include <cfloat>
#include <unordered_map>

namespace Qvx {

std::vector<ViewportMaterialMeshes> buildViewportMeshes(const ResourceScene& resource)
{
    std::vector<ViewportMaterialMeshes> result;
    const aiScene* scene = resource.scene();
    if (!scene)
        return result;
    const QVector<QVector<uint8_t>>& starts = resource.polygonStarts();
    // Sized once before the tasks start, so the pointers handed to them stay valid and each task
    // writes to its own list.
    std::vector<std::vector<uint32_t>> edgeLists(scene->mNumMeshes);
    QList<QFuture<void>> tasks;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        const QVector<uint8_t> flags = int(m) < starts.size() ? starts[int(m)] : QVector<uint8_t>();
        std::vector<uint32_t>* out = &edgeLists[m];
        tasks.append(QtConcurrent::run([mesh, flags, out] { meshEdgeIndices(mesh, flags, *out); }));
    }
    for (QFuture<void>& task : tasks)
        task.waitForFinished();

    std::unordered_map<uint64_t, size_t> entryOfUid;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        ViewportMeshPart part;
        // An inverted box: growing it by min and max with a first point replaces both ends.
        part.bounds = { FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX };
        part.gpuMesh = OGLHelpers::createImportedMesh(mesh, part.bounds);
        const std::vector<uint32_t>& edges = edgeLists[m];
        // The edge mesh borrows the vertex buffer of `gpuMesh`, so it needs one to exist. Moving
        // the part later moves just the owning pointers, and the borrowed address stays valid.
        if (part.gpuMesh && !edges.empty()) {
            part.edges = std::make_unique<OGLHelpers::OglMesh>(&part.gpuMesh->mesh.vertices(), uint32_t(edges.size()));
            part.edges->uploadIndices(edges.data(), GL_STATIC_DRAW);
        }
        const uint64_t uid = mesh->mMaterialIndex < scene->mNumMaterials
            ? ScenePreparation::materialUid(scene->mMaterials[mesh->mMaterialIndex])
            : 0;
        // The map stores positions, not pointers, because `result` may reallocate as it grows.
        // Meshes with uids 7, 9, 7 give entry 7 with meshes 0 and 2, then entry 9 with mesh 1.
        auto found = entryOfUid.find(uid);
        if (found == entryOfUid.end()) {
            found = entryOfUid.emplace(uid, result.size()).first;
            result.push_back(ViewportMaterialMeshes { uid, {} });
        }
        result[found->second].parts.push_back(std::move(part));
    }
    return result;
}

} // namespace Qvx
