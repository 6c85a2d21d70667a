#pragma once

// The common base of every tile transfer (disk and video memory): the page texture whose tiles it moves
// (null once that page texture goes away while the transfer waits) and copies of what identifies it, taken
// when the transfer is made. Used on the thread that executes or commits the transfer.
#include <cstdint>

namespace Qvx::SVT {

class SVTPageTexture;
struct SVTSharedState;

class SVTTransferBase
{
public:
    // Copies what identifies the page texture. The key is the owning SVT texture's (passed in until textures
    // own their page textures).
    SVTTransferBase(SVTPageTexture& page, uint64_t textureKey);
    virtual ~SVTTransferBase() = default;
    SVTTransferBase(const SVTTransferBase&) = delete;
    SVTTransferBase& operator=(const SVTTransferBase&) = delete;

    // Gives back the RAM copy of the tile at the packed address once the transfer no longer needs it, when its
    // record asks for that (DropRAMAfterTransfer); the RAM counters already left it out.
    void releaseRamIfRequested(uint32_t packedAddress);

    SVTPageTexture* texture = nullptr;
    SVTSharedState* sharedState = nullptr;
    // 1: a hardware-sparse page texture (tiles are sparse pages); 0: whole levels.
    int32_t mode = 0;
    uint64_t textureKey = 0;
    int32_t textureIndex = 0;
};

} // namespace Qvx::SVT
