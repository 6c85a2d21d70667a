/*
 * Records a page texture's identity for a transfer and later drops a tile's RAM buffer if its
 * record asks.
 */
#include "svt/src/SVTTransferBase.h"

#include "svt/src/SVTPageTexture.h"

namespace Qvx::SVT {

SVTTransferBase::SVTTransferBase(SVTPageTexture& page, uint64_t textureKey_)
    : texture(&page)
    , sharedState(page.shared)
    , mode(int32_t(page.mode))
    , textureKey(textureKey_)
    , textureIndex(int32_t(page.index))
{
}

void SVTTransferBase::releaseRamIfRequested(uint32_t packedAddress)
{
    // Fields of 12, 12 and 8 bits from the low end: 0x02003005 gives 5, 3 and 2.
    SVTPageTileRecord& r = texture->record(packedAddress & 0xFFF, (packedAddress >> 12) & 0xFFF, packedAddress >> 24);
    if (!(r.state & TileState::DropRAMAfterTransfer))
        return;
    r.dropBuffer();
    r.state &= ~uint32_t(TileState::InRAM | TileState::DropRAMAfterTransfer);
}

} // namespace Qvx::SVT
