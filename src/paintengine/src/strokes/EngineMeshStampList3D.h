#pragma once

// The mesh-space consumers' stamp list (EngineMeshStampList) on a real mesh: each stamp's box from its
// matrix and the mesh's texel margin, the small-stamp test against the mesh volume, and every added stamp
// queued with the triangles the collision trees find under its box, streamed into the mesh cache's element
// ring and marked in the consumer's block mask. Made for one texture set's mesh cache; it stops belonging to
// the mesh when the texture set's cache is dropped or rebuilt.
//
// Engine thread only, with the engine's context current; one list per consumer cache of a frame.

#include "paintengine/src/strokes/EngineStampDrawers.h"
#include "paintengine/src/strokes/EngineStampsTriangleQueue.h"

#include <memory>

namespace Qvx::PaintEngine {

class EngineMaterial;
class EngineMeshCache;
class EngineTextureSetContext;

// A stamp's world box, grown by `margin`, as the mesh consumer's stamp lists report it.
EngineStampBox3D stampBox3D(EngineStampPage3D* page, uint64_t index, float margin);

class EngineMeshStampList3D : public EngineMeshStampList
{
public:
    // The list of the context's texture set, over its mesh cache (made when missing); null without a cache.
    static std::unique_ptr<EngineMeshStampList3D> create(EngineTextureSetContext& context);
    ~EngineMeshStampList3D() override;

    bool belongsToMesh() const override;
    EngineStampBox3D stampBox(EngineStampPage3D* page, uint64_t index) const override;
    bool acceptsQuery(const EngineStampBox3D& box) const override;
    void add(EngineRoiStampAddContext& context, const EngineStampBox3D& box) override;
    EngineMeshStampNode addNode(EngineRoiStampAddContext& context, const EngineStampBox3D& box) override;
    float defaultScale() const override;
    const EngineStampsTriangleEntry* firstNode() const override { return queue_->first(); }
    uint64_t nodeCount() const override { return queue_->size(); }
    int64_t firstPageSerial() const override;
    void clear() override { queue_->clear(); }

    // The stamps in order with their stream ranges, for the drawer.
    const EngineStampsTriangleQueue& queue() const { return *queue_; }
    // The world size of one texel, the stamp boxes' margin.
    float margin() const { return margin_; }

private:
    EngineMeshStampList3D(EngineTextureSetContext& context, EngineMeshCache& cache);
    // Queues the stamp; returns the texel scale of its triangles when `scale` is asked (0 otherwise).
    float queueStamp(EngineRoiStampAddContext& context, const EngineStampBox3D& box, bool scale);

    EngineMaterial* material_;
    const EngineMeshCache* cache_;
    uint64_t cacheSerial_;
    float margin_;
    float volume_;
    // Stands in for the consumer's binder until the first stamp engages it.
    std::unique_ptr<EngineStampsElementStream> idleBinding_;
    std::unique_ptr<EngineStampsTriangleQueue> queue_;
};

} // namespace Qvx::PaintEngine
