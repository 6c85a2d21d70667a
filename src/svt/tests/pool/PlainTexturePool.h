#pragma once

// A sparse pool for tests, each tile a plain GL texture of the texture's tile size: enough for texture groups and
// materials to resolve, stamp and release tiles against, and for tile updates to copy texels into, without sparse
// GL textures.
#include "svt/src/SVTPool.h"
#include "svt/src/TileCopy.h"

#include <atomic>
#include <map>
#include <utility>
#include <vector>

namespace Qvx::SVT {

class PlainTexturePool : public SVTPool
{
public:
    PlainTexturePool() = default;
    ~PlainTexturePool() override;
    PlainTexturePool(const PlainTexturePool&) = delete;
    PlainTexturePool& operator=(const PlainTexturePool&) = delete;

    bool contains(uint64_t key) const override { return entries_.count(key) != 0; }
    const SVTEntry& entry(uint64_t key) const override { return entries_.at(key); }
    void setEntry(uint64_t key, const SVTEntry& entry) { entries_[key] = entry; }

    SVTTextureHandle texture(uint64_t textureId) const override;
    void createTexture(OglUtils::OglContextData& context, const SVTTextureDescription& description,
        const std::array<uint8_t, 16>& extra) override;
    void removeTexture(OglUtils::OglContextData& context, uint64_t textureId) override;
    // The tile's texture is RGBA8 of the tile size when the descriptor gives no format.
    void addTile(OglUtils::OglContextData& context, uint64_t textureId, const SVTTileDescriptor& tile) override;
    void removeTile(OglUtils::OglContextData& context, uint64_t textureId, uint64_t tileKey) override;
    // A texture of tiles of the given size holding one tile.
    void addTextureWithTile(OglUtils::OglContextData& context, uint64_t textureId, uint32_t tileWidth,
        uint32_t tileHeight, uint64_t tileKey, GLenum internalFormat);
    // Blits each source over its box of the tile's level (scaled to the box, converted to the tile's format), in
    // order, deleting the sources so marked; each batch is recorded.
    void updateTiles(OglUtils::OglContextData& context, const TileCopy* begin, const TileCopy* end) override;
    // Reads each requested level of the tile's texture at once, on the calling thread.
    void fetchLevel(OglUtils::OglContextData& context, SVTAsyncLevelFetcher& fetcher) override;
    void clearTextures() override;

    uint64_t frameCounter() const override { return frameCounter_; }
    void advanceFrame() { ++frameCounter_; }
    bool isSparse() const override { return false; }
    bool hasPendingWork() const override { return false; }
    void waitUntilReady() override { }

    uint64_t pendingDiskWriteFootprint() const override { return pendingWrites_.load(); }
    void setPendingDiskWriteFootprint(uint64_t bytes) { pendingWrites_.store(bytes); }
    SVTPoolConfiguration configuration() const override { return configuration_; }
    // Before the pool is handed to anyone who reads it from another thread.
    void setConfiguration(const SVTPoolConfiguration& configuration) { configuration_ = configuration; }

    // Every (texture id, tile key) removed, in order.
    const std::vector<std::pair<uint64_t, uint64_t>>& removedTiles() const { return removedTiles_; }
    // Every (texture id, descriptor) added, in order.
    const std::vector<std::pair<uint64_t, SVTTileDescriptor>>& addedTiles() const { return addedTiles_; }
    // Every description a texture was created with, in order.
    const std::vector<SVTTextureDescription>& createdTextures() const { return createdTextures_; }
    // The batches `updateTiles` received, in order.
    const std::vector<std::vector<TileCopy>>& tileUpdates() const { return tileUpdates_; }

private:
    std::map<uint64_t, SVTEntry> entries_;
    std::map<uint64_t, SVTTextureHandle> textures_;
    std::vector<std::pair<uint64_t, uint64_t>> removedTiles_;
    std::vector<std::pair<uint64_t, SVTTileDescriptor>> addedTiles_;
    std::vector<SVTTextureDescription> createdTextures_;
    std::vector<std::vector<TileCopy>> tileUpdates_;
    uint64_t frameCounter_ = 1;
    std::atomic<uint64_t> pendingWrites_ { 0 };
    SVTPoolConfiguration configuration_;
};

} // namespace Qvx::SVT
