/*
 * Keeps the channels, page textures, tile requests and residency mask of a virtual texture in
 * step. Adding channels packs them into pages, and the modes and tile shapes of those pages decide
 * how the request table is laid out. Viewers write their bitmaps, which raises dirty flags;
 * updateVisibility later merges them into the class bitmaps and flags requests from the result.
 * updateResidencyMask works from the other end, turning page tile states into mask words, or
 * dropping the mask when requests cover whole levels. The flags are the only link between these
 * steps, so a change that raises none waits until something else does.
 */
#include "svt/src/SVTVirtualTexture.h"

#include "utils/src/HashCombine.h"
#include "utils/src/IntegerLog.h"

#include <algorithm>
#include <bitset>
#include <stdexcept>
#include <tuple>

namespace Qvx::SVT {
namespace {

// Log2 of the 64-texel tile that one cell of the grids and one texel of the residency mask stand
// for.
constexpr uint32_t kMinTileLog2 = 6;

// A tile counts from the moment its upload is pending, before the texels have arrived.
bool countsAgainstVram(uint32_t state)
{
    return (state & (TileState::InVRAM | TileState::VRAMUploadPending)) != 0;
}

// Pending readbacks and disk reads count as RAM already. A tile marked DropRAMAfterTransfer does
// not count, even while InRAM is still set.
bool countsAgainstRam(uint32_t state)
{
    return (state & (TileState::InRAM | TileState::VRAMReadbackPending | TileState::HDDReadPending)) != 0
        && (state & TileState::DropRAMAfterTransfer) == 0;
}

// A bit of a bitmap with the level and coordinates clamped to what it holds.
bool bitmapBit(const SVTTileBitmap& b, uint32_t x, uint32_t y, uint32_t level)
{
    // The level has to be clamped first, because the grid used to clamp x and y is that of the
    // clamped level. gx and gy are log2 sizes.
    level = std::min(level, b.levelCount() - 1);
    const auto [gx, gy] = b.levelGrid(level);
    return b.testTile(std::min(x, (1u << gx) - 1), std::min(y, (1u << gy) - 1), level);
}

// The class bitmap a request of tile height 2^log2Height at `level` reads.
const SVTTileBitmap& classFor(const std::array<SVTTileBitmap, 3>& classes, uint32_t log2Height, uint32_t level)
{
    const SVTTileBitmap& c0 = classes[0];
    // The height picks the class (64 gives 0, 128 gives 1, 256 gives 2), but coarse levels fall
    // back to finer classes. On a 16x16 grid with height 2^8, level 3 gives min(2, 4 - 3 + 1) = 2,
    // level 4 gives 1 and level 5 gives 0. The signed arithmetic lets levels past the grid go
    // negative and clamp to 0.
    const int k = std::min(
        int(log2Height) - int(kMinTileLog2), int(std::min(c0.log2TilesX(), c0.log2TilesY())) - int(level) + 1);
    return classes[std::size_t(std::clamp(k, 0, 2))];
}

// Pairs a channel with the layout of its stored format, so that sorting and packing need no
// repeated lookups.
struct ChannelInfo
{
    SVTChannelDescriptor descriptor;
    OglUtils::OglFormatInfo format;
};

} // namespace

int32_t residencyMaskShift(uint32_t w, uint32_t h)
{
    // Indexed by (h - 6) * 3 + (w - 6). The fields lie end to end, each with 13 - max(w, h) bits:
    // 64x64 has bits 0-6, 128x64 bits 7-12, 128x128 bits 13-18, 256x128 bits 19-23 and 256x256
    // bits 24-28. Changing one width moves all the fields after it.
    static const int32_t table[9] = { 0, 7, -1, -1, 13, 19, -1, -1, 24 };
    if (w < 6 || w > 8 || h < 6 || h > 8)
        return -1;
    return table[(h - 6) * 3 + (w - 6)];
}

uint32_t residencyLevelMask(uint32_t w, uint32_t h)
{
    // For example 256x128 tiles give 13 - 8 = 5 levels, so 0x1F. The mask is not shifted;
    // residencyMaskShift gives its place in the word.
    return (1u << (13 - std::max(w, h))) - 1;
}

// The order of the two combines matters, and negative keys are sign-extended to 64 bits before
// mixing. Width, height and addressing take no part, so descriptors that differ only in those
// share a key.
uint64_t SVTVirtualTexture::computeKey(const SVTTextureDescriptor& d)
{
    uint64_t h = d.identifier;
    hashCombine64(h, uint64_t(int64_t(d.keyA)));
    hashCombine64(h, uint64_t(int64_t(d.keyB)));
    return h;
}

GLenum SVTVirtualTexture::storedFormat(GLenum f)
{
    switch (f) {
    case 0:
    case GL_RGB:
    case GL_RGB8:
        return GL_RGBA8;
    case GL_SRGB8:
        return GL_SRGB8_ALPHA8;
    case GL_RGB16:
        return GL_RGBA16;
    case GL_RGB16F:
        return GL_RGBA16F;
    case GL_RGB32F:
        return GL_RGBA32F;
    case GL_RGB8UI:
        return GL_RGBA8UI;
    case GL_RGB16UI:
        return GL_RGBA16UI;
    default:
        return OglUtils::internalFormatInfo(f).count != 0 ? f : 0;
    }
}

SVTVirtualTexture::SVTVirtualTexture(SVTSharedState& shared, const SVTTextureDescriptor& d, int32_t index_)
    : sharedState(&shared)
    , descriptor(d)
    , key(computeKey(d))
    , index(index_)
{
    // Rounds the side up to a power of two and counts 64-texel tiles in log2: 1000 texels round to
    // 1024 = 2^10, giving 4, or 16 tiles. Sides of 64 or less, zero and negative ones included,
    // give 0, a single tile.
    const auto gridLog = [](int32_t side) {
        return uint32_t(std::max(ceilLog2(uint64_t(std::max(side, 1))), int32_t(kMinTileLog2))) - kMinTileLog2;
    };
    log2TilesX = gridLog(d.width);
    log2TilesY = gridLog(d.height);
    for (SVTTileBitmap& b : viewerBitmaps)
        b = SVTTileBitmap(log2TilesX, log2TilesY);
    // Class c has tiles 2^c times larger, so its grid shrinks by c in log2. Taking the maximum
    // first keeps the unsigned subtraction from wrapping on small textures, where the grid stops
    // at one tile.
    for (uint32_t c = 0; c < classBitmaps.size(); ++c)
        classBitmaps[c] = SVTTileBitmap(std::max(log2TilesX, c) - c, std::max(log2TilesY, c) - c);
}

SVTVirtualTexture::~SVTVirtualTexture()
{
    // Slots go before pages because they hold raw pointers to them.
    channelSlots.clear();
    pages.clear();
    requests.entries.reset();
    requests.entryCount = 0;
    if (residencyMask.id != 0)
        glDeleteTextures(1, &residencyMask.id);
    residencyMask = {};
}

SVTPageTexture& SVTVirtualTexture::createPage(GLenum format)
{
    const OglUtils::OglTextureDesc desc { uint32_t(descriptor.width), uint32_t(descriptor.height),
        OglUtils::OglTextureDesc::Mipmaps | OglUtils::OglTextureDesc::Immutable, format };
    // Ids are never handed out twice, and since the map is ordered by id, loops over the pages run
    // in creation order. The page is held by unique_ptr, so the returned reference survives the
    // map moving its elements.
    const uint32_t id = nextPageId++;
    auto page = std::make_unique<SVTPageTexture>(id, *sharedState, desc, this);
    SVTPageTexture& result = *page;
    pages.emplace(id, std::move(page));
    return result;
}

void SVTVirtualTexture::addChannels(const std::vector<SVTChannelDescriptor>& channels)
{
    std::vector<ChannelInfo> infos;
    for (SVTChannelDescriptor c : channels) {
        c.internalFormat = int32_t(storedFormat(GLenum(c.internalFormat)));
        // Keys are checked against the slots and against this batch too, since slots are created
        // only after packing. The first descriptor with a given key wins.
        const bool duplicate = channelSlots.count(c.channelKey) != 0
            || std::any_of(infos.begin(), infos.end(),
                [&](const ChannelInfo& i) { return i.descriptor.channelKey == c.channelKey; });
        if (c.internalFormat == 0 || duplicate)
            continue;
        infos.push_back({ c, OglUtils::internalFormatInfo(GLenum(c.internalFormat)) });
    }
    // Brings channels that may share a page next to each other: non-exclusive ones first, then by
    // component type, then from few components to many. The packing loop only looks at neighbours,
    // so it depends on this order.
    std::stable_sort(infos.begin(), infos.end(), [](const ChannelInfo& a, const ChannelInfo& b) {
        return std::make_tuple(a.descriptor.exclusive, a.format.type, a.format.count)
            < std::make_tuple(b.descriptor.exclusive, b.format.type, b.format.count);
    });
    for (std::size_t p = 0; p < infos.size();) {
        const ChannelInfo& first = infos[p];
        uint32_t total = first.format.count;
        std::size_t end = p + 1;
        if (total < 4 && !first.descriptor.exclusive) {
            // Greedy fill up to four components. Counts 1, 1, 2 of one type share a page with
            // masks 0x1, 0x2 and 0xC; with 1, 1, 1, 4 the last one would exceed four and starts
            // the next page.
            while (end < infos.size() && total < 4 && !infos[end].descriptor.exclusive
                && infos[end].format.type == first.format.type && total + infos[end].format.count <= 4) {
                total += infos[end].format.count;
                ++end;
            }
        }
        OglUtils::OglFormatInfo pageFormat = first.format;
        // Three packed components get a four-component page, whose spare component addChannel can
        // fill later.
        pageFormat.count = total == 3 ? 4 : total;
        // A single channel keeps its own format (sRGB and integer rows have no narrower page formats).
        const GLenum format
            = end == p + 1 ? GLenum(first.descriptor.internalFormat) : OglUtils::internalFormatFor(pageFormat);
        SVTPageTexture& page = createPage(format);
        uint32_t shift = 0;
        for (std::size_t i = p; i < end; ++i) {
            const uint32_t mask = ((1u << infos[i].format.count) - 1) << shift;
            shift += infos[i].format.count;
            channelSlots.emplace(
                infos[i].descriptor.channelKey, std::make_unique<SVTChannelSlot>(infos[i].descriptor, page, mask));
        }
        p = end;
    }
    refreshRequests();
}

void SVTVirtualTexture::addChannel(const SVTChannelDescriptor& channel)
{
    SVTChannelDescriptor c = channel;
    c.internalFormat = int32_t(storedFormat(GLenum(c.internalFormat)));
    if (c.internalFormat == 0 || channelSlots.count(c.channelKey) != 0)
        return;
    const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(GLenum(c.internalFormat));
    const uint32_t need = (1u << info.count) - 1;
    SVTPageTexture* target = nullptr;
    uint32_t mask = need;
    // A four-component channel could only fit an empty page, so it skips the search and gets a new
    // one.
    if (!c.exclusive && info.count <= 3) {
        for (auto& [id, page] : pages) {
            const OglUtils::OglFormatInfo pageInfo = OglUtils::internalFormatInfo(page->glTexture.desc.internalFormat);
            const uint32_t used = page->usedComponents;
            // The component count is only a quick rejection; the free components may still not be
            // adjacent, which the shift loop below tests.
            if (used == 0xF || page->hasSingleExclusiveSlot() || pageInfo.type != info.type
                || std::bitset<4>(used).count() + info.count > 4)
                continue;
            const uint32_t free = ((1u << pageInfo.count) - 1) & ~used;
            for (uint32_t shift = 0; shift < 4; ++shift) {
                // A channel needs a contiguous run of free components. With used 0x7 on a
                // four-component page, one component fits at shift 3, mask 0x8. With used 0x5, two
                // are free but not adjacent, so a two-component channel moves on to the next page.
                if (((free >> shift) & need) == need) {
                    target = page.get();
                    mask = need << shift;
                    break;
                }
            }
            if (target)
                break;
        }
    }
    if (!target)
        target = &createPage(GLenum(c.internalFormat));
    channelSlots.emplace(c.channelKey, std::make_unique<SVTChannelSlot>(c, *target, mask));
    refreshRequests();
}

bool SVTVirtualTexture::removeChannel(uint64_t channelKey)
{
    const auto it = channelSlots.find(channelKey);
    if (it == channelSlots.end())
        return false;
    // The page pointer must be read before the erase destroys the slot. The test after it relies
    // on the slot's destruction having given its components back, so that the page goes with its
    // last channel.
    SVTPageTexture* page = it->second->pageTexture;
    channelSlots.erase(it);
    if (page && page->usedComponents == 0)
        pages.erase(page->index);
    return true;
}

SVTChannelSlot* SVTVirtualTexture::findSlot(uint64_t channelKey) const
{
    const auto it = channelSlots.find(channelKey);
    return it == channelSlots.end() ? nullptr : it->second.get();
}

bool SVTVirtualTexture::setChannelUsage(uint32_t viewer, std::vector<uint64_t> keys)
{
    // The slots are iterated in key order, so sorted keys allow a single merge pass. Keys without
    // a slot and repeated keys are stepped over by the inner loop.
    std::sort(keys.begin(), keys.end());
    auto k = keys.begin();
    bool changed = false;
    for (auto& [slotKey, slot] : channelSlots) {
        while (k != keys.end() && *k < slotKey)
            ++k;
        const bool used = k != keys.end() && *k == slotKey;
        if (used)
            ++k;
        if (viewer >= kViewerCount)
            throw std::out_of_range("invalid bitset<N> position");
        // Only the comparison may be short-circuited; the bit is still written for each slot.
        changed = changed || slot->consumerUse.test(viewer) != used;
        slot->setConsumerUse(viewer, used);
    }
    if (changed)
        reviewPending = true;
    return changed;
}

SVTTileBitmap& SVTVirtualTexture::viewerBitmap(uint32_t viewer)
{
    if (viewer >= kViewerCount)
        throw std::out_of_range("vector::at out of range");
    // The flags are raised before the caller has written anything. A reference kept past the next
    // updateVisibility and written then would go unnoticed, so fetch it again for each round of
    // writes.
    reviewPending = true;
    visibilityDirty = true;
    return viewerBitmaps[viewer];
}

void SVTVirtualTexture::clearViewer(uint32_t viewer)
{
    viewerBitmap(viewer).clear();
}

bool SVTVirtualTexture::takeReviewPending()
{
    return std::exchange(reviewPending, false);
}

bool SVTVirtualTexture::isIdle() const
{
    return std::all_of(pages.begin(), pages.end(), [](const auto& p) { return p.second->hasNoTransientStates(); });
}

void SVTVirtualTexture::updateVisibility()
{
    if (!visibilityDirty)
        return;
    visibilityDirty = false;
    // Class 0 is the union of the viewers, and each later class is reduced from the one before, so
    // the order of these steps is fixed.
    classBitmaps[0].clear();
    for (const SVTTileBitmap& v : viewerBitmaps)
        classBitmaps[0].unite(v);
    for (uint32_t c = 1; c < classBitmaps.size(); ++c)
        classBitmaps[c].reduceFrom(classBitmaps[c - 1]);

    if (requests.mode == SVTTileRequestTable::Tiles) {
        const uint32_t rw = requests.log2CellWidth, rh = requests.log2CellHeight;
        for (uint32_t e = 0; e < requests.entryCount; ++e) {
            SVTTileRequestEntry& entry = requests.entries[e];
            // An address holds x in bits 0-11, y in bits 12-23 and the level above: 0x02003005 is
            // x 5, y 3, level 2.
            const uint32_t x = entry.address & 0xFFF, y = (entry.address >> 12) & 0xFFF, level = entry.address >> 24;
            const SVTTileBitmap& b = classFor(classBitmaps, rh, level);
            // The class follows the cell height, so a cell twice as wide as it is high covers two
            // columns of it: cell x = 3 of 128x64 reads columns 6 and 7. Once the level has shrunk
            // to one column, there is nothing to split.
            const bool visible = (rw == rh || level >= b.log2TilesX())
                ? bitmapBit(b, x, y, level)
                : bitmapBit(b, 2 * x, y, level) || bitmapBit(b, 2 * x + 1, y, level);
            entry.flags = visible ? entry.flags | RequestFlag::Visible : entry.flags & ~RequestFlag::Visible;
            if (visible)
                sharedState->lruList.touch(entry);
        }
        return;
    }
    finestNeededLevel = -1;
    const std::vector<uint32_t> counts = classBitmaps[0].countPerLevel();
    bool needed = false;
    for (uint32_t e = 0; e < requests.entryCount; ++e) {
        SVTTileRequestEntry& entry = requests.entries[e];
        const uint32_t level = entry.address >> 24;
        const uint32_t n = level < counts.size() ? counts[level] : 0;
        // Once one level has visible tiles, all later entries are needed too, even with a count of
        // 0. This makes finestNeededLevel the finest only if the entries run from level 0 upwards;
        // it stays -1 when nothing is visible.
        if (!needed && n > 0) {
            needed = true;
            finestNeededLevel = int32_t(level);
        }
        // The visible tile count goes above bit 8, while the low byte keeps its flags except
        // Visible, which is set anew. A count of 3 with HasVRAMTiles on a needed level gives
        // 0x303.
        entry.flags = (n << 8) | ((entry.flags & 0xFEu) | (needed ? RequestFlag::Visible : 0u));
        if (needed)
            sharedState->lruList.touch(entry);
    }
}

void SVTVirtualTexture::refreshRequests()
{
    const int32_t startMode = requests.mode;
    bool whole = false;
    uint32_t maxW = 0, maxH = 0;
    for (const auto& [id, page] : pages) {
        // One page that is not hardware sparse is enough to switch the whole texture to
        // whole-level requests.
        if (page->mode != SVTPageTexture::HardwareSparse) {
            whole = true;
            break;
        }
        // A request cell takes the largest tile width and height among the pages, so a page with
        // smaller tiles has several of them under one cell.
        maxW = std::max(maxW, page->log2TileWidth);
        maxH = std::max(maxH, page->log2TileHeight);
    }
    const uint32_t w = uint32_t(descriptor.width), h = uint32_t(descriptor.height);
    if (whole) {
        if (startMode == SVTTileRequestTable::WholeLevels)
            return;
        requests.rebuildWholeLevels(this, w, h);
    } else {
        if (pages.empty())
            return;
        if (startMode == SVTTileRequestTable::Tiles && requests.log2CellWidth == maxW
            && requests.log2CellHeight == maxH)
            return;
        requests.rebuildTiles(this, w, h, maxW, maxH);
    }
    // The rebuilt entries have not been matched against the bitmaps yet, so the next
    // updateVisibility must not return early.
    visibilityDirty = true;
    if (startMode == SVTTileRequestTable::Empty)
        return;
    // A table that replaces another has to pick up the tiles already loaded or in flight from the
    // page records. This runs after the rebuild because evaluateRequest reads the new mode and
    // cell size.
    for (uint32_t e = 0; e < requests.entryCount; ++e) {
        SVTTileRequestEntry& entry = requests.entries[e];
        evaluateRequest(entry.address, entry);
        if (entry.flags & (RequestFlag::HasVRAMTiles | RequestFlag::HasRAMTiles))
            sharedState->lruList.touch(entry);
    }
}

// Flags are only added here, never cleared, so the entry must not carry stale RAM or VRAM flags
// when it comes in.
void SVTVirtualTexture::evaluateRequest(uint32_t address, SVTTileRequestEntry& entry)
{
    const uint32_t x = address & 0xFFF, y = (address >> 12) & 0xFFF, level = address >> 24;
    const auto note = [&entry](const SVTPageTileRecord& r) {
        if (countsAgainstRam(r.state))
            entry.flags |= RequestFlag::HasRAMTiles;
        if (countsAgainstVram(r.state))
            entry.flags |= RequestFlag::HasVRAMTiles;
    };
    for (auto& [id, page] : pages) {
        SVTPageTexture& p = *page;
        if (requests.mode == SVTTileRequestTable::Tiles) {
            if (p.mode != SVTPageTexture::HardwareSparse || level > p.tiledLevels)
                continue;
            // The level just past the tiled ones stands for the page's mip tail, which has a
            // single record; coarser levels have no request of their own for this page.
            if (level == p.tiledLevels) {
                note(p.tailRecord());
                continue;
            }
            // Log2 of how many page tiles lie across one cell. With 256-texel cells and 128-texel
            // tiles the shift is 1, so cell x = 3 covers tiles 6 and 7. It is limited by the
            // level's remaining columns and never goes below 0.
            const int sx = std::max(
                0, std::min(int(p.log2TilesX) - int(level), int(requests.log2CellWidth) - int(p.log2TileWidth)));
            const int sy = std::max(
                0, std::min(int(p.log2TilesY) - int(level), int(requests.log2CellHeight) - int(p.log2TileHeight)));
            const uint32_t gx = 1u << (std::max(p.log2TilesX, level) - level);
            const uint32_t gy = 1u << (std::max(p.log2TilesY, level) - level);
            for (uint32_t ty = y << sy; ty < std::min((y + 1) << sy, gy); ++ty)
                for (uint32_t tx = x << sx; tx < std::min((x + 1) << sx, gx); ++tx)
                    note(p.record(tx, ty, level));
        } else if (p.levelCount() > level) {
            const auto [first, end] = p.levelRecords(level);
            std::for_each(first, end, note);
        }
    }
}

bool SVTVirtualTexture::isTileVisible(uint32_t x, uint32_t y, uint32_t level, uint32_t pw, uint32_t ph) const
{
    const SVTTileBitmap& b = classFor(classBitmaps, ph, level);
    // Follows the same rule as updateVisibility, but with the shape of a page tile in place of the
    // request cell.
    if (pw != ph && level < b.log2TilesX())
        return bitmapBit(b, 2 * x, y, level) || bitmapBit(b, 2 * x + 1, y, level);
    return bitmapBit(b, x, y, level);
}

bool SVTVirtualTexture::anyVisibleAtLevel(uint32_t level) const
{
    return classBitmaps[0].anyInLevel(std::min(level, classBitmaps[0].levelCount() - 1));
}

void SVTVirtualTexture::updateResidencyMask()
{
    if (requests.mode == SVTTileRequestTable::Tiles) {
        bool changed = false;
        for (auto& [id, page] : pages)
            changed = page->updateInUse() || changed;
        if (changed || residencyDirty)
            rebuildResidencyMask();
    } else if (requests.mode == SVTTileRequestTable::WholeLevels && residencyDirty) {
        releaseResidencyMask();
    }
    residencyDirty = false;
}

void SVTVirtualTexture::rebuildResidencyMask()
{
    const uint32_t columns = 1u << log2TilesX, rows = 1u << log2TilesY;
    std::vector<uint32_t> words(std::size_t(columns) * rows, 0u);
    std::array<std::vector<SVTPageTexture*>, 9> buckets;
    for (auto& [id, page] : pages) {
        SVTPageTexture& p = *page;
        // The range checks keep the bucket index within 0-8. Pages left out here still have their
        // resident level mask updated below.
        if (p.mode == SVTPageTexture::HardwareSparse && p.tiledLevels > 0 && p.inUse && p.log2TileWidth >= 6
            && p.log2TileWidth <= 8 && p.log2TileHeight >= 6 && p.log2TileHeight <= 8)
            buckets[(p.log2TileWidth - 6) + 3 * (p.log2TileHeight - 6)].push_back(&p);
        p.updateResidentLevelMask();
    }
    for (uint32_t i = 0; i < 3; ++i) {
        for (uint32_t j = 0; j < 3; ++j) {
            const std::vector<SVTPageTexture*>& bucket = buckets[j + 3 * i];
            const int32_t t = residencyMaskShift(j + 6, i + 6);
            if (bucket.empty() || t < 0)
                continue;
            // Stops where the grid runs out of levels and at the width of the shape's bit field,
            // so no bit spills into the next field. With 128x128 tiles on a 4096-texel square this
            // is min(6 - 1 + 1, 13 - 7) = 6. The value may be negative, hence the signed
            // comparison.
            const int levels = std::min(
                std::min(int(log2TilesY) - int(i), int(log2TilesX) - int(j)) + 1, 13 - (6 + int(std::max(i, j))));
            SVTPageTexture& first = *bucket.front();
            for (uint32_t g = 0; int(g) < levels && g < first.levelCount(); ++g) {
                const uint32_t gx = g < first.tiledLevels ? std::max(first.log2TilesX, g) - g : 0;
                const uint32_t gy = g < first.tiledLevels ? std::max(first.log2TilesY, g) - g : 0;
                const auto [begin, end] = first.levelRecords(g);
                for (SVTPageTileRecord* r = begin; r != end; ++r) {
                    const uint32_t running = first.recordIndex(*r);
                    // A tile counts as resident only if all the bucket's pages have it in VRAM,
                    // since they share one bit. The first page's record index is used for the
                    // others, which works because they have the same tile shape and texture size.
                    const bool resident = std::all_of(bucket.begin(), bucket.end(), [running](SVTPageTexture* p) {
                        return running < p->recordCount && (p->recordAt(running).state & TileState::InVRAM) != 0;
                    });
                    if (!resident)
                        continue;
                    const uint32_t n = uint32_t(r - begin);
                    // Records of a level run row by row: with 8 columns (gx = 3), record 21 is x
                    // 5, y 2.
                    const uint32_t x = n & ((1u << gx) - 1), y = n >> gx;
                    // A tile at level g spans 2^(g + j) by 2^(g + i) mask texels. At level 1 with
                    // 128-texel tiles that is 4, so x = 2 marks columns 8 to 11.
                    const uint32_t sx = g + j, sy = g + i;
                    for (uint32_t row = y << sy; row < std::min((y + 1) << sy, rows); ++row)
                        for (uint32_t col = x << sx; col < std::min((x + 1) << sx, columns); ++col)
                            words[std::size_t(row) * columns + col] |= 1u << (uint32_t(t) + g);
                }
                (void)gy;
            }
        }
    }
    // The mask's size depends only on the tile grid, which is fixed at construction, so the
    // immutable texture is created once and later only refilled.
    if (residencyMask.id == 0) {
        residencyMask.id = OglUtils::createTexture(GL_TEXTURE_2D);
        residencyMask.desc = { columns, rows, OglUtils::OglTextureDesc::Immutable, GL_R32UI };
        OglUtils::setTextureData(residencyMask.id, residencyMask.desc, words.data(), GL_RED_INTEGER);
    } else {
        residencyMask.setData(words.data(), GL_RED_INTEGER);
    }
}

void SVTVirtualTexture::releaseResidencyMask()
{
    for (auto& [id, page] : pages)
        page->updateResidentLevelMask();
    if (residencyMask.id != 0)
        glDeleteTextures(1, &residencyMask.id);
    // A zero id makes the next rebuild create the texture again and keeps the destructor from
    // deleting it twice.
    residencyMask.id = 0;
}

} // namespace Qvx::SVT
