#include "renderer/src/CollisionMesh.h"

#include "renderer/src/TreeBuilds.h"

namespace Qvx {

CollisionMesh::CollisionMesh(std::vector<MaterialGeometry> materials)
{
    detail::TreeBuilds builds;
    materials_.reserve(materials.size());
    for (MaterialGeometry& geometry : materials) {
        materials_.push_back(std::make_unique<MeshOptStruct>(std::move(geometry), builds));
        memorySize_ += materials_.back()->memoryEstimate();
    }
    builds.waitForAll();
}

} // namespace Qvx
