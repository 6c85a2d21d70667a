/*
 * Counts down what level readers still wait for and lays out the entries that stand for tiles. A
 * channel slot stays linked to its page texture while it lives and supplies the sizes a fetch
 * request needs. prepare() must run before deliveries, because it sets the count that they bring
 * to zero; reaching zero or cancelling leads to finish(), which reports to the list's completion.
 * Tile-request tables are rebuilt as a whole, with one entry or a grid of cells per level.
 */
#include "svt/src/SVTChannelSlot.h"

#include "oglutils/src/OglCapabilities.h"
#include "svt/src/SVTPageTexture.h"
#include "utils/src/IntegerLog.h"

#include <algorithm>
#include <stdexcept>

namespace Qvx::SVT {
SVTChannelSlot::SVTChannelSlot(
    const SVTChannelDescriptor& descriptor_, SVTPageTexture& pageTexture_, uint32_t componentMask_)
    : descriptor(descriptor_)
    , pageTexture(&pageTexture_)
    , componentMask(componentMask_)
{
    pageTexture->linkSlot(*this);
}

SVTChannelSlot::~SVTChannelSlot()
{
    if (pageTexture)
        pageTexture->unlinkSlot(*this);
    unlink();
}

void SVTChannelSlot::setConsumerUse(uint32_t viewer, bool used)
{
    consumerUse.set(viewer, used); // throws std::out_of_range past viewer 1
}

uint64_t SVTChannelSlot::levelRowPitch(uint32_t level) const
{
    const uint64_t pixel = OglUtils::pixelSize(OglUtils::internalFormatInfo(GLenum(descriptor.internalFormat)));
    const uint64_t width = std::max<uint64_t>(pageTexture->level0Width >> level, 1);
    // With one-byte pixels, a width of 256 and a pack alignment of 4, level 7 has 2 bytes per row
    // and is raised to 4.
    return std::max<uint64_t>(pixel * width, uint64_t(OglUtils::packAlignment()));
}

uint64_t SVTChannelSlot::levelByteSize(uint32_t level) const
{
    return levelRowPitch(level) * std::max<uint64_t>(pageTexture->level0Height >> level, 1);
}

SVTFetchRequest::SVTFetchRequest(SVTFetchRequestList& list_, const SVTLevelFetchRecord& record_)
    : record(record_)
    , formatInfo(OglUtils::internalFormatInfo(record_.imageDesc.internalFormat))
    , list(&list_)
{
}

void SVTFetchRequest::prepare(const SVTChannelSlot& slot)
{
    componentMask = slot.componentMask;
    if (!record.destination) {
        ownedPixels = std::make_unique<uint8_t[]>(slot.levelByteSize(record.level));
        record.destination = ownedPixels.get();
    }
    if (record.rowPitch == 0)
        record.rowPitch = slot.levelRowPitch(record.level);
    const SVTPageTexture& page = *slot.pageTexture;
    if (page.mode == SVTPageTexture::HardwareSparse && record.level < page.tiledLevels) {
        // The max keeps the unsigned subtraction from wrapping: with log2TilesX 3, level 1 has 4
        // tiles across and level 5 has 1.
        tilesX = 1u << (std::max(page.log2TilesX, record.level) - record.level);
        tilesY = 1u << (std::max(page.log2TilesY, record.level) - record.level);
        remaining = tilesX * tilesY;
        delivered.assign(remaining, false);
    } else {
        remaining = 1;
    }
}

void SVTFetchRequest::markDelivered(uint32_t x, uint32_t y)
{
    delivered[y * tilesX + x] = true;
    countDown();
}

void SVTFetchRequest::countDown()
{
    // Deliveries that arrive after cancel() end here, so completion is not reported twice.
    if (remaining == 0)
        return;
    if (--remaining == 0)
        finish();
}

void SVTFetchRequest::cancel()
{
    if (remaining == 0)
        return;
    // Cleared before finish(), which would otherwise count this request as waiting.
    remaining = 0;
    finish();
}

// The list is read again after requestFinished(), so that callback must not destroy the request.
// Unprepared requests count as waiting and hold back allFinished().
void SVTFetchRequest::finish()
{
    unlink();
    list->completion.requestFinished(record);
    if (!list->anyWaiting())
        list->completion.allFinished();
}

SVTFetchRequest& SVTFetchRequestList::add(const SVTLevelFetchRecord& record)
{
    // Held by pointer, so the returned reference stays valid when the vector grows.
    requests.push_back(std::make_unique<SVTFetchRequest>(*this, record));
    return *requests.back();
}

bool SVTFetchRequestList::anyWaiting() const
{
    return std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r->remaining != 0; });
}

uint32_t coarsestWholeLevel(uint32_t width, uint32_t height)
{
    // The cast to int lets small textures go negative before the clamp: 8 x 8 gives 3 - 4, so 0;
    // 1024 x 256 gives 8 - 4 = 4.
    return uint32_t(std::clamp(int(std::min(ceilLog2(width), ceilLog2(height))) - 4, 0, 8));
}

void SVTTileRequestTable::rebuildWholeLevels(SVTVirtualTexture* texture, uint32_t width, uint32_t height)
{
    log2CellsX = ceilLog2(width);
    log2CellsY = ceilLog2(height);
    mode = WholeLevels;
    levels = coarsestWholeLevel(width, height) + 1;
    entryCount = levels;
    entries = std::make_unique<SVTTileRequestEntry[]>(entryCount);
    for (uint32_t i = 0; i < levels; ++i) {
        levelStart[i] = i;
        entries[i].address = i << 24;
        entries[i].texture = texture;
    }
}

void SVTTileRequestTable::rebuildTiles(
    SVTVirtualTexture* texture, uint32_t width, uint32_t height, uint32_t cellLog2Width, uint32_t cellLog2Height)
{
    // From 16 texels on, floorLog2 is at least 4, so the subtraction for the level count cannot
    // wrap.
    if (width < 16 || height < 16)
        throw std::invalid_argument("A tile-request table needs a texture of at least 16 x 16 texels");
    log2CellWidth = cellLog2Width;
    log2CellHeight = cellLog2Height;
    log2CellsX = floorLog2(width) - std::min(floorLog2(width), cellLog2Width);
    log2CellsY = floorLog2(height) - std::min(floorLog2(height), cellLog2Height);
    mode = Tiles;
    levels = std::min(floorLog2(width), floorLog2(height)) - 4;
    levels = std::max(levels, 1u);
    uint32_t count = 0;
    uint32_t gridX[10] = {};
    uint32_t gridY[10] = {};
    for (uint32_t i = 0; i < levels; ++i) {
        levelStart[i] = count;
        // The last two levels keep a zero exponent, one entry each. For 1024 x 1024 with cells of
        // 128 there are 6 levels of 64, 16, 4, 1, 1 and 1 entries, 87 in all.
        if (i + 2 < levels) {
            gridX[i] = std::max(log2CellsX, i) - i;
            gridY[i] = std::max(log2CellsY, i) - i;
        }
        count += 1u << (gridX[i] + gridY[i]);
    }
    entryCount = count;
    // Replacing the array destroys the former entries, which unlink themselves from their list.
    entries = std::make_unique<SVTTileRequestEntry[]>(entryCount);
    uint32_t e = 0;
    // Same order as the counting above, so a level's entries begin at its levelStart and run row
    // by row.
    for (uint32_t i = 0; i < levels; ++i)
        for (uint32_t y = 0; y < (1u << gridY[i]); ++y)
            for (uint32_t x = 0; x < (1u << gridX[i]); ++x, ++e) {
                entries[e].address = packTileAddress(x, y, i);
                entries[e].texture = texture;
            }
}

} // namespace Qvx::SVT
