/*
 * Mirrors one material: it owns the mirrors of its stacks and normal map bitmap, and lazily keeps
 * a converted normal map image, a mesh cache and a particle context. Document changes drop the
 * cached data they affect and are passed down to the stacks or announced through the subtree. The
 * image is rebuilt on the next request, as is the mesh cache after a change of scene material. The
 * back end's objects go back through their own channels: the mesh cache to a deletion queue, the
 * particle context to its pool.
 */
#include "paintengine/src/mirrors/EngineMaterial.h"

#include "image/src/PixelConversion.h"
#include "paintdata/src/DataDocument.h"
#include "paintengine/src/core/EngineDeferredDeletionQueue.h"
#include "paintengine/src/core/EngineSubtree.h"
#include "paintengine/src/mirrors/EngineBitmapImageSource.h"
#include "paintengine/src/mirrors/EngineDocument.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMaterialStack.h"
#include "paintengine/src/mirrors/EngineMeshCacheBase.h"
#include "paintengine/src/mirrors/EngineTextureSetContext.h"
#include "paintengine/src/strokes/EngineParticleContextPool.h"

namespace Qvx::PaintEngine {

namespace {

const EngineMaterial::Members kMembers;

// Fills a small image with an almost straight-up normal: 127 decodes to 127 / 255 * 2 - 1, about
// -0.004, and 255 to 1. If the allocation fails, the image stays without data.
void flatNormalMap(Image::Surface& image)
{
    image = Image::Surface::allocate(Image::SurfaceDescriptor(32, 32, Image::RGBA8));
    if (!image.hasData())
        return;
    for (int32_t y = 0; y < 32; ++y) {
        uint8_t* p = image.row(y);
        for (int32_t x = 0; x < 32; ++x, p += 4) {
            p[0] = 127;
            p[1] = 127;
            p[2] = 255;
            p[3] = 255;
        }
    }
}

} // namespace

EngineMaterial::Members::Members()
    : MembersBase(PaintData::DataMaterial::staticDescriptor(), nullptr)
{
    entry(SceneMaterialUID).onChange = [](EngineMaterial& m, const MemberNotification&) { m.sceneMaterialChanged(); };
    entry(NormalMapBitmap).setter = [](EngineMaterial& m, EngineObjectContext& c) { m.syncNormalMapMirror(c); };
    entry(NormalMapBitmap).onChange = [](EngineMaterial& m, const MemberNotification& n) { m.normalMapChanged(n); };
    entry(ResolutionLog2).onChange = [](EngineMaterial& m, const MemberNotification&) { m.textureSetChanged(); };
    // The setter syncs the list of stack mirrors; the change callback below then pushes the dirty
    // state.
    entry(Stacks).setter = [](EngineMaterial& m, EngineObjectContext& c) { m.syncStacks(c); };
    entry(Stacks).onChange = &EngineObjectBase::CommitPushDirty;
    entry(AdditionalMaps).onChange
        = [](EngineMaterial& m, const MemberNotification& n) { m.notifyTextureSet(*n.context, AdditionalMapsChanged); };
    entry(AdditionalNormalMapBlending).onChange
        = [](EngineMaterial& m, const MemberNotification& n) { m.notifyTextureSet(*n.context, NormalMapChanged); };
    entry(PaddingMode).onChange = [](EngineMaterial& m, const MemberNotification&) { m.textureSetChanged(); };
}

const EngineMaterial::Members& EngineMaterial::Members::instance()
{
    return kMembers;
}

EngineMaterial::EngineMaterial(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineObjectBase(owner, copy)
    , document_(nearestOwner<EngineDocument>(owner))
{
}

EngineMaterial::~EngineMaterial()
{
    // The context is borrowed, so it is returned rather than deleted; the pool must outlive this
    // material.
    if (particleContextSlot_.pool)
        particleContextSlot_.pool->giveBack(particleContextSlot_.context);
    normalMapImage_.reset();
    releaseMeshCache();
    stackMirrors_.clear();
    normalMapMirror_.reset();
}

void EngineMaterial::onUnhandledChange(const EngineChangeSet*) { }

void EngineMaterial::pushChange(const MemberChange& change)
{
    // Reacts just to changes coming from the normal map bitmap, matched by tree key; others stop
    // here. The stacks lie beside the bitmap, not above it, so the change has to be turned round
    // and sent down to them.
    if (!normalMapMirror_ || !change.object || change.object->treeKey() != normalMapMirror_->treeKey())
        return;
    normalMapImage_.reset();
    const MemberChange down(change, this);
    for (const auto& stack : stackMirrors_)
        stack->pushDown(down);
}

const EngineObjectBase::Members* EngineMaterial::members() const
{
    return &Members::instance();
}

const PaintData::DataMaterial& EngineMaterial::settings() const
{
    return copy();
}

PaintData::DataMaterial& EngineMaterial::copy() const
{
    return *static_cast<PaintData::DataMaterial*>(snapshot());
}

QSize EngineMaterial::textureSetSize() const
{
    // A shift outside 0..30 would be undefined; the document never holds one, a damaged file might.
    const PaintData::Int2& log2 = copy().resolutionLog2;
    // Each axis is clamped on its own: (11, 10) gives 2048 x 1024, -3 gives 1, and 40 gives 2^30.
    return QSize(1 << qBound(0, log2.x(), 30), 1 << qBound(0, log2.y(), 30));
}

void EngineMaterial::textureSetChanged()
{
    const MemberChange change(0, -1, this);
    for (const auto& stack : stackMirrors_)
        stack->pushDown(change);
    // The cached image was made at the former texture set size, so it must be built again.
    normalMapImage_.reset();
}

void EngineMaterial::normalMapChanged(const MemberNotification& notification)
{
    // Dropped before the notification, so an object that asks for the image in response gets a new
    // one.
    normalMapImage_.reset();
    notifyTextureSet(*notification.context, NormalMapChanged);
}

void EngineMaterial::notifyTextureSet(EngineObjectContext& context, uint32_t flag)
{
    visitSubtree(*this, [&](EngineObjectBase& object) { object.onChannelsChanged(context, flag); });
}

// The context is ignored: the image depends on the material and its document alone.
const Image::Surface& EngineMaterial::normalMapImage(const EngineTextureSetContext&)
{
    return normalMapImage();
}

// Returns the cached image or builds it from the bitmap, with the flat map as fallback. The
// fallback is cached too, so a bitmap that becomes available later shows up only after a change
// callback has dropped the image. The reference is valid until the next reset.
const Image::Surface& EngineMaterial::normalMapImage()
{
    if (normalMapImage_.hasData())
        return normalMapImage_;
    const auto* source = dynamic_cast<const EngineBitmapImageSource*>(normalMapMirror_.get());
    if (source && source->hasLoadedBitmap()) {
        const QSize size = textureSetSize();
        Image::Surface fetched;
        if (source->readImage(size, fetched) && fetched.hasData()) {
            Image::SurfaceDescriptor descriptor(size.width(), size.height(), Image::RGBA8);
            // A negative pitch, -4096 bytes for a width of 1024. The 64-bit cast matters at the
            // largest width, where 4 * 2^30 does not fit in an int.
            descriptor.pitch = -4 * int64_t(size.width());
            Image::Surface converted = Image::Surface::allocate(descriptor);
            // The result is stored only if size, allocation and conversion all succeed; otherwise
            // the image stays empty and the flat map takes over.
            if (fetched.size() == size && converted.hasData() && Image::convertPixels(fetched, converted))
                normalMapImage_ = std::move(converted);
        }
        if (normalMapImage_.hasData() && document_
            && document_->copy().normalMapSyscoord == PaintData::DataNormalMapSyscoord_LeftHanded) {
            for (int32_t y = 0; y < normalMapImage_.height(); ++y) {
                // Starts at the green byte and steps by whole pixels. Inverting green switches the
                // handedness: 200 becomes 55. The flat fallback is filled in later and is not
                // inverted.
                uint8_t* p = normalMapImage_.row(y) + 1;
                for (int32_t x = 0; x < normalMapImage_.width(); ++x, p += 4)
                    *p = uint8_t(255 - *p);
            }
        }
    }
    if (!normalMapImage_.hasData())
        flatNormalMap(normalMapImage_);
    return normalMapImage_;
}

EngineMeshCacheBase* EngineMaterial::meshCache(const EngineTextureSetContext& context)
{
    if (!meshCacheSlot_.cache) {
        const EngineFrameContext::BackEndReferences& backEnd = context.frame().backEnd();
        // Without a builder the result is null, and a later call tries again.
        if (backEnd.buildMeshCache)
            setMeshCache(backEnd.buildMeshCache(context), backEnd.deferredDeletions);
    }
    return meshCacheSlot_.cache.get();
}

void EngineMaterial::setMeshCache(std::unique_ptr<EngineMeshCacheBase> cache, EngineDeferredDeletionQueue* queue)
{
    // The former cache must leave through the queue it came with, before the slot takes the new
    // pair.
    releaseMeshCache();
    meshCacheSlot_.cache = std::move(cache);
    meshCacheSlot_.queue = queue;
}

void EngineMaterial::releaseMeshCache()
{
    if (!meshCacheSlot_.cache)
        return;
    // The queue takes over the cache so that its deletion can wait, instead of happening in the
    // middle of a change.
    if (meshCacheSlot_.queue)
        meshCacheSlot_.queue->defer(std::move(meshCacheSlot_.cache));
    meshCacheSlot_.cache.reset(); // without a queue there is nowhere to wait: deleted now
}

EngineParticleContext* EngineMaterial::particleContext(EngineParticleContextPool& pool)
{
    // The first successful call fixes the pool; later calls return the same context and ignore
    // their argument. The pool is remembered for the destructor.
    if (!particleContextSlot_.context) {
        particleContextSlot_.pool = &pool;
        particleContextSlot_.context = pool.take();
    }
    return particleContextSlot_.context;
}

void EngineMaterial::syncNormalMapMirror(EngineObjectContext& context)
{
    syncChildObject(normalMapMirror_, copy().normalMapBitmap, context, this);
}

void EngineMaterial::syncStacks(EngineObjectContext& context)
{
    syncChildList(stackMirrors_, copy().stacks, this, context);
}

void EngineMaterial::sceneMaterialChanged()
{
    // Released before the stacks hear of the change, so a request made in response builds a new
    // mesh cache rather than getting the former one.
    releaseMeshCache();
    textureSetChanged();
}

} // namespace Qvx::PaintEngine
