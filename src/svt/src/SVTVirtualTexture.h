#pragma once

// One virtual texture of the sparse pool: the painted channels of one texture set at one resolution. It owns its
// channel slots, the page textures that hold their texels (channels with few components share the components of
// one page), two viewer bitmaps, three class bitmaps (tiles of 64, 128 and 256 texels), its tile-request table
// and its residency mask, the GL_R32UI texture that tells shaders which levels are resident over each 64-texel
// tile. Owner thread of the pool only, with the pool's GL context current where GL is touched.
#include "oglutils/src/OglTexture.h"
#include "svt/src/SVTChannelSlot.h"
#include "svt/src/SVTPageTexture.h"
#include "svt/src/SVTSharedState.h"
#include "svt/src/SVTTileBitmap.h"

#include <array>
#include <boost/container/flat_map.hpp>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::SVT {

struct SVTTextureDescriptor
{
    uint64_t identifier = 0;
    int32_t keyA = 0;
    int32_t keyB = 0;
    int32_t width = 0;
    int32_t height = 0;
    // 1: sampled with repeat addressing.
    int32_t addressing = 1;
    int32_t spare = 0;
};

namespace RequestFlag {
enum : uint32_t
{
    Visible = 0x1,
    HasVRAMTiles = 0x2,
    HasRAMTiles = 0x4,
};
} // namespace RequestFlag

class SVTVirtualTexture
{
public:
    static constexpr uint32_t kViewerCount = 2;
    static constexpr uint64_t kNoStamp = ~uint64_t(0);

    SVTVirtualTexture(SVTSharedState& shared, const SVTTextureDescriptor& descriptor, int32_t index);
    // Deletes the residency mask's GL texture: the pool's context must be current.
    ~SVTVirtualTexture();
    SVTVirtualTexture(const SVTVirtualTexture&) = delete;
    SVTVirtualTexture& operator=(const SVTVirtualTexture&) = delete;

    // Boost's 64-bit hash_combine of keyA and keyB into the identifier.
    static uint64_t computeKey(const SVTTextureDescriptor& descriptor);
    // The format a channel is stored in: 0 means GL_RGBA8, and three components become four (the page formats
    // have no three-component row). 0 for a format the GL layer does not know.
    static GLenum storedFormat(GLenum internalFormat);

    // Packs the channels into shared pages; keys already present are ignored.
    void addChannels(const std::vector<SVTChannelDescriptor>& channels);
    // A single channel: into the first page with room for its components, else a page of its own. A key
    // already present is ignored.
    void addChannel(const SVTChannelDescriptor& channel);
    // False for a key the texture does not hold.
    bool removeChannel(uint64_t channelKey);
    // Whether viewer `viewer` shows each channel; true when a bit changed. A viewer >= 2 throws std::out_of_range.
    bool setChannelUsage(uint32_t viewer, std::vector<uint64_t> channelKeys);
    SVTChannelSlot* findSlot(uint64_t channelKey) const;

    // The viewer's bitmap for writing; marks the texture for review. A viewer >= 2 throws std::out_of_range
    // ("vector::at out of range").
    SVTTileBitmap& viewerBitmap(uint32_t viewer);
    void clearViewer(uint32_t viewer);
    bool takeReviewPending();
    void markReviewPending() { reviewPending = true; }
    void markVisibilityDirty() { visibilityDirty = true; }
    void markResidencyDirty() { residencyDirty = true; }
    bool isIdle() const;

    // Merges the viewers into the class bitmaps and flags the requests some viewer needs.
    void updateVisibility();
    // Chooses whole-level or per-tile requests from the page textures and rebuilds the table when that changed.
    void refreshRequests();
    void evaluateRequest(uint32_t address, SVTTileRequestEntry& entry);
    bool isTileVisible(
        uint32_t x, uint32_t y, uint32_t level, uint32_t log2PageTileWidth, uint32_t log2PageTileHeight) const;
    bool anyVisibleAtLevel(uint32_t level) const;
    void updateResidencyMask();
    void rebuildResidencyMask();
    void releaseResidencyMask();

    SVTSharedState* sharedState = nullptr;
    SVTTextureDescriptor descriptor;
    uint64_t key = 0;
    int32_t index = 0;
    uint32_t nextPageId = 1;
    boost::container::flat_map<uint32_t, std::unique_ptr<SVTPageTexture>> pages;
    boost::container::flat_map<uint64_t, std::unique_ptr<SVTChannelSlot>> channelSlots; // "slots" is Qt's
    uint32_t log2TilesX = 0;
    uint32_t log2TilesY = 0;
    OglUtils::OglTexture residencyMask;
    bool residencyDirty = true;
    std::array<SVTTileBitmap, kViewerCount> viewerBitmaps;
    std::array<SVTTileBitmap, 3> classBitmaps;
    SVTTileRequestTable requests;
    int32_t finestNeededLevel = -1;
    bool reviewPending = true;
    bool visibilityDirty = true;
    uint64_t updateStamp = kNoStamp;

private:
    SVTPageTexture& createPage(GLenum format);
};

// The bit offset in the residency word of page tiles of 2^w x 2^h texels (w, h in 6..8); -1 for shapes pages
// never have.
int32_t residencyMaskShift(uint32_t log2TileWidth, uint32_t log2TileHeight);
// One bit per level of an 8192-texel texture at that tile size.
uint32_t residencyLevelMask(uint32_t log2TileWidth, uint32_t log2TileHeight);

} // namespace Qvx::SVT
