/*
 * Keeps each tile record's state bits in step with the shared VRAM and RAM totals. A pending
 * transfer is charged to its destination when it is marked, not when it ends, so the totals
 * include bytes still on their way. The methods do not check whether a bit is already set or
 * clear, apart from the "keep" variants and the cancelling of RAM transfers, so calling one twice
 * charges or gives back twice.
 */
#include "svt/src/SVTTileAccounting.h"

#include "svt/src/SVTDiskCache.h"
#include "svt/src/SVTPageTexture.h"

namespace Qvx::SVT {

using namespace TileState;

SVTTileAccounting::SVTTileAccounting(SVTPageTexture& pageTexture, SVTSharedState& shared)
    : pageTexture_(&pageTexture)
    , shared_(shared)
{
}

SVTTileAccounting::SVTTileAccounting(uint64_t fixedBytes, SVTSharedState& shared)
    : fixedBytes_(fixedBytes)
    , shared_(shared)
{
}

uint64_t SVTTileAccounting::byteSize(const SVTPageTileRecord& r) const
{
    // A record must give the same size when it is charged and when it is released, or the totals
    // drift.
    return pageTexture_ ? pageTexture_->recordBytes(r) : fixedBytes_;
}

void SVTTileAccounting::markInVideoMemory(SVTPageTileRecord& r)
{
    r.state |= InVRAM;
    shared_.vramUsed += byteSize(r);
}

void SVTTileAccounting::dropFromVideoMemory(SVTPageTileRecord& r)
{
    r.state &= ~uint32_t(InVRAM);
    subtractSaturating(shared_.vramUsed, byteSize(r));
}

void SVTTileAccounting::markUploadPending(SVTPageTileRecord& r)
{
    r.state |= VRAMUploadPending;
    shared_.vramUsed += byteSize(r);
}

void SVTTileAccounting::cancelUploadPending(SVTPageTileRecord& r)
{
    r.state &= ~uint32_t(VRAMUploadPending);
    subtractSaturating(shared_.vramUsed, byteSize(r));
}

void SVTTileAccounting::markInRam(SVTPageTileRecord& r)
{
    r.state |= InRAM;
    shared_.ramUsed += byteSize(r);
}

void SVTTileAccounting::freeRam(SVTPageTileRecord& r)
{
    r.state &= ~uint32_t(InRAM);
    r.dropBuffer();
    subtractSaturating(shared_.ramUsed, byteSize(r));
}

void SVTTileAccounting::markReadbackPending(SVTPageTileRecord& r)
{
    r.state |= VRAMReadbackPending;
    shared_.ramUsed += byteSize(r);
}

void SVTTileAccounting::cancelRamPending(SVTPageTileRecord& r, uint32_t pendingBit)
{
    // The old state tells whether releaseRamCharge has already returned the bytes. For a
    // 65536-byte record, marking adds 65536, releasing subtracts it, and cancelling must then
    // subtract nothing.
    const uint32_t old = r.state;
    r.state = old & ~(pendingBit | DropRAMAfterTransfer);
    if (!(old & DropRAMAfterTransfer))
        subtractSaturating(shared_.ramUsed, byteSize(r));
}

void SVTTileAccounting::cancelReadbackPending(SVTPageTileRecord& r)
{
    cancelRamPending(r, VRAMReadbackPending);
}

void SVTTileAccounting::cancelReadbackKeepInVideoMemory(SVTPageTileRecord& r)
{
    // A record still resident already carries its VRAM charge, so the bit and the bytes are added
    // just when it was absent.
    const bool wasInVram = (r.state & InVRAM) != 0;
    cancelRamPending(r, VRAMReadbackPending);
    if (!wasInVram) {
        r.state |= InVRAM;
        shared_.vramUsed += byteSize(r);
    }
}

void SVTTileAccounting::markDiskReadPending(SVTPageTileRecord& r)
{
    r.state |= HDDReadPending;
    shared_.ramUsed += byteSize(r);
}

void SVTTileAccounting::cancelDiskReadPending(SVTPageTileRecord& r)
{
    cancelRamPending(r, HDDReadPending);
}

void SVTTileAccounting::releaseRamCharge(SVTPageTileRecord& r)
{
    // The transfer stays pending while its RAM charge is returned early; the bit records this for
    // cancelRamPending and restoreRamCharge.
    r.state |= DropRAMAfterTransfer;
    subtractSaturating(shared_.ramUsed, byteSize(r));
}

void SVTTileAccounting::restoreRamCharge(SVTPageTileRecord& r)
{
    r.state &= ~uint32_t(DropRAMAfterTransfer);
    shared_.ramUsed += byteSize(r);
}

void SVTTileAccounting::markDiskWritePending(SVTPageTileRecord& r)
{
    // No counter changes here, because a disk write claims no further RAM or VRAM.
    r.state |= HDDWritePending;
}

void SVTTileAccounting::clearDiskWritePending(SVTPageTileRecord& r)
{
    r.state &= ~uint32_t(HDDWritePending);
}

void SVTTileAccounting::cancelDiskWriteKeepInRam(SVTPageTileRecord& r)
{
    const bool wasInRam = (r.state & InRAM) != 0;
    r.state &= ~uint32_t(HDDWritePending);
    if (!wasInRam) {
        r.state |= InRAM;
        shared_.ramUsed += byteSize(r);
    }
}

void SVTTileAccounting::dropDiskCopy(SVTPageTileRecord& r)
{
    if (shared_.diskCache)
        shared_.diskCache->releaseBlock(r.diskBlock);
    // The bits are cleared even without a disk cache, so the record never claims a copy it cannot
    // read.
    r.state &= ~uint32_t(OnHDD | HDDCompressed);
}

} // namespace Qvx::SVT
