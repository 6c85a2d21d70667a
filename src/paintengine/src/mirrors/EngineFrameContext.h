#pragma once

// What one back-end frame shares: the scene's material table, the back end's render services, the frame
// number, the progress counter of procedural renders, the painted 3-D box, and one EngineTextureSetContext per
// texture set that renders in the frame. It also keeps the texture sets' mesh caches inside the
// "VRAM Mesh buffers" budget, releasing caches of texture sets this frame does not render, smallest first.
//
// Built by the back end on the stack for one frame; engine thread only, nothing is locked.

#include "paintengine/src/core/EngineConfiguration.h"
#include "resources/src/ResourceScene.h"

#include <QList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

struct aiScene;

namespace Qvx {
class CollisionMesh;
class ResourceContext;
} // namespace Qvx

namespace Qvx::PaintEngine {

class EngineDeferredDeletionQueue;
class EngineDocument;
class EngineMaterial;
class EngineMeshCacheBase;
class EngineParticleScene;
class EngineSourceRenderCache;
class EngineStampPagePools;
class EngineSurfacePool;
class EngineTextureSetContext;

class EngineFrameContext
{
public:
    // The head of the frame request: the imported mesh scene, the collision data of its materials (in the order
    // of the material table, sorted by uid), the particle scene, the frame's budget override and the scene's
    // polygon starts (one list per scene mesh; null: every face is its own polygon).
    struct RequestHead
    {
        const aiScene* scene = nullptr;
        const CollisionMesh* collisionMeshes = nullptr;
        const EngineParticleScene* particleScene = nullptr;
        const EngineBudgets* budgetOverride = nullptr;
        const QVector<QVector<uint8_t>>* polygonStarts = nullptr;
    };
    // The back end's render services, not owned.
    struct BackEndReferences
    {
        EngineSurfacePool* surfacePool = nullptr;
        EngineSourceRenderCache* sourceRenderCache = nullptr;
        EngineStampPagePools* stampPagePools = nullptr;
        const EngineBudgets* budgets = nullptr;
        EngineDeferredDeletionQueue* deferredDeletions = nullptr;
        // Where the document's resource URLs are resolved (bitmaps decoded at render time).
        ResourceContext* resources = nullptr;
        // Builds a texture set's mesh cache from its context's meshes (the mesh cache's own factory).
        std::function<std::unique_ptr<EngineMeshCacheBase>(const EngineTextureSetContext&)> buildMeshCache;
        // The bytes such a cache will take, asked before it is built so that the budget can make room first.
        std::function<uint64_t(const EngineTextureSetContext&)> estimateMeshCacheBytes;
    };

    static constexpr int kMeshBudget = 3; // "VRAM Mesh buffers"
    static constexpr float kEmptyMinimum = 3.4028234663852886e38f;

    EngineFrameContext(
        const RequestHead& request, const BackEndReferences& backEnd, EngineDocument* document, uint64_t frameNumber);
    // Every texture-set context in key order, then the material table.
    ~EngineFrameContext();
    EngineFrameContext(const EngineFrameContext&) = delete;
    EngineFrameContext& operator=(const EngineFrameContext&) = delete;

    // The context of the texture set for this frame, made on first request (keyed by the mirror's tree key).
    EngineTextureSetContext& textureSetContext(EngineMaterial& textureSet);
    const EngineTextureSetContext* findTextureSetContext(uint64_t key) const;
    std::size_t textureSetContextCount() const { return textureSetContexts_.size(); }

    // Brings the mesh caches with `extraBytes` more under the mesh budget: when over, releases caches of texture
    // sets without a context in this frame, smallest first, then empties the deferred-deletion queue.
    void fitMeshBudget(uint64_t extraBytes);
    // Painted bounds are merged only while at most one texture set renders.
    bool tracksBounds() const { return boundsTracked && textureSetContexts_.size() < 2; }
    // Unites a box (minimum x, y, z, maximum x, y, z) into `bounds` while bounds are tracked.
    void mergeBounds(const std::array<float, 6>& box);

    const RequestHead& requestHead() const { return requestHead_; }
    const BackEndReferences& backEnd() const { return backEnd_; }
    EngineDocument* document() const { return document_; }
    // One record per scene material, sorted by uid.
    const QList<MaterialInfo>& sceneMaterials() const { return sceneMaterials_; }

    // Fields renderers use directly.
    uint64_t frameNumber = 0;
    int32_t progressCounter = 0;
    bool boundsTracked = true;
    std::array<float, 6> bounds { kEmptyMinimum, kEmptyMinimum, kEmptyMinimum, -kEmptyMinimum, -kEmptyMinimum,
        -kEmptyMinimum };

private:
    RequestHead requestHead_;
    QList<MaterialInfo> sceneMaterials_;
    BackEndReferences backEnd_;
    EngineDocument* document_;
    std::map<uint64_t, std::unique_ptr<EngineTextureSetContext>> textureSetContexts_;
};

} // namespace Qvx::PaintEngine
