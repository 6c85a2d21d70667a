#pragma once

// The mirror of one texture set. It keeps its material stacks and the mirror of its normal-map bitmap in line
// with the document, is the texture-set settings record the renderers read, and turns texture-set-wide changes
// into the right invalidation below it: a full redo, a notice to the objects that use the normal map or the
// additional maps, or nothing. It owns the texture set's caches that outlive frames: the mesh cache, the
// normal-map image and a particle-simulation context.
//
// Engine thread only; nothing here locks. The mesh cache is never deleted in place: it goes to the back end's
// deferred-deletion queue.

#include "image/src/Surface.h"
#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/mirrors/EngineChildSync.h"

#include <QSize>
#include <cstdint>
#include <memory>

namespace Qvx::PaintData {
class DataMaterial;
}

namespace Qvx::PaintEngine {

class EngineDeferredDeletionQueue;
class EngineDocument;
class EngineMaterialStack;
class EngineMeshCacheBase;
class EngineParticleContext;
class EngineParticleContextPool;
class EngineTextureSetContext;

class EngineMaterial : public EngineObjectBase
{
public:
    enum MemberIndices : uint32_t
    {
        SceneMaterialUID = 0,
        SceneMaterialName = 1,
        NormalMapBitmap = 2,
        ResolutionLog2 = 3,
        Stacks = 4,
        AdditionalMaps = 5,
        AdditionalNormalMapBlending = 6,
        AdditionalAmbientOcclusionMapBlending = 7,
        ShaderId = 8,
        Description = 9,
        PaddingMode = 10,
        UseUVTiles = 11,
        UVTiles = 12,
    };
    // Texture-set notice flags (onChannelsChanged bits).
    enum TextureSetFlags : uint32_t
    {
        ChannelsChanged = 1,
        AdditionalMapsChanged = 2,
        NormalMapChanged = 4,
    };
    class Members;

    // The mesh cache and the queue it goes to when released.
    struct MeshCacheSlot
    {
        std::unique_ptr<EngineMeshCacheBase> cache;
        EngineDeferredDeletionQueue* queue = nullptr;
    };
    struct ParticleContextSlot
    {
        EngineParticleContextPool* pool = nullptr;
        EngineParticleContext* context = nullptr;
    };

    EngineMaterial(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // Particle context back to its pool, normal-map image freed, mesh cache to the deferred-deletion queue,
    // material stacks in list order, the normal-map mirror, then the base.
    ~EngineMaterial() override;

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    // Only what the normal-map mirror pushes is taken, and it goes down into the stacks, never up.
    void pushChange(const MemberChange& change) override;
    const EngineObjectBase::Members* members() const override;

    // The texture-set settings record: the engine's copy of the texture set.
    const PaintData::DataMaterial& settings() const;
    EngineDocument* document() const { return document_; }
    const EngineChildList<EngineMaterialStack>& stackMirrors() const { return stackMirrors_; }
    EngineObjectBase* normalMapMirror() const { return normalMapMirror_.get(); }
    // 2^resolutionLog2.
    QSize textureSetSize() const;

    // {keep 0, every channel} into every material stack, then the normal-map image is dropped.
    void textureSetChanged();
    // Drops the normal-map image and sends NormalMapChanged down the subtree.
    void normalMapChanged(const MemberNotification& notification);
    // onChannelsChanged with `flag` on this mirror and every object below it, each before its children.
    void notifyTextureSet(EngineObjectContext& context, uint32_t flag);

    // The normal map at texture-set size in four 8-bit channels, bottom-up rows (pitch -4 x width); built on
    // first request. Without a readable normal map: a flat 32 x 32 (127, 127, 255, 255). A left-handed
    // document gets its green channel inverted.
    const Image::Surface& normalMapImage();
    const Image::Surface& normalMapImage(const EngineTextureSetContext& context);
    bool hasNormalMapImage() const { return normalMapImage_.hasData(); }

    const MeshCacheSlot& meshCacheSlot() const { return meshCacheSlot_; }
    EngineMeshCacheBase* meshCache() const { return meshCacheSlot_.cache.get(); }
    // The mesh cache, built on first use by the back end's builder from the context's meshes; the back end's
    // deferred-deletion queue is remembered with it. Null when the back end has no builder.
    EngineMeshCacheBase* meshCache(const EngineTextureSetContext& context);
    // Gives the texture set its mesh cache, which goes to `queue` when released.
    void setMeshCache(std::unique_ptr<EngineMeshCacheBase> cache, EngineDeferredDeletionQueue* queue);
    void releaseMeshCache();
    // The mesh cache's own name for the release.
    void dropMeshCache() { releaseMeshCache(); }

    // The particle-simulation context of this texture set, taken from `pool` on first use.
    EngineParticleContext* particleContext(EngineParticleContextPool& pool);
    const ParticleContextSlot& particleContextSlot() const { return particleContextSlot_; }

    // Member callbacks.
    void syncNormalMapMirror(EngineObjectContext& context);
    void syncStacks(EngineObjectContext& context);
    void sceneMaterialChanged();

private:
    PaintData::DataMaterial& copy() const;

    EngineChildSlot<EngineObjectBase> normalMapMirror_;
    EngineChildList<EngineMaterialStack> stackMirrors_;
    MeshCacheSlot meshCacheSlot_;
    Image::Surface normalMapImage_;
    ParticleContextSlot particleContextSlot_;
    EngineDocument* document_ = nullptr;
};

class EngineMaterial::Members : public EngineObjectBase::MembersBase<EngineMaterial, 13>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
