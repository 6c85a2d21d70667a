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

uint64_t SVTTileAccounting::byteSize(const SVTTileRecord& r) const
{
    return pageTexture_ ? pageTexture_->recordBytes(r) : fixedBytes_;
}

void SVTTileAccounting::markInVideoMemory(SVTTileRecord& r)
{
    r.state |= InVRAM;
    shared_.vramUsed += byteSize(r);
}

void SVTTileAccounting::dropFromVideoMemory(SVTTileRecord& r)
{
    r.state &= ~uint32_t(InVRAM);
    subtractSaturating(shared_.vramUsed, byteSize(r));
}

void SVTTileAccounting::markUploadPending(SVTTileRecord& r)
{
    r.state |= VRAMUploadPending;
    shared_.vramUsed += byteSize(r);
}

void SVTTileAccounting::cancelUploadPending(SVTTileRecord& r)
{
    r.state &= ~uint32_t(VRAMUploadPending);
    subtractSaturating(shared_.vramUsed, byteSize(r));
}

void SVTTileAccounting::markInRam(SVTTileRecord& r)
{
    r.state |= InRAM;
    shared_.ramUsed += byteSize(r);
}

void SVTTileAccounting::freeRam(SVTTileRecord& r)
{
    r.state &= ~uint32_t(InRAM);
    r.dropBuffer();
    subtractSaturating(shared_.ramUsed, byteSize(r));
}

void SVTTileAccounting::markReadbackPending(SVTTileRecord& r)
{
    r.state |= VRAMReadbackPending;
    shared_.ramUsed += byteSize(r);
}

void SVTTileAccounting::cancelRamPending(SVTTileRecord& r, uint32_t pendingBit)
{
    const uint32_t old = r.state;
    r.state = old & ~(pendingBit | DropRAMAfterTransfer);
    if (!(old & DropRAMAfterTransfer))
        subtractSaturating(shared_.ramUsed, byteSize(r));
}

void SVTTileAccounting::cancelReadbackPending(SVTTileRecord& r)
{
    cancelRamPending(r, VRAMReadbackPending);
}

void SVTTileAccounting::cancelReadbackKeepInVideoMemory(SVTTileRecord& r)
{
    const bool wasInVram = (r.state & InVRAM) != 0;
    cancelRamPending(r, VRAMReadbackPending);
    if (!wasInVram) {
        r.state |= InVRAM;
        shared_.vramUsed += byteSize(r);
    }
}

void SVTTileAccounting::markDiskReadPending(SVTTileRecord& r)
{
    r.state |= HDDReadPending;
    shared_.ramUsed += byteSize(r);
}

void SVTTileAccounting::cancelDiskReadPending(SVTTileRecord& r)
{
    cancelRamPending(r, HDDReadPending);
}

void SVTTileAccounting::releaseRamCharge(SVTTileRecord& r)
{
    r.state |= DropRAMAfterTransfer;
    subtractSaturating(shared_.ramUsed, byteSize(r));
}

void SVTTileAccounting::restoreRamCharge(SVTTileRecord& r)
{
    r.state &= ~uint32_t(DropRAMAfterTransfer);
    shared_.ramUsed += byteSize(r);
}

void SVTTileAccounting::markDiskWritePending(SVTTileRecord& r)
{
    r.state |= HDDWritePending;
}

void SVTTileAccounting::clearDiskWritePending(SVTTileRecord& r)
{
    r.state &= ~uint32_t(HDDWritePending);
}

void SVTTileAccounting::cancelDiskWriteKeepInRam(SVTTileRecord& r)
{
    const bool wasInRam = (r.state & InRAM) != 0;
    r.state &= ~uint32_t(HDDWritePending);
    if (!wasInRam) {
        r.state |= InRAM;
        shared_.ramUsed += byteSize(r);
    }
}

void SVTTileAccounting::dropDiskCopy(SVTTileRecord& r)
{
    if (shared_.diskCache)
        shared_.diskCache->releaseBlock(r.diskBlock);
    r.state &= ~uint32_t(OnHDD | HDDCompressed);
}

} // namespace Qvx::SVT
