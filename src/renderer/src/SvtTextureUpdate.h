#pragma once

// One pass of channel textures into the tiles of one sparse texture of the pool: each channel of a material is a
// tile keyed by the hash of its texture-group key. Made per material and update pass and handed to the texture
// group (`setTextures`, `setTexture`); tiles are created, re-created and refreshed at once, in GL tasks on the
// calling thread's context, while the texel copies are queued and reach the pool in one batch when the update is
// destroyed. The thread that holds the viewport's GL context uses it; nothing is locked. Lookups of a texture or a
// tile the pool does not hold raise the pool's std::out_of_range "flat_map::at key not found", before anything is
// queued.
#include "renderer/src/TexturesGroup.h"
#include "svt/src/SVTPool.h"
#include "svt/src/TileCopy.h"

#include <array>
#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <utility>
#include <vector>

namespace Qvx {

class SvtTextureUpdate : public TexturesGroup::TileUpdate
{
public:
    using TileCopy = SVT::TileCopy;
    // The copies of a pass: 128 of them without a heap allocation.
    using Pending = boost::container::small_vector<TileCopy, 128>;
    using GlTexture = TexturesGroup::GlTexture;
    using SvtTile = TexturesGroup::SvtTile;
    using OwnedSvtTile = TexturesGroup::OwnedSvtTile;
    using Key = TexturesGroup::Key;
    // Destination box in a tile, in texels: x0, y0, x1, y1 with the maximum exclusive.
    using Box = std::array<int32_t, 4>;

    // Takes the pool's handle of the texture; when its tiles are not `tileSize` (width, height), re-creates the
    // texture at that size with every tile it had, in tile order, and sets `recreated`.
    SvtTextureUpdate(SVT::SVTPool& pool, uint64_t textureId, std::pair<uint32_t, uint32_t> tileSize);
    SvtTextureUpdate(SVT::SVTPool& pool, uint64_t textureId, uint32_t tileWidth, uint32_t tileHeight)
        : SvtTextureUpdate(pool, textureId, { tileWidth, tileHeight })
    {
    }
    // Hands the queued copies, in queue order, to the pool's batched update in one GL task; none when nothing
    // was queued.
    ~SvtTextureUpdate() override;
    SvtTextureUpdate(const SvtTextureUpdate&) = delete;
    SvtTextureUpdate& operator=(const SvtTextureUpdate&) = delete;

    SVT::SVTPool& pool() const { return pool_; }
    uint64_t textureId() const { return textureId_; }
    uint32_t tileWidth() const { return tileWidth_; }
    uint32_t tileHeight() const { return tileHeight_; }
    // The texture had to be made again at the required tile size.
    bool recreated() const { return recreated_; }
    const Pending& pending() const { return pending_; }

    // Adds the tile of `key` in the format of the delivered textures (of the first, when the engine delivered
    // several) and queues them at their offsets; the source is marked taken. A delivery of the wrong size gives
    // up its textures, and the tile is added empty.
    OwnedSvtTile createTile(const Key& key, const TextureSourcePtr& source) override;
    // Adds the tile of `key` in the texture's format and, when its name is not 0, queues the whole texture into
    // the box (0, 0, width, height), to be deleted once copied: the update takes it over.
    OwnedSvtTile createTile(const Key& key, const GlTexture& texture);
    // Copies a new delivery into the tile the entry holds, then marks the source taken; nothing for an entry that
    // holds no sparse tile. A delivery of the wrong size gives up its textures and leaves the texels; one finished
    // without a texture clears the tile to transparent black; otherwise each delivered texture is queued at its
    // offset, and the tile is re-created once when one of them comes in another format.
    void refreshTile(TexturesGroup::Entry& entry, const TextureSourcePtr& source) override;
    // Re-creates the tile (a tile of this update's texture) in `internalFormat` when its recorded format differs;
    // the pointer the pool keeps with the tile stays.
    void ensureTileFormat(const SvtTile& tile, GLenum internalFormat);
    // The tile in the texture's format, then the whole tile from the texture, which is deleted once copied.
    void replaceTileTexture(const SvtTile& tile, const GlTexture& texture);
    // Queues a copy of `texture` into `box` of level 0, deleting the texture once copied.
    void queueCopy(uint64_t tileKey, const Box& box, const GlTexture& texture);
    // Queues the shared transparent-black texture over the whole tile; it is not deleted.
    void queueClear(uint64_t tileKey);

    // The names of the mesh-map synchroniser: a layer is a tile.
    OwnedSvtTile createLayer(const Key& key, const OglUtils::OglTextureDesc& desc)
    {
        return createTile(key, GlTexture { 0, desc });
    }
    void setLayerFormat(const SvtTile& tile, GLenum internalFormat) { ensureTileFormat(tile, internalFormat); }

private:
    void recreateTexture(OglUtils::OglContextData& context);
    void recreateTile(OglUtils::OglContextData& context, const SVT::SVTTileDescriptor& descriptor);
    // Queues the delivered textures into the tile at their offsets, then re-creates the tile once when they leave
    // it in another format than `descriptor` records (the last texture's format wins).
    void copyDelivery(OglUtils::OglContextData& context, const std::vector<PlacedTexture>& textures,
        SVT::SVTTileDescriptor descriptor);
    bool fitsTile(const ITextureSource& source) const;

    SVT::SVTPool& pool_;
    uint64_t textureId_;
    uint32_t tileWidth_;
    uint32_t tileHeight_;
    bool recreated_ = false;
    Pending pending_;
    SVT::SVTTextureHandle handle_;
};

// The name the viewport scene's synchroniser uses.
using SVTTextureSetUpdate = SvtTextureUpdate;

} // namespace Qvx
