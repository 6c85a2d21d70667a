#pragma once

// The stamp list of the mesh-space consumer's cache over the mesh's triangle queue: the box of a stamp from its
// matrix, the small-stamp test against the mesh's reference volume, and each accepted stamp queued with the
// triangles under its box (streamed into the mesh's element ring, their blocks marked). It owns the queue and
// the binding of the element ring that the queue streams through, so it may outlive the consumer that made it
// in the flatten cache.
//
// Engine thread only, with the engine's context current.

#include "paintengine/src/EngineStampDrawers.h"
#include "paintengine/src/EngineStampTriangles.h"
#include "paintengine/src/EngineStampsTriangleQueue.h"

#include <functional>

namespace Qvx {
class MeshBoxQuery;
}

namespace Qvx::PaintEngine {

class EngineMeshStampGeometry;

class EngineMeshStampQueueList : public EngineMeshStampList
{
public:
    // `current` names the mesh geometry the stamps context draws on now (the list belongs to that mesh while
    // it is `geometry`); `meshVolume` is the reference volume of the small-stamp test and `margin` the world
    // widening of each stamp's box.
    EngineMeshStampQueueList(MeshBoxQuery* tree, EngineMeshStampGeometry& geometry, float meshVolume, float margin,
        std::function<const EngineMeshStampGeometry*()> current);
    ~EngineMeshStampQueueList() override;

    bool belongsToMesh() const override;
    EngineStampBox3D stampBox(EngineStampPage3D* page, uint64_t index) const override;
    bool acceptsQuery(const EngineStampBox3D& box) const override;
    void add(EngineRoiStampAddContext& context, const EngineStampBox3D& box) override;
    uint64_t nodeCount() const override { return queue_.size(); }
    int64_t firstPageSerial() const override;
    void clear() override { queue_.clear(); }

    EngineStampsTriangleQueue& queue() { return queue_; }
    EngineStampsElementStream& binding() { return binding_; }
    EngineMeshStampGeometry& geometry() const { return *geometry_; }

private:
    EngineMeshStampGeometry* geometry_;
    EngineStampsElementStream binding_;
    EngineStampsTriangleQueue queue_;
    float meshVolume_;
    float margin_;
    std::function<const EngineMeshStampGeometry*()> current_;
};

} // namespace Qvx::PaintEngine
