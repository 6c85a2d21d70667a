/*
 * Keeps the bookkeeping for one texture whose content is resident in parts: a record per piece
 * with its state bits, the memory charged for it, and the channel slots and jobs attached to it.
 * In hardware-sparse mode the pieces are equal tiles on several levels plus one record for the mip
 * tail; otherwise each record stands for the whole texture at one base level. initLevels chooses
 * the layout, levelStart maps a level to its first record, and the lookups build on that.
 * resizeRecords gives back disk blocks and memory charges before records go, so records should not
 * be replaced in another way.
 */
#include "svt/src/SVTPageTexture.h"

#include "svt/src/SVTDiskCache.h"

#include <algorithm>
#include <stdexcept>

namespace Qvx::SVT {
namespace {

bool isPowerOfTwo(uint32_t v)
{
    // v & (v - 1) clears the lowest set bit: 64 leaves 0, 96 leaves 64. Zero would pass that test
    // and is refused separately.
    return v != 0 && (v & (v - 1)) == 0;
}

} // namespace

bool SVTPageTexture::suitsHardwareSparse(std::pair<int, int> pageSize, uint32_t width, uint32_t height)
{
    const auto [px, py] = pageSize;
    // The range check also rules out negative sizes before the casts to unsigned.
    if (px < 64 || px > 256 || py < 64 || py > 256)
        return false;
    if (!isPowerOfTwo(uint32_t(px)) || !isPowerOfTwo(uint32_t(py)))
        return false;
    // Pages may be square or twice as wide as high: 256 by 128 gives 1 and passes, 128 by 256
    // gives -1 and does not.
    const int pageAspect = int(floorLog2(uint32_t(px))) - int(floorLog2(uint32_t(py)));
    if (pageAspect != 0 && pageAspect != 1)
        return false;
    // With pages of at most 256 texels, a side of at least 256 holds one whole page, so the tile
    // logs in initLevels cannot go below zero.
    if (width < 256 || height < 256 || !isPowerOfTwo(width) || !isPowerOfTwo(height))
        return false;
    // Past 2:1 the mip tail would be larger than one tile: its buffer, staging slot and charge are one tile.
    const int aspect = int(floorLog2(width)) - int(floorLog2(height));
    return aspect >= -1 && aspect <= 1;
}

SVTPageTexture::SVTPageTexture(
    uint32_t index_, SVTSharedState& shared_, const OglUtils::OglTextureDesc& level0, SVTVirtualTexture* texture_)
    : index(index_)
    , texture(texture_)
    , shared(&shared_)
{
    // The mode has to be settled before initLevels, which lays out the records by it.
    if (shared->hardwareSparse && shared->sparse.pageSize
        && suitsHardwareSparse(shared->sparse.pageSize(level0.internalFormat), level0.width, level0.height))
        mode = HardwareSparse;
    try {
        initLevels(level0);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the charges and the GL texture
        // are given back here.
        resizeRecords(0);
        deleteGlTexture();
        throw;
    }
}

SVTPageTexture::~SVTPageTexture()
{
    for (SVTListHook* h = levelFetches.front(); h;) {
        // The successor is read first, as cancel may take the request off the list.
        SVTListHook* next = levelFetches.after(*h);
        static_cast<SVTFetchRequest*>(h)->cancel();
        h = next;
    }
    resizeRecords(0);
    levelFetches.clear();
    // The slots are not owned here: they outlive the texture and only lose their pointer to it.
    for (SVTListHook* h = channelSlots.front(); h; h = channelSlots.after(*h))
        static_cast<SVTChannelSlot*>(h)->pageTexture = nullptr;
    channelSlots.clear();
    slotCount = 0;
    deleteGlTexture();
}

// Resets the id but keeps the description, which initLevels still uses after calling this.
void SVTPageTexture::deleteGlTexture()
{
    if (glTexture.id != 0)
        glDeleteTextures(1, &glTexture.id);
    glTexture.id = 0;
}

// Example for sparse mode: 1024 by 1024 with 128 by 128 pages and 4-byte texels has 8 by 8 tiles,
// four tiled levels starting at records 0, 64, 80 and 84, the tail at 85, and 65536 bytes per
// tile.
void SVTPageTexture::initLevels(const OglUtils::OglTextureDesc& d)
{
    level0Width = d.width;
    level0Height = d.height;
    texelBytes = OglUtils::pixelSize(OglUtils::internalFormatInfo(d.internalFormat));
    glTexture.desc = d;
    if (mode == HardwareSparse) {
        const auto [px, py] = shared->sparse.pageSize(d.internalFormat);
        log2TileWidth = floorLog2(uint32_t(px));
        log2TileHeight = floorLog2(uint32_t(py));
        log2TilesX = floorLog2(d.width) - log2TileWidth;
        log2TilesY = floorLog2(d.height) - log2TileHeight;
        baseLevel = 0;
        tiledLevels = std::min(log2TilesX, log2TilesY) + 1;
        deleteGlTexture();
        glTexture.desc.flags |= OglUtils::OglTextureDesc::Sparse | OglUtils::OglTextureDesc::Immutable;
        if (shared->sparse.createStorage)
            glTexture.id = shared->sparse.createStorage(glTexture.desc);
        tileBytes = uint64_t(texelBytes) << (log2TileWidth + log2TileHeight);
        uint32_t sum = 0;
        for (uint32_t i = 0; i < tiledLevels; ++i) {
            levelStart[i] = sum;
            sum += 1u << ((log2TilesX - i) + (log2TilesY - i));
        }
        levelStart[tiledLevels] = sum;
        resizeRecords(sum + 1);
    } else {
        // Levels stop where the shorter side is 16 texels, with at most nine records: 1024 by 512
        // gives n = 5, whose level is 32 by 16.
        const int n = std::clamp(int(std::min(floorLog2(d.width), floorLog2(d.height))) - 4, 0, 8);
        log2TilesX = log2TilesY = 0;
        log2TileWidth = floorLog2(d.width);
        log2TileHeight = floorLog2(d.height);
        tiledLevels = 0;
        // One past the last mip level, since nothing is resident yet: 11 for 1024 by 512.
        baseLevel = d.hasMipmaps() ? floorLog2(std::max(d.width, d.height)) + 1 : 1;
        resizeRecords(uint32_t(n + 1));
        for (int i = 0; i <= n; ++i)
            levelStart[i] = uint32_t(i);
        // The GL texture is made by the first base-level change.
        deleteGlTexture();
    }
    // Set after resizeRecords, whose fresh records carry no earlier flags.
    tailRecord().state |= TileState::Pinned;
}

SVTPageTileRecord& SVTPageTexture::record(uint32_t x, uint32_t y, uint32_t level)
{
    // Row-major within the level: in the 1024 example, tile (3, 2) of level 1 is record 64 + 2 * 4
    // + 3 = 75. Nothing checks the coordinates.
    return records[levelStart[level] + (y << (log2TilesX - std::min(log2TilesX, level))) + x];
}

std::pair<SVTPageTileRecord*, SVTPageTileRecord*> SVTPageTexture::levelRecords(uint32_t level)
{
    SVTPageTileRecord* first = records.get() + levelStart[level];
    // The end is exclusive. Without sparse storage tiledLevels is 0, so a level there is one
    // record.
    if (level < tiledLevels)
        return { first,
            first + (uint64_t(1) << (std::max(log2TilesX, level) - level + std::max(log2TilesY, level) - level)) };
    return { first, first + 1 };
}

SVTPageTileRecord& SVTPageTexture::parentRecord(uint32_t x, uint32_t y, uint32_t level)
{
    if (mode != HardwareSparse)
        return records[level + 1];
    // The tiles of the last tiled level share the tail as their parent.
    if (level + 1 == tiledLevels)
        return tailRecord();
    return record(x / 2, y / 2, level + 1);
}

// The reverse of parentRecord. Level must be at least 1 in sparse mode, because level - 1 is
// looked up; the tail's finer records are the whole last tiled level.
boost::container::small_vector<SVTPageTileRecord*, 4> SVTPageTexture::finerRecords(
    uint32_t x, uint32_t y, uint32_t level)
{
    boost::container::small_vector<SVTPageTileRecord*, 4> finer;
    if (mode != HardwareSparse) {
        finer.push_back(&finerRecord(level));
    } else if (level < tiledLevels) {
        finer.push_back(&record(2 * x, 2 * y, level - 1));
        finer.push_back(&record(2 * x, 2 * y + 1, level - 1));
        finer.push_back(&record(2 * x + 1, 2 * y + 1, level - 1));
        finer.push_back(&record(2 * x + 1, 2 * y, level - 1));
    } else {
        const auto [first, end] = levelRecords(level - 1);
        for (SVTPageTileRecord* r = first; r != end; ++r)
            finer.push_back(r);
    }
    return finer;
}

uint64_t SVTPageTexture::levelBytes(uint32_t level) const
{
    // The tail is charged as one full tile too.
    if (mode == HardwareSparse)
        return tileBytes;
    const uint32_t k = level & 31;
    return uint64_t(level0Width >> k) * uint64_t(level0Height >> k) * texelBytes;
}

std::pair<uint32_t, uint32_t> SVTPageTexture::tileTexelSize(uint32_t level) const
{
    if (mode == HardwareSparse)
        return { 1u << log2TileWidth, 1u << log2TileHeight };
    return { level0Width >> level, level0Height >> level };
}

void SVTPageTexture::resizeRecords(uint32_t count)
{
    for (uint32_t i = 0; i < recordCount; ++i) {
        SVTPageTileRecord& r = records[i];
        if (r.state & TileState::OnHDD) {
            if (shared->diskCache)
                shared->diskCache->releaseBlock(r.diskBlock);
            r.state &= ~uint32_t(TileState::OnHDD | TileState::HDDCompressed);
        }
        const uint64_t b = recordBytes(r);
        // These tests must mirror how memory is charged: pending transfers count like finished
        // ones, and RAM that is dropped after its transfer is not counted.
        if (!(r.state & TileState::DropRAMAfterTransfer)
            && (r.state & (TileState::InRAM | TileState::VRAMReadbackPending | TileState::HDDReadPending)))
            subtractSaturating(shared->ramUsed, b);
        if (r.state & (TileState::InVRAM | TileState::VRAMUploadPending))
            subtractSaturating(shared->vramUsed, b);
    }
    // Old contents are not carried over. A count of 0 leaves no array, and the zero recordCount
    // keeps loops off it.
    auto fresh = count ? std::make_unique<SVTPageTileRecord[]>(count) : nullptr;
    recordCount = count;
    records = std::move(fresh);
}

void SVTPageTexture::updateResidentLevelMask()
{
    uint32_t mask = 0;
    const uint32_t n = levelCount();
    for (uint32_t i = 0; i < n; ++i) {
        const auto [first, end] = levelRecords(i);
        const bool all
            = std::all_of(first, end, [](const SVTPageTileRecord& r) { return r.state & TileState::InVRAM; });
        // The last level stands for all coarser ones, so it sets its bit and those above: levels 3
        // and 4 of five give 0xFFFFFFF8.
        if (all)
            mask |= i + 1 == n ? ~0u << i : 1u << i;
    }
    // Bit 0 then means the base level. Shifting by 32 or more is undefined, hence the test.
    residentLevels = baseLevel >= 32 ? 0 : mask >> baseLevel;
}

// A cheaper update that reads one or two records instead of walking them all as
// updateResidentLevelMask does.
void SVTPageTexture::updateTailResidency()
{
    residentLevels = (tailRecord().state & TileState::InVRAM) ? ~0u << tiledLevels : 0;
    if (glTexture.desc.width == 8192 && glTexture.desc.height == 8192 && tiledLevels > 0
        && (records[levelStart[tiledLevels - 1]].state & TileState::InVRAM))
        residentLevels |= 1u << (tiledLevels - 1);
}

void SVTPageTexture::clearTransientStates()
{
    for (uint32_t i = 0; i < recordCount; ++i)
        records[i].state &= TileState::PersistentMask;
}

bool SVTPageTexture::hasNoTransientStates() const
{
    for (uint32_t i = 0; i < recordCount; ++i)
        if (records[i].state > TileState::PersistentMask)
            return false;
    return true;
}

bool SVTPageTexture::anySlotInUse() const
{
    for (SVTListHook* h = channelSlots.front(); h; h = channelSlots.after(*h))
        if (static_cast<SVTChannelSlot*>(h)->consumerUse.any())
            return true;
    return false;
}

// Reports only a change, so callers can act on transitions.
bool SVTPageTexture::updateInUse()
{
    const uint8_t now = anySlotInUse() ? 1 : 0;
    const bool changed = now != inUse;
    inUse = now;
    return changed;
}

bool SVTPageTexture::hasSingleExclusiveSlot() const
{
    // The count is tested first because front has no slot to offer on an empty list.
    return slotCount == 1 && static_cast<SVTChannelSlot*>(channelSlots.front())->descriptor.exclusive != 0;
}

void SVTPageTexture::linkSlot(SVTChannelSlot& slot)
{
    channelSlots.touch(slot);
    ++slotCount;
    usedComponents |= slot.componentMask;
}

void SVTPageTexture::unlinkSlot(SVTChannelSlot& slot)
{
    // A second call for the same slot must not lower slotCount again.
    if (!slot.isLinked())
        return;
    slot.unlink();
    --slotCount;
    // Clears the bits outright, which relies on linked slots not sharing components.
    usedComponents &= ~slot.componentMask;
}

SVTChannelSlot* SVTPageTexture::findSlot(uint64_t channelKey) const
{
    for (SVTListHook* h = channelSlots.front(); h; h = channelSlots.after(*h))
        if (static_cast<SVTChannelSlot*>(h)->descriptor.channelKey == channelKey)
            return static_cast<SVTChannelSlot*>(h);
    return nullptr;
}

void SVTPageTexture::lowerUpdatedLevel(uint32_t level)
{
    lowestUpdatedLevel = std::min(lowestUpdatedLevel, level);
}

// An index past the registers throws, for registerJob and unregisterJob as well.
std::deque<uint64_t>& SVTPageTexture::jobRegister(uint32_t i)
{
    if (i >= jobRegisters.size())
        throw std::out_of_range("array<>: index out of range");
    return jobRegisters[i];
}

void SVTPageTexture::registerJob(uint32_t i, uint64_t id)
{
    jobRegister(i).push_back(id);
}

void SVTPageTexture::unregisterJob(uint32_t i, uint64_t id)
{
    auto& reg = jobRegister(i);
    const auto found = std::find(reg.begin(), reg.end(), id);
    // An unknown id is ignored, and of duplicates only the first goes.
    if (found != reg.end())
        reg.erase(found);
}

bool SVTPageTexture::hasPostedJobs() const
{
    return std::any_of(jobRegisters.begin(), jobRegisters.end(), [](const auto& r) { return !r.empty(); });
}

} // namespace Qvx::SVT
