#pragma once

// One GL texture of an SVT texture, into whose RGBA components up to four channels are packed, with one tile
// record per tile of every tiled level (hardware-sparse storage: tiles are sparse pages, the coarse levels
// share one tail record) or one per mip level (whole-level storage: the GL texture holds the levels from
// `baseLevel` on, and moving the base level makes a new texture that copies the levels it keeps). It owns
// the GL texture, the records and the job registers; the linked channel slots and fetch requests are not
// its own. Owner thread only; the two GPU passes run with the pool's context current.
#include "oglutils/src/OglTexture.h"
#include "svt/src/SVTChannelSlot.h"
#include "svt/src/SVTPageTileRecord.h"
#include "svt/src/SVTSharedState.h"

#include <array>
#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

namespace Qvx::OglUtils {
class OglContextData;
}

namespace Qvx::SVT {

class SVTVirtualTexture;

class SVTPageTexture
{
public:
    enum StorageMode : uint32_t
    {
        WholeLevels = 0,
        HardwareSparse = 1,
    };
    enum JobRegister : uint32_t
    {
        UploadJobs = 0,
        ReadbackJobs = 1,
        DiskJobs = 2,
    };

    // `level0` is the description of level 0 with the page's internal format.
    SVTPageTexture(uint32_t index, SVTSharedState& shared, const OglUtils::OglTextureDesc& level0,
        SVTVirtualTexture* texture = nullptr);
    // Completes the waiting fetch requests, gives back every charge and disk block, unlinks slots and fetches
    // and deletes the GL texture.
    ~SVTPageTexture();
    SVTPageTexture(const SVTPageTexture&) = delete;
    SVTPageTexture& operator=(const SVTPageTexture&) = delete;

    // Whether a page of this size and format may use hardware-sparse storage: a page size between 64 and 256,
    // powers of two, square or twice as wide as tall, and a page at least 256 on each side, powers of two, no
    // wider or taller than twice the other side (a wider page would have a tail larger than one tile).
    static bool suitsHardwareSparse(std::pair<int, int> pageSize, uint32_t width, uint32_t height);

    SVTPageTileRecord& record(uint32_t x, uint32_t y, uint32_t level);
    SVTPageTileRecord& recordAt(uint32_t index) { return records[index]; }
    uint32_t recordIndex(const SVTPageTileRecord& r) const { return static_cast<uint32_t>(&r - records.get()); }
    uint32_t levelCount() const { return mode == HardwareSparse ? tiledLevels + 1 : recordCount; }
    std::pair<SVTPageTileRecord*, SVTPageTileRecord*> levelRecords(uint32_t level);
    std::pair<SVTPageTileRecord*, SVTPageTileRecord*> allRecords()
    {
        return { records.get(), records.get() + recordCount };
    }
    SVTPageTileRecord& tailRecord() { return records[recordCount - 1]; }
    SVTPageTileRecord& parentRecord(uint32_t x, uint32_t y, uint32_t level);
    // The finer records under a tile of level >= 1: four of a tiled tile, every record of the last tiled level
    // under the tail, the one level below for whole levels.
    boost::container::small_vector<SVTPageTileRecord*, 4> finerRecords(uint32_t x, uint32_t y, uint32_t level);
    SVTPageTileRecord& finerRecord(uint32_t level) { return records[level - 1]; }
    uint64_t recordBytes(const SVTPageTileRecord& r) const { return levelBytes(recordIndex(r)); }
    uint64_t levelBytes(uint32_t level) const;
    std::pair<uint32_t, uint32_t> tileTexelSize(uint32_t level) const;
    // Gives back every record's disk block and charges, then makes `count` fresh records.
    void resizeRecords(uint32_t count);
    void updateResidentLevelMask();
    void updateTailResidency();
    void clearTransientStates();
    bool hasNoTransientStates() const;

    bool anySlotInUse() const;
    bool updateInUse();
    bool hasSingleExclusiveSlot() const;
    void linkSlot(SVTChannelSlot& slot);
    void unlinkSlot(SVTChannelSlot& slot);
    SVTChannelSlot* findSlot(uint64_t channelKey) const;
    void linkFetch(SVTFetchRequest& request) { levelFetches.touch(request); }
    void lowerUpdatedLevel(uint32_t level);

    // Registers 0 (upload), 1 (readback) and 2 (disk); any other index throws std::out_of_range.
    std::deque<uint64_t>& jobRegister(uint32_t index);
    void registerJob(uint32_t index, uint64_t id);
    // Erases the first equal id; an id not registered is ignored.
    void unregisterJob(uint32_t index, uint64_t id);
    bool hasPostedJobs() const;

    // Draws every GL level below `level` from the one above it (each texel the average of the 2 x 2 above).
    void regenerateLevels(OglUtils::OglContextData& context, uint32_t level);
    // Whole levels: replaces the GL texture by one starting at `newBaseLevel`, copying on the GPU the levels
    // both hold and drawing the coarser ones anew; finer levels it gains are left for uploads.
    void changeBaseLevel(OglUtils::OglContextData& context, uint32_t newBaseLevel);

    uint32_t index = 0;
    SVTVirtualTexture* texture = nullptr;
    SVTSharedState* shared = nullptr;
    OglUtils::OglTexture glTexture;
    uint32_t usedComponents = 0;
    uint32_t log2TileWidth = 0;
    uint32_t log2TileHeight = 0;
    uint32_t tiledLevels = 0;
    uint32_t baseLevel = 0;
    uint32_t lowestUpdatedLevel = 0xFFFFFFFF;
    uint32_t residentLevels = 0;
    uint64_t slotCount = 0;
    SVTHookList channelSlots; // "slots" is a Qt keyword
    uint32_t level0Width = 0;
    uint32_t level0Height = 0;
    uint32_t texelBytes = 0;
    uint8_t inUse = 0;
    uint64_t tileBytes = 0;
    uint32_t mode = WholeLevels;
    std::unique_ptr<SVTPageTileRecord[]> records;
    uint32_t recordCount = 0;
    uint32_t log2TilesX = 0;
    uint32_t log2TilesY = 0;
    uint32_t levelStart[9] = {};
    std::array<std::deque<uint64_t>, 3> jobRegisters;
    SVTHookList levelFetches;

private:
    void initLevels(const OglUtils::OglTextureDesc& level0);
    void deleteGlTexture();
};

} // namespace Qvx::SVT
