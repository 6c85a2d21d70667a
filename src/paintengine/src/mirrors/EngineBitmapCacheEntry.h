#pragma once

// Bitmaps in the engine's source cache: an image resource loaded at a size bound, uploaded and converted into
// the engine's working form once per distinct description (URL, size bound, conversion), shared by every user
// through counted handles, and kept while idle until the cache's budget needs the memory. The cache itself
// (lookup, idle list, trim) is EngineSourceRenderCache; its entries are the bitmap entries.
//
// Engine thread. Image resources are shared with the rest of the application: they are read under their read
// lock, and reloaded at another size under the write lock.

#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/mirrors/EngineSourceDescs.h"
#include "paintengine/src/mirrors/EngineSourceRenderCache.h"

#include <QSize>
#include <QString>
#include <functional>
#include <string>

namespace Qvx {
class AbstractResource;
class ResourceContext;
class ResourceImage;
} // namespace Qvx

namespace Qvx::PaintEngine {

class EngineSurfacePool;

using EngineBitmapCacheEntry = EngineSourceRenderCache::Entry;

// A counted reference to a cache entry: copies add a use, dropping or reassigning releases one (assigning the
// same entry changes nothing; another releases the old entry first).
class EngineBitmapEntryHandle
{
public:
    EngineBitmapEntryHandle() = default;
    // Takes a use of the entry.
    explicit EngineBitmapEntryHandle(EngineBitmapCacheEntry* entry);
    EngineBitmapEntryHandle(const EngineBitmapEntryHandle& other);
    EngineBitmapEntryHandle(EngineBitmapEntryHandle&& other) noexcept;
    EngineBitmapEntryHandle& operator=(const EngineBitmapEntryHandle& other);
    EngineBitmapEntryHandle& operator=(EngineBitmapEntryHandle&& other) noexcept;
    ~EngineBitmapEntryHandle();

    void reset();
    EngineBitmapCacheEntry* get() const { return entry_; }
    EngineBitmapCacheEntry* operator->() const { return entry_; }
    explicit operator bool() const { return entry_ != nullptr; }

private:
    EngineBitmapCacheEntry* entry_ = nullptr;
};

// What decoding needs of the engine: the bitmap cache, the surface pool conversions draw in, and the
// resource context URLs are read in.
struct EngineBitmapLoadContext
{
    EngineSourceRenderCache* cache = nullptr;
    EngineSurfacePool* pool = nullptr;
    ResourceContext* resources = nullptr;
};

// The resource a URL names (UTF-8 bytes), searched with a single result; null for an empty URL.
AbstractResource* resourceForUrl(const std::string& url, ResourceContext* context);

// Loads the image at the bounded size (reloading it only when it is held at another size), converts it with the
// description's conversion (default input alpha straight) and inserts the entry; `result` stays empty when the
// image holds no surface.
void loadBitmapEntry(const EngineBitmapLoadContext& context, ResourceImage* resource, const QSize& loadSize,
    const EngineBitmapDesc& description, EngineBitmapEntryHandle& result);

// A new entry with an empty tiled surface of the layout and format, counted in the cache's bytes; the cache is
// trimmed at once (the new entry, not idle, stays).
EngineBitmapCacheEntry* createBitmapEntry(EngineSourceRenderCache& cache, int32_t layoutMode,
    const OglUtils::OglTextureDesc& format, const EngineBitmapDesc& description);
// The same over an existing engine surface, which becomes the entry's first surface.
EngineBitmapCacheEntry* createBitmapEntryFor(
    EngineSourceRenderCache& cache, const EngineSurfaceRef& surface, const EngineBitmapDesc& description);

} // namespace Qvx::PaintEngine
