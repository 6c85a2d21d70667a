#pragma once

#include "renderer/src/MeshOptStruct.h"
#include "resources/src/ResourceScene.h"

#include <QList>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx {

// The collision trees of a mesh scene: one MeshOptStruct per material, in the order of the materials given
// (entry i of `materials` belongs to entry i of the scene's materialInfos). The constructor copies what it
// needs from the meshes, builds every tree concurrently on the global thread pool and returns when all are
// done; afterwards the whole is read-only and may be queried from several threads at once.
class CollisionMesh
{
public:
    // The caller holds the scene's read lock while this runs (the meshes are read here only).
    explicit CollisionMesh(const QList<MaterialInfo>& materials);
    CollisionMesh(const CollisionMesh&) = delete;
    CollisionMesh& operator=(const CollisionMesh&) = delete;

    const std::vector<std::unique_ptr<MeshOptStruct>>& materials() const { return materials_; }
    // The sum of the materials' memory estimates.
    std::uint64_t memorySize() const { return memorySize_; }

private:
    std::vector<std::unique_ptr<MeshOptStruct>> materials_;
    std::uint64_t memorySize_ = 0;
};

} // namespace Qvx
