/*
 * Applies deliveries from texture sources to the tiles of one sparse texture in two phases. Tiles
 * are added, removed and re-created in the pool straight away, while the copies that fill them
 * gather in `pending_` until the destructor hands them over. A copy names its tile by texture id
 * and tile key, so one queued before a tile is re-created still reaches the new tile. A source's
 * delivery passes a size check first, then becomes a clear of the whole tile or one copy per
 * texture. The tile lookups share `handle_`, which has to be taken again when the texture itself
 * is re-created.
 */
#include "renderer/src/SvtTextureUpdate.h"

#include "log/src/LogManager.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OpenGlManager.h"
#include "shaders/src/TextureCache.h"

#include <exception>
#include <vector>

namespace Qvx {

namespace {

const LogChannel kChannel("SvtTextureUpdate");

// The default-texture kind of transparent black.
constexpr int kTransparentBlack = 3;

} // namespace

SvtTextureUpdate::SvtTextureUpdate(SVT::SVTPool& pool, uint64_t textureId, std::pair<uint32_t, uint32_t> tileSize)
    : pool_(pool)
    , textureId_(textureId)
    , tileWidth_(tileSize.first)
    , tileHeight_(tileSize.second)
    , handle_(pool.texture(textureId))
{
    const SVT::SVTTextureDescription& description = handle_->description;
    // A difference in one dimension is enough: a texture with 512 x 1024 tiles is re-created for a
    // 1024 x 1024 pass.
    if (description.tileWidth != tileWidth_ || description.tileHeight != tileHeight_)
        OpenGlManager::runWithContextData([this](OglUtils::OglContextData& context) { recreateTexture(context); });
}

SvtTextureUpdate::~SvtTextureUpdate()
{
    // An exception that left this destructor would terminate the program, so a std::exception from
    // the batch ends as a warning.
    if (!pending_.empty()) {
        try {
            OpenGlManager::runWithContextData([this](OglUtils::OglContextData& context) {
                pool_.updateTiles(context, pending_.data(), pending_.data() + pending_.size());
            });
        } catch (const std::exception& e) {
            // A tile removed while its copies were queued: the rest of the pass must not take the viewport down.
            logWarning(kChannel, QStringLiteral("the queued tile copies were not applied: %1").arg(e.what()));
        }
    }
    handle_.reset();
}

void SvtTextureUpdate::recreateTexture(OglUtils::OglContextData& context)
{
    // The description and the tile descriptors are copied by value first, because the records they
    // come from go away with the texture. Texels are not carried over.
    SVT::SVTTextureDescription description = handle_->description;
    description.tileWidth = tileWidth_;
    description.tileHeight = tileHeight_;
    std::vector<SVT::SVTTileDescriptor> tiles;
    tiles.reserve(handle_->tiles.size());
    for (const auto& tile : handle_->tiles)
        tiles.push_back(tile.second.descriptor);
    // `handle_` stays empty from here until it is taken again below, so no tile may be looked up
    // through it in between. The new texture has to answer to `textureId_`, since the tiles are
    // added under that id.
    handle_.reset();
    pool_.removeTexture(context, textureId_);
    pool_.createTexture(context, description, {});
    for (const SVT::SVTTileDescriptor& tile : tiles)
        pool_.addTile(context, textureId_, tile);
    handle_ = pool_.texture(textureId_);
    recreated_ = true;
}

void SvtTextureUpdate::recreateTile(OglUtils::OglContextData& context, const SVT::SVTTileDescriptor& descriptor)
{
    // The pointer sits in the record that removeTile drops, so it is read first and written into
    // the new record through a second lookup. An unknown tile throws here, while the pool is still
    // unchanged.
    void* data = SVT::SVTPool::tileRecord(handle_, descriptor.tileKey).data;
    pool_.removeTile(context, textureId_, descriptor.tileKey);
    pool_.addTile(context, textureId_, descriptor);
    SVT::SVTPool::tileRecord(handle_, descriptor.tileKey).data = data;
}

bool SvtTextureUpdate::fitsTile(const ITextureSource& source) const
{
    // A source that does not know its output size places its textures by their offsets alone.
    const QSize size = source.outputSize();
    // Validity is tested first, so a negative size is not cast to unsigned. With 1024 x 1024 tiles
    // an output of 1024 x 512 is refused.
    return !size.isValid() || (uint32_t(size.width()) == tileWidth_ && uint32_t(size.height()) == tileHeight_);
}

void SvtTextureUpdate::copyDelivery(
    OglUtils::OglContextData& context, const std::vector<PlacedTexture>& textures, SVT::SVTTileDescriptor descriptor)
{
    // `descriptor` is a private copy whose format the loop overwrites, so this keeps the starting
    // value for the test at the end. Formats A, B, A on a tile recorded as A therefore cause no
    // re-creation, while A, B re-create it once as B.
    const GLenum recorded = descriptor.internalFormat;
    for (const PlacedTexture& placed : textures) {
        descriptor.internalFormat = placed.internalFormat;
        const GlTexture texture { placed.name, { placed.width, placed.height, 0, placed.internalFormat } };
        // A 256 x 512 texture placed at (256, 0) gives the box 256, 0, 512, 512.
        const Box box { placed.x, placed.y, placed.x + int32_t(placed.width), placed.y + int32_t(placed.height) };
        // queueCopy marks the texture for deletion; the flag is corrected on the copy just queued,
        // so nothing may be queued between the two statements.
        queueCopy(descriptor.tileKey, box, texture);
        // A texture the source keeps is only read.
        pending_.back().deleteSource = placed.owned;
    }
    // Once, and only when the format really changed: re-creating drops the texels outside the copied boxes.
    if (descriptor.internalFormat != recorded)
        recreateTile(context, descriptor);
}

TexturesGroup::OwnedSvtTile SvtTextureUpdate::createTile(const Key& key, const TextureSourcePtr& source)
{
    const uint64_t tileKey = hash_value(key);
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
        // Format 0 is what the tile is added with when no delivered texture names one.
        SVT::SVTTileDescriptor descriptor { tileKey, 0, false };
        if (!fitsTile(*source)) {
            source->releaseTextures();
            pool_.addTile(context, textureId_, descriptor);
        } else if (source->finishedWithoutTexture()) {
            pool_.addTile(context, textureId_, descriptor);
            queueClear(tileKey);
        } else {
            // Adding the tile in the first texture's format means a delivery in a single format
            // needs no re-creation in copyDelivery.
            const std::vector<PlacedTexture> delivered = source->takeTextures();
            if (!delivered.empty())
                descriptor.internalFormat = delivered.front().internalFormat;
            pool_.addTile(context, textureId_, descriptor);
            copyDelivery(context, delivered, descriptor);
        }
    });
    // The three branches all lead here, so a refused delivery counts as taken too.
    source->markTaken();
    return OwnedSvtTile({ &pool_, textureId_, tileKey });
}

TexturesGroup::OwnedSvtTile SvtTextureUpdate::createTile(const Key& key, const GlTexture& texture)
{
    const uint64_t tileKey = hash_value(key);
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
        pool_.addTile(context, textureId_, { tileKey, texture.desc.internalFormat, false });
    });
    // With name 0 there is nothing to copy and the tile is just added, which is how createLayer
    // uses this overload.
    if (texture.id != 0)
        queueCopy(tileKey, { 0, 0, int32_t(texture.desc.width), int32_t(texture.desc.height) }, texture);
    return OwnedSvtTile({ &pool_, textureId_, tileKey });
}

void SvtTextureUpdate::refreshTile(TexturesGroup::Entry& entry, const TextureSourcePtr& source)
{
    // An entry of another kind returns before markTaken, so its source keeps the delivery.
    const OwnedSvtTile* owned = std::get_if<OwnedSvtTile>(&entry.source);
    if (!owned)
        return;
    const uint64_t tileKey = owned->tile().tileKey;
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
        const SVT::SVTTileDescriptor descriptor = SVT::SVTPool::tileRecord(handle_, tileKey).descriptor;
        if (!fitsTile(*source))
            source->releaseTextures();
        else if (source->finishedWithoutTexture())
            queueClear(tileKey);
        else
            copyDelivery(context, source->takeTextures(), descriptor);
    });
    source->markTaken();
}

void SvtTextureUpdate::ensureTileFormat(const SvtTile& tile, GLenum internalFormat)
{
    // Works on a copy, so the pool's record keeps its format until the tile is re-created. Equal
    // formats return early, which spares the texels.
    SVT::SVTTileDescriptor descriptor = SVT::SVTPool::tileRecord(handle_, tile.tileKey).descriptor;
    if (descriptor.internalFormat == internalFormat)
        return;
    descriptor.internalFormat = internalFormat;
    OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) { recreateTile(context, descriptor); });
}

void SvtTextureUpdate::replaceTileTexture(const SvtTile& tile, const GlTexture& texture)
{
    // A change of format drops the old texels, which the copy over the whole tile then replaces.
    ensureTileFormat(tile, texture.desc.internalFormat);
    queueCopy(tile.tileKey, { 0, 0, int32_t(tileWidth_), int32_t(tileHeight_) }, texture);
}

void SvtTextureUpdate::queueCopy(uint64_t tileKey, const Box& box, const GlTexture& texture)
{
    // The 0 after the key is the mip level, and the final true asks for the source texture to be
    // deleted.
    pending_.push_back({ textureId_, tileKey, 0, box[0], box[1], box[2], box[3], texture, true });
}

void SvtTextureUpdate::queueClear(uint64_t tileKey)
{
    // The cache keeps its default textures until it is released, so the name outlives the batch.
    const OGLHelpers::SharedTexture black = OGLHelpers::defaultTexture(kTransparentBlack);
    if (!black) {
        logWarning(kChannel, QStringLiteral("no transparent-black texture: the tile keeps its texels"));
        return;
    }
    pending_.push_back(
        { textureId_, tileKey, 0, 0, 0, int32_t(tileWidth_), int32_t(tileHeight_), black->texture(), false });
}

} // namespace Qvx
