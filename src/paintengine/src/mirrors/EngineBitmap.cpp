/*
 * Works out which URL a bitmap reference loads from and serves that image either as a cache entry
 * for rendering or as a plain surface copied from the resource. Registration and URL changes both
 * go through resolveUrl, which sets the resolved URL, the resource context and the availability
 * flag. fillBitmapDesc and readImage work from that stored state, so they depend on a resolve
 * having run first. bitmapSurface is static and sees only the description and load context it is
 * handed.
 */
#include "paintengine/src/mirrors/EngineBitmap.h"

#include "image/src/Surface.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineResourceOwner.h"
#include "paintengine/src/core/EngineSubtree.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"

namespace Qvx::PaintEngine {

namespace {
const EngineBitmap::Members kMembers;
} // namespace

EngineBitmap::Members::Members()
    : MembersBase(PaintData::DataBitmap::staticDescriptor(), nullptr)
{
    entry(UrlToBitmapRes).onChange = [](EngineBitmap& b, const MemberNotification& n) { b.reloadBitmap(*n.context); };
    // Colour space and alpha type play no part in finding the resource, so nothing is resolved
    // again; fillBitmapDesc reads both from the snapshot each time.
    entry(ColorSpace).onChange = &EngineObjectBase::CommitPushDirty;
    entry(AlphaType).onChange = &EngineObjectBase::CommitPushDirty;
}

const EngineBitmap::Members& EngineBitmap::Members::instance()
{
    return kMembers;
}

// An empty `url` would match a map whose own URL is empty, so resolveUrl tests for that before
// calling.
EngineTextureSetMap classifyTextureSetMap(const PaintData::DataMaterial& textureSet, const std::string& url)
{
    if (const PaintData::DataBitmap* normal = textureSet.normalMapBitmap.get()) {
        if (normal->urlToBitmapRes == url)
            return { EngineTextureSetMap::NormalMap, 0 };
    }
    // The usage is returned rather than the list position, because another texture set may hold
    // its maps in a different order.
    for (const PaintData::DataAdditionalMap& map : textureSet.additionalMaps) {
        if (map.urlToBitmapRes == url)
            return { EngineTextureSetMap::AdditionalMap, int32_t(map.usage) };
    }
    return {};
}

std::string textureSetMapUrl(const PaintData::DataMaterial& textureSet, const EngineTextureSetMap& map)
{
    if (map.kind == EngineTextureSetMap::NormalMap) {
        const PaintData::DataBitmap* normal = textureSet.normalMapBitmap.get();
        return normal ? normal->urlToBitmapRes : std::string();
    }
    if (map.kind == EngineTextureSetMap::AdditionalMap) {
        for (const PaintData::DataAdditionalMap& entry : textureSet.additionalMaps) {
            // The first entry of the usage decides even when its URL is empty; later entries of
            // the same usage are not tried.
            if (int32_t(entry.usage) == map.usage)
                return entry.urlToBitmapRes;
        }
    }
    return {};
}

EngineMaterial* textureSetAbove(EngineObjectBase* start)
{
    // Goes by way of the compositing object, so a start with none at or above it gives null even
    // if it sits under a texture set.
    EngineCompositingBase* compositing = nearestOwner<EngineCompositingBase>(start);
    return compositing ? nearestOwner<EngineMaterial>(compositing) : nullptr;
}

EngineBitmap::EngineBitmap(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineObjectBase(owner, copy)
{
}

void EngineBitmap::onUnhandledChange(const EngineChangeSet*) { }

void EngineBitmap::onChannelsChanged(EngineObjectContext& context, uint32_t bits)
{
    if (!(bits & (EngineMaterial::AdditionalMapsChanged | EngineMaterial::NormalMapChanged)))
        return;
    // With key 0 the document's URL is used unchanged, so a map change cannot alter it; the
    // instances below are still told.
    if (key() != 0)
        reloadBitmap(context);
    // The copies of this bitmap under other texture sets resolve against this one's texture set too.
    // (The instance list is only handed out const; its members are live mirrors of this engine.)
    for (const EngineObjectBase& instance : instances())
        const_cast<EngineObjectBase&>(instance).onChannelsChanged(context, bits);
}

void EngineBitmap::registerInto(EngineObjectContext& context)
{
    EngineObjectBase::registerInto(context);
    resolveUrl(context);
}

const EngineObjectBase::Members* EngineBitmap::members() const
{
    return &Members::instance();
}

const PaintData::DataBitmap& EngineBitmap::copy() const
{
    return *static_cast<const PaintData::DataBitmap*>(snapshot());
}

void EngineBitmap::resolveUrl(EngineObjectContext& context)
{
    resolvedUrl_ = copy().urlToBitmapRes;
    if (!resolvedUrl_.empty() && key() != 0 && context.registry) {
        // The direct owner (the source or filter) is not a compositing object's place; start above it.
        EngineMaterial* here = owner() ? textureSetAbove(owner()->owner()) : nullptr;
        // Looked up by uid alone, without the key, to reach the mirror whose texture set the URL
        // was chosen in.
        EngineObjectBase* original = context.registry->find(uid());
        EngineMaterial* origin
            = original && original != this && original->owner() ? textureSetAbove(original->owner()) : nullptr;
        if (here && origin && here != origin) {
            // Say the URL is the origin's additional map of usage 2: it becomes the URL of usage 2
            // in `here`, or empty if there is none, and then `available_` turns false. A URL that
            // is no map of the origin stays as it is.
            const EngineTextureSetMap map = classifyTextureSetMap(origin->settings(), resolvedUrl_);
            if (map.kind != EngineTextureSetMap::None)
                resolvedUrl_ = textureSetMapUrl(here->settings(), map);
        }
    }
    // Kept because readImage gets no context of its own to look the resource up with.
    resources_ = context.resources;
    available_ = resourceForUrl(resolvedUrl_, resources_) != nullptr;
}

void EngineBitmap::reloadBitmap(EngineObjectContext& context)
{
    // Pushed before the resolve and without comparing URLs, so the owner is told even when the
    // result stays the same; during the push resolvedUrl() and available() still give the old
    // values.
    pushChange(MemberChange(0, -1, this));
    resolveUrl(context);
}

void EngineBitmap::fillBitmapDesc(EngineBitmapDesc& desc) const
{
    // The resolved URL goes in, not the document's, so a retargeted copy asks for its own texture
    // set's map.
    desc.url = resolvedUrl_;
    desc.format.sourceColorSpace = int32_t(copy().colorSpace);
    desc.format.sourceAlphaType = int32_t(copy().alphaType);
}

EngineBitmapEntryHandle EngineBitmap::bitmapSurface(
    const EngineBitmapDesc& desc, const EngineBitmapLoadContext& context, const EngineSourceRenderCache::Notify& notify)
{
    if (!context.cache)
        return {};
    EngineSourceRenderCache::Entry* found = context.cache->lookup(desc);
    // `notify` hears of a miss too, as a null entry. The lookup that decode repeats is not
    // reported, so one request gives one notice.
    EngineSourceRenderCache::notifyLookup(notify, found);
    if (found)
        return EngineBitmapEntryHandle(found);
    return desc.decode(context);
}

EngineBitmapLoadContext EngineBitmap::loadContext(EngineRenderContext* context)
{
    EngineResourceOwner* owner = context ? context->owner() : nullptr;
    EngineFrameContext* frame = owner ? owner->currentFrame() : nullptr;
    // Without a frame the context stays empty, and its null cache makes bitmapSurface return an
    // empty handle.
    if (!frame)
        return {};
    const EngineFrameContext::BackEndReferences& backEnd = frame->backEnd();
    return { backEnd.sourceRenderCache, backEnd.surfacePool, backEnd.resources };
}

bool EngineBitmap::readImage(const QSize& size, Image::Surface& out) const
{
    auto* image = qobject_cast<ResourceImage*>(resourceForUrl(resolvedUrl_, resources_));
    if (!image)
        return false;
    // The surface belongs to the resource, so the lock is held until the copy or resize is done.
    const ResourceLockGuard lock(ResourceLockGuard::Read, image);
    const Image::Surface* surface = lock.isLocked() ? image->surface() : nullptr;
    // An image without pixel data is reported as a failure; no load is started from here.
    if (!surface || !surface->hasData())
        return false;
    if (surface->size() == size) {
        out = surface->cropCopy(0, 0, size.width(), size.height());
        return out.hasData();
    }
    // Resizing into a local leaves `out` untouched when the resize fails.
    Image::Surface resized;
    if (!surface->resize(resized, size))
        return false;
    out = std::move(resized);
    return true;
}

} // namespace Qvx::PaintEngine
