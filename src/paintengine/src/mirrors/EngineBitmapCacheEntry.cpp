/*
 * Counts the uses of cached bitmaps through handles and fills the cache from image resources.
 * decode looks in the cache, finds the resource and passes it to loadBitmapEntry, which loads it
 * under a lock, converts it to a pooled surface and inserts an entry. loadBitmapEntry reports
 * failure only by leaving the handle as it was, which decode turns into a log message.
 */
#include "paintengine/src/mirrors/EngineBitmapCacheEntry.h"

#include "log/src/LogManager.h"
#include "paintengine/src/core/EngineLogChannels.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/tiles/EngineSurfaceFromImage.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QCoreApplication>
#include <utility>

namespace Qvx::PaintEngine {

EngineBitmapEntryHandle::EngineBitmapEntryHandle(EngineBitmapCacheEntry* entry)
    : entry_(entry)
{
    if (entry_)
        entry_->addUse();
}

EngineBitmapEntryHandle::EngineBitmapEntryHandle(const EngineBitmapEntryHandle& other)
    : EngineBitmapEntryHandle(other.entry_)
{
}

// The use moves over with the pointer, so the count is not touched and `other` ends up empty.
EngineBitmapEntryHandle::EngineBitmapEntryHandle(EngineBitmapEntryHandle&& other) noexcept
    : entry_(std::exchange(other.entry_, nullptr))
{
}

EngineBitmapEntryHandle& EngineBitmapEntryHandle::operator=(const EngineBitmapEntryHandle& other)
{
    // Covers self-assignment and two handles on one entry; releasing first could otherwise drop
    // the last use of the entry about to be taken.
    if (other.entry_ == entry_)
        return *this;
    reset();
    entry_ = other.entry_;
    if (entry_)
        entry_->addUse();
    return *this;
}

EngineBitmapEntryHandle& EngineBitmapEntryHandle::operator=(EngineBitmapEntryHandle&& other) noexcept
{
    // Two different handles on one entry do go through here: this one gives up its use and takes
    // over the other's, so a count of 2 becomes 1.
    if (this != &other) {
        reset();
        entry_ = std::exchange(other.entry_, nullptr);
    }
    return *this;
}

EngineBitmapEntryHandle::~EngineBitmapEntryHandle()
{
    reset();
}

void EngineBitmapEntryHandle::reset()
{
    // The member is cleared before the release, so a second reset() does nothing and a use is
    // never given back twice.
    if (EngineBitmapCacheEntry* e = std::exchange(entry_, nullptr))
        e->release();
}

AbstractResource* resourceForUrl(const std::string& url, ResourceContext* context)
{
    const QString text = QString::fromUtf8(url.data(), int(url.size()));
    if (text.isEmpty())
        return nullptr;
    return findResourceByUrl(ResourceUrl::fromString(text, context), 0);
}

EngineBitmapCacheEntry* createBitmapEntry(EngineSourceRenderCache& cache, int32_t layoutMode,
    const OglUtils::OglTextureDesc& format, const EngineBitmapDesc& description)
{
    return cache.insert(layoutMode, format, description);
}

EngineBitmapCacheEntry* createBitmapEntryFor(
    EngineSourceRenderCache& cache, const EngineSurfaceRef& surface, const EngineBitmapDesc& description)
{
    // A null surface still yields an entry, with a default format and no tile set.
    const OglUtils::OglTextureDesc format = surface ? surface->texture().desc() : OglUtils::OglTextureDesc {};
    EngineBitmapCacheEntry* entry = createBitmapEntry(cache, 0, format, description);
    if (entry && surface)
        entry->surface.tileAt(0, 0) = surface;
    return entry;
}

void loadBitmapEntry(const EngineBitmapLoadContext& context, ResourceImage* resource, const QSize& loadSize,
    const EngineBitmapDesc& description, EngineBitmapEntryHandle& result)
{
    if (!resource || !context.cache || !context.pool)
        return;
    ResourceLockGuard lock(ResourceLockGuard::TryRead, resource, -1);
    if (!lock.isLocked())
        return;
    // The loaded size is compared with the bounded size, not with `loadSize` itself, while
    // setLoadSize further down receives the request unbounded.
    const QSize wanted = boundedSize(resource->originalSize(), loadSize);
    if (!resource->isLoaded() || resource->surfaceSize() != wanted) {
        // Unloading and loading change the resource, so the read lock has to become a write lock
        // first; if that fails, the result stays empty.
        if (!lock.relockForWrite(-1))
            return;
        if (resource->isLoaded())
            resource->unload();
        resource->setLoadSize(loadSize);
        resource->load();
    }
    // `image` points into the resource, so the lock stays held through the conversion below.
    const Image::Surface* image = resource->surface();
    if (!image || image->isEmpty())
        return;
    EngineConversionBlock block;
    block.params = description.format;
    const EngineSurfaceRef surface = surfaceFromImage(*context.pool, *image, block, ConversionAlpha::Straight);
    if (!surface)
        return;
    result = EngineBitmapEntryHandle(createBitmapEntryFor(*context.cache, surface, description));
}

EngineBitmapEntryHandle EngineBitmapDesc::decode(const EngineBitmapLoadContext& context) const
{
    if (!context.cache)
        return {};
    // bitmapSurface has already looked, but a direct caller may not have, and a hit here avoids a
    // second decode.
    if (EngineBitmapCacheEntry* found = context.cache->lookup(*this))
        return EngineBitmapEntryHandle(found);
    const QString text = QString::fromUtf8(url.data(), int(url.size()));
    if (text.isEmpty())
        return {};
    auto* image = qobject_cast<ResourceImage*>(resourceForUrl(url, context.resources));
    // An empty URL or one that leads to no image resource ends quietly; only a failed load of an
    // existing image is logged.
    if (!image)
        return {};
    EngineBitmapEntryHandle result;
    loadBitmapEntry(context, image, QSize(width, height), *this, result);
    if (result)
        return result;
    logError(EngineLogChannels::kEngineBitmapLoad,
        QCoreApplication::translate("EngineBitmapLoad", "Failed to decode bitmap.\n%1").arg(text));
    return {};
}

} // namespace Qvx::PaintEngine
