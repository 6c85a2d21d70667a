#pragma once

// The mirror of a bitmap reference: an image resource named by URL, with the colour space and alpha type its
// pixels are read in. It is owned by whatever points to the bitmap (a texture set's normal map, a bitmap source,
// a colour selection) and holds no pixels: it resolves the URL its owners load, says whether a resource exists
// for it, fills the bitmap part of an image description and hands out the cached or decoded image of one.
//
// A layer shown in another texture set than its own (an instance, mirrored under a key salt) may use one of its
// own texture set's mesh maps by URL; its copy there resolves that URL to the map of the same kind of the texture
// set it lives under (empty, so unavailable, when that set has none).
//
// Engine thread only.

#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/mirrors/EngineBitmapCacheEntry.h"
#include "paintengine/src/mirrors/EngineBitmapImageSource.h"
#include "paintengine/src/mirrors/EngineSourceRenderCache.h"

#include <cstdint>
#include <string>

namespace Qvx {
class ResourceContext;
}

namespace Qvx::PaintData {
class DataBitmap;
class DataMaterial;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

class EngineMaterial;
class EngineRenderContext;

// Which of a texture set's mesh maps a URL is.
struct EngineTextureSetMap
{
    enum Kind : int32_t
    {
        None = 0,
        NormalMap = 1,
        AdditionalMap = 2,
    };
    Kind kind = None;
    int32_t usage = 0; // the DataAdditionalMapUsage of an additional map

    bool operator==(const EngineTextureSetMap& o) const
    {
        return kind == o.kind && (kind != AdditionalMap || usage == o.usage);
    }
};

// The normal map when its URL equals `url` byte for byte, else the first additional map with that URL, else none.
EngineTextureSetMap classifyTextureSetMap(const PaintData::DataMaterial& textureSet, const std::string& url);
// The URL of the texture set's map of that kind (the first additional map of the usage); empty when it has none.
std::string textureSetMapUrl(const PaintData::DataMaterial& textureSet, const EngineTextureSetMap& map);

// The texture set an object lives under: that of the first compositing object at or above `start`.
EngineMaterial* textureSetAbove(EngineObjectBase* start);

class EngineBitmap : public EngineObjectBase, public EngineBitmapImageSource
{
public:
    enum MemberIndices : uint32_t
    {
        UrlToBitmapRes = 0,
        ColorSpace = 1,
        AlphaType = 2,
    };
    class Members;

    EngineBitmap(EngineObjectBase* owner, PaintData::DataObjectBase* copy);

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    // AdditionalMapsChanged or NormalMapChanged: a salted copy resolves again; the notice goes on to the copies.
    void onChannelsChanged(EngineObjectContext& context, uint32_t bits) override;
    void registerInto(EngineObjectContext& context) override;
    const EngineObjectBase::Members* members() const override;

    const PaintData::DataBitmap& copy() const;
    bool available() const { return available_; }
    const std::string& resolvedUrl() const { return resolvedUrl_; }

    // `resolvedUrl` from the document's URL, retargeted under an instance; `available` from the resources.
    void resolveUrl(EngineObjectContext& context);
    // A full change to the owner, then the URL resolved again.
    void reloadBitmap(EngineObjectContext& context);
    // url, sourceColorSpace and sourceAlphaType; the caller sets the rest.
    void fillBitmapDesc(EngineBitmapDesc& desc) const;
    // The cache's entry of the description (the lookup told to `notify`), else the resource decoded into a new
    // one; none when it cannot be decoded (logged with the URL).
    static EngineBitmapEntryHandle bitmapSurface(const EngineBitmapDesc& desc, const EngineBitmapLoadContext& context,
        const EngineSourceRenderCache::Notify& notify = {});
    // The cache, surface pool and resource context of the frame being rendered through `context`.
    static EngineBitmapLoadContext loadContext(EngineRenderContext* context);

    // As the texture set's normal map.
    bool hasLoadedBitmap() const override { return available_; }
    bool readImage(const QSize& size, Image::Surface& out) const override;

private:
    bool available_ = false;
    std::string resolvedUrl_;
    ResourceContext* resources_ = nullptr; // where the last resolve looked
};

class EngineBitmap::Members : public EngineObjectBase::MembersBase<EngineBitmap, 3>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
