#pragma once

#include "renderer/src/MeshOptStruct.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx {

// The collision trees of a mesh scene: one MeshOptStruct per material, in the order of the materials given.
// The constructor builds every tree concurrently on the global thread pool and returns when all are done;
// afterwards the whole is read-only and may be queried from several threads at once.
class CollisionMesh
{
public:
    explicit CollisionMesh(std::vector<MaterialGeometry> materials);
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
