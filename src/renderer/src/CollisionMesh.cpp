/*
 * Builds one collision structure per material from its meshes, with the tree builds handed to a
 * shared TreeBuilds and awaited together at the end.
 */
#include "renderer/src/CollisionMesh.h"

#include "renderer/src/TreeBuilds.h"
#include "resources/src/MeshBuffers.h"

namespace Qvx {

CollisionMesh::CollisionMesh(const QList<MaterialInfo>& materials)
{
    detail::TreeBuilds builds;
    materials_.reserve(size_t(materials.size()));
    for (const MaterialInfo& material : materials) {
        MeshBuffers meshes;
        for (const aiMesh* mesh : material.meshes)
            meshes.addMesh(mesh);
        materials_.push_back(std::make_unique<MeshOptStruct>(meshes, builds));
        // Counts only: known while the trees are still being built.
        memorySize_ += materials_.back()->memoryEstimate();
    }
    // Before this returns the trees may be incomplete, so no query may run earlier.
    builds.waitForAll();
}

} // namespace Qvx
