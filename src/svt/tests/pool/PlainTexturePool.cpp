/*
 * Keeps every tile as an ordinary GL texture, found by texture id and then tile key, and carries
 * out each request at once on the calling thread, which needs a current GL context. createTexture
 * registers a description, addTile makes tiles of its size, and updateTiles and fetchLevel look
 * those tiles up to copy texels in or read them out. Creations, added tiles, removed tiles and
 * update batches are also logged for tests to read, and clearing the textures leaves these logs
 * alone.
 */
#include "svt/tests/pool/PlainTexturePool.h"

#include "oglutils/src/PixelStoreGuard.h"
#include "svt/src/SVTAsyncLevelFetcher.h"

#include <stdexcept>

namespace Qvx::SVT {

namespace {

void deleteTileTextures(SVTTexture& texture)
{
    for (auto& tile : texture.tiles) {
        // Tile records are plain copies that do not delete their GL texture, so the pool does it
        // by hand before dropping them.
        if (tile.second.glTexture.id != 0)
            glDeleteTextures(1, &tile.second.glTexture.id);
    }
    texture.tiles.clear();
}

} // namespace

PlainTexturePool::~PlainTexturePool()
{
    // Named with its class because a destructor never reaches a further override.
    PlainTexturePool::clearTextures();
}

void PlainTexturePool::clearTextures()
{
    // Handles given out earlier keep their SVTTexture alive, but find its tiles gone.
    for (auto& texture : textures_)
        deleteTileTextures(*texture.second);
    textures_.clear();
}

SVTTextureHandle PlainTexturePool::texture(uint64_t textureId) const
{
    const auto found = textures_.find(textureId);
    // An unknown id throws instead of giving a null handle; addTile relies on this and uses the
    // result unchecked.
    if (found == textures_.end())
        throw std::out_of_range("flat_map::at key not found");
    return found->second;
}

void PlainTexturePool::createTexture(
    OglUtils::OglContextData&, const SVTTextureDescription& description, const std::array<uint8_t, 16>&)
{
    createdTextures_.push_back(description);
    auto texture = std::make_shared<SVTTexture>();
    texture->description = description;
    textures_[description.id] = std::move(texture);
}

void PlainTexturePool::removeTexture(OglUtils::OglContextData&, uint64_t textureId)
{
    const auto found = textures_.find(textureId);
    // Removing an unknown texture does nothing, unlike looking it up.
    if (found == textures_.end())
        return;
    deleteTileTextures(*found->second);
    textures_.erase(found);
}

void PlainTexturePool::addTile(OglUtils::OglContextData&, uint64_t textureId, const SVTTileDescriptor& tile)
{
    // The lookup comes before the log, so adding to an unknown texture throws and records nothing.
    SVTTexture& target = *texture(textureId);
    addedTiles_.emplace_back(textureId, tile);
    SVTTileRecord record;
    record.descriptor = tile;
    const GLenum format = tile.internalFormat != 0 ? tile.internalFormat : GLenum(GL_RGBA8);
    record.glTexture.id = OglUtils::createTexture(GL_TEXTURE_2D);
    record.glTexture.desc
        = { target.description.tileWidth, target.description.tileHeight, OglUtils::OglTextureDesc::Immutable, format };
    // The storage is made from the description, which therefore has to be filled in first.
    record.glTexture.setTextureData();
    target.tiles[tile.tileKey] = record;
}

void PlainTexturePool::addTextureWithTile(OglUtils::OglContextData& context, uint64_t textureId, uint32_t tileWidth,
    uint32_t tileHeight, uint64_t tileKey, GLenum internalFormat)
{
    SVTTextureDescription description;
    description.id = textureId;
    description.tileWidth = tileWidth;
    description.tileHeight = tileHeight;
    createTexture(context, description, {});
    addTile(context, textureId, { tileKey, internalFormat, false });
}

void PlainTexturePool::removeTile(OglUtils::OglContextData&, uint64_t textureId, uint64_t tileKey)
{
    // Logged before the lookups, so a test also sees requests for tiles or textures the pool does
    // not hold.
    removedTiles_.emplace_back(textureId, tileKey);
    const auto found = textures_.find(textureId);
    if (found == textures_.end())
        return;
    const auto tile = found->second->tiles.find(tileKey);
    if (tile == found->second->tiles.end())
        return;
    if (tile->second.glTexture.id != 0)
        glDeleteTextures(1, &tile->second.glTexture.id);
    found->second->tiles.erase(tile);
}

void PlainTexturePool::updateTiles(OglUtils::OglContextData&, const TileCopy* begin, const TileCopy* end)
{
    // The batch is copied as it arrived, so it may later name sources that were deleted below.
    tileUpdates_.emplace_back(begin, end);
    GLint readBinding = 0;
    GLint drawBinding = 0;
    // Read and draw bindings are saved separately, as they may differ, and both are put back at
    // the end.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    GLuint framebuffers[2] = { 0, 0 };
    glGenFramebuffers(2, framebuffers);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
    for (const TileCopy* copy = begin; copy != end; ++copy) {
        const SVTTileRecord& tile = tileRecord(texture(copy->textureId), copy->tileKey);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copy->source.id, 0);
        glFramebufferTexture2D(
            GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tile.glTexture.id, copy->level);
        // The whole source is stretched over the box: a 64 x 64 source on a box from (0, 0) to
        // (32, 32) is halved, taking the nearest texels. Copies run in order, so a later one
        // overwrites an earlier one where boxes overlap.
        glBlitFramebuffer(0, 0, GLint(copy->source.desc.width), GLint(copy->source.desc.height), copy->x0, copy->y0,
            copy->x1, copy->y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Only after the blit has read it. Deleting a texture detaches it from the bound
        // framebuffer, and the next round attaches its own source.
        if (copy->deleteSource)
            glDeleteTextures(1, &copy->source.id);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBinding));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawBinding));
    glDeleteFramebuffers(2, framebuffers);
}

void PlainTexturePool::fetchLevel(OglUtils::OglContextData&, SVTAsyncLevelFetcher& fetcher)
{
    // The rows must lie without gaps: at GL's default alignment of 4, a row of five one-byte
    // texels would take 8 bytes instead of 5.
    const OglUtils::PixelStoreGuard tight(OglUtils::PixelStoreGuard::Pack, 1, 0);
    for (const SVTLevelRequest& request : fetcher.requests()) {
        const OglUtils::OglTexture& tile = tileRecord(texture(request.textureId), request.tileKey).glTexture;
        const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(tile.desc.internalFormat);
        glBindTexture(GL_TEXTURE_2D, tile.id);
        // Format and type come from the tile's own internal format, so `data` must have room for
        // the whole level in that layout.
        glGetTexImage(GL_TEXTURE_2D, GLint(request.level), OglUtils::pixelFormat(info), info.type, request.data);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Called once per request, after its texels are in place.
        fetcher.markDone();
    }
}

} // namespace Qvx::SVT
