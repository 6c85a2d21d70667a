#pragma once

// The small records that tie an SVT texture to its page textures and its readers: a channel as it sits in a
// page texture's RGBA components (with the viewers that use it), the level fetch requests that wait for a page
// texture's tiles, and the grid of tile-request entries that visibility and the LRU list rank. Owner thread.
#include "oglutils/src/OglTexture.h"
#include "svt/src/SVTSharedState.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::SVT {

class SVTPageTexture;
class SVTVirtualTexture;

struct SVTChannelDescriptor
{
    uint64_t channelKey = 0;
    int32_t internalFormat = 0;
    uint8_t exclusive = 0;
};

class SVTChannelSlot : public SVTListHook
{
public:
    // Links itself at the end of the page texture's slots and adds its components to the page's mask.
    SVTChannelSlot(const SVTChannelDescriptor& descriptor, SVTPageTexture& pageTexture, uint32_t componentMask);
    ~SVTChannelSlot();
    SVTChannelSlot(const SVTChannelSlot&) = delete;
    SVTChannelSlot& operator=(const SVTChannelSlot&) = delete;

    // Viewer 0 or 1; above throws std::out_of_range.
    void setConsumerUse(uint32_t viewer, bool used);
    // Bytes of one row of level `level` of this channel, never below the pack alignment (sizes are powers of
    // two, so the larger of the two is aligned).
    uint64_t levelRowPitch(uint32_t level) const;
    uint64_t levelByteSize(uint32_t level) const;

    SVTChannelDescriptor descriptor;
    SVTPageTexture* pageTexture = nullptr;
    uint32_t componentMask = 0;
    std::bitset<2> consumerUse;
    // Written by the viewport materials before they read it.
    uint64_t userValue = 0;
    // The materials' data pointer.
    void* userData = nullptr;
};

// What the level fetcher is told: each finished request, then once that no request of it still waits.
class SVTFetchCompletion
{
public:
    virtual ~SVTFetchCompletion() = default;
    virtual void requestFinished(const struct SVTLevelFetchRecord& record) = 0;
    virtual void allFinished() = 0;
};

struct SVTLevelFetchRecord
{
    uint64_t textureKey = 0;
    uint64_t channelKey = 0;
    uint32_t level = 0;
    OglUtils::OglTextureDesc imageDesc;
    // 0: the channel's own level row pitch.
    uint64_t rowPitch = 0;
    // Null: the request allocates the level itself.
    void* destination = nullptr;
};

class SVTFetchRequestList;

class SVTFetchRequest : public SVTListHook
{
public:
    static constexpr uint32_t kNotPlanned = 0xFFFFFFFF;

    SVTFetchRequest(SVTFetchRequestList& list, const SVTLevelFetchRecord& record);
    SVTFetchRequest(const SVTFetchRequest&) = delete;
    SVTFetchRequest& operator=(const SVTFetchRequest&) = delete;

    // Sizes the request for the channel: tile by tile on a tiled level of a hardware-sparse page, else one piece.
    void prepare(const SVTChannelSlot& slot);
    bool isDelivered(uint32_t x, uint32_t y) const { return delivered[y * tilesX + x]; }
    void markDelivered(uint32_t x, uint32_t y);
    void countDown();
    // Completes a request that still waits (planned or not); a complete one is left alone.
    void cancel();

    SVTLevelFetchRecord record;
    OglUtils::OglFormatInfo formatInfo;
    std::unique_ptr<uint8_t[]> ownedPixels;
    SVTFetchRequestList* list = nullptr;
    uint32_t tilesX = 0;
    uint32_t tilesY = 0;
    uint32_t remaining = kNotPlanned;
    std::vector<bool> delivered;
    uint32_t componentMask = 0;

private:
    void finish();
};

// The requests of one fetcher; the fetcher hears of them through `completion`.
class SVTFetchRequestList
{
public:
    explicit SVTFetchRequestList(SVTFetchCompletion& completion)
        : completion(completion)
    {
    }
    SVTFetchRequest& add(const SVTLevelFetchRecord& record);
    bool anyWaiting() const;

    SVTFetchCompletion& completion;
    std::vector<std::unique_ptr<SVTFetchRequest>> requests;
};

// One cell of visibility: its place in the LRU list, its texture and packed address, and its flags.
struct SVTTileRequestEntry : SVTListHook
{
    SVTTileRequestEntry() = default;
    ~SVTTileRequestEntry() { unlink(); }
    SVTTileRequestEntry(const SVTTileRequestEntry&) = delete;
    SVTTileRequestEntry& operator=(const SVTTileRequestEntry&) = delete;

    SVTVirtualTexture* texture = nullptr;
    // x in bits 0-11, y in 12-23, the level in 24-31.
    uint32_t address = 0;
    uint32_t flags = 0;
};

inline uint32_t packTileAddress(uint32_t x, uint32_t y, uint32_t level)
{
    return (x & 0xFFF) | ((y << 12) & 0xFFFFFF) | (level << 24);
}

class SVTTileRequestTable
{
public:
    enum Mode : int32_t
    {
        WholeLevels = 0,
        Tiles = 1,
        Empty = 2,
    };

    // One entry per level, levels 0 to the coarsest whole level of the texture.
    void rebuildWholeLevels(SVTVirtualTexture* texture, uint32_t width, uint32_t height);
    // Cells of 2^cellLog2Width x 2^cellLog2Height texels; the two coarsest levels are one entry each. The
    // texture must be at least 16 texels on each side (else std::invalid_argument).
    void rebuildTiles(
        SVTVirtualTexture* texture, uint32_t width, uint32_t height, uint32_t cellLog2Width, uint32_t cellLog2Height);

    uint32_t log2CellWidth = 0;
    uint32_t log2CellHeight = 0;
    uint32_t log2CellsX = 0;
    uint32_t log2CellsY = 0;
    int32_t mode = Empty;
    uint32_t levels = 0;
    uint32_t levelStart[10] = {};
    std::unique_ptr<SVTTileRequestEntry[]> entries;
    uint32_t entryCount = 0;
};

// clamp(min(ceil log2 w, ceil log2 h) - 4, 0, 8).
uint32_t coarsestWholeLevel(uint32_t width, uint32_t height);

} // namespace Qvx::SVT
