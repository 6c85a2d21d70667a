#pragma once

// The counters must equal what the records hold: recomputes the video-memory and RAM charges of every record
// of the given page textures from their state words and compares them with the shared counters. A record that
// keeps a pass's scratch bits (>= 0x1000) fails too: some pass did not clear them.
#include "svt/src/SVTPageTexture.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <sstream>

namespace Qvx::SVT::TestSupport {

inline ::testing::AssertionResult countersMatchRecords(
    const SVTSharedState& shared, std::initializer_list<SVTPageTexture*> pages)
{
    using namespace TileState;
    uint64_t vram = 0;
    uint64_t ram = 0;
    for (SVTPageTexture* page : pages) {
        for (uint32_t i = 0; i < page->recordCount; ++i) {
            const SVTPageTileRecord& r = page->recordAt(i);
            if (r.state > PersistentMask)
                return ::testing::AssertionFailure() << "record " << i << " of page " << page->index
                                                     << " keeps scratch bits: state 0x" << std::hex << r.state;
            const uint64_t b = page->recordBytes(r);
            vram += (r.state & InVRAM) ? b : 0;
            vram += (r.state & VRAMUploadPending) ? b : 0;
            if (!(r.state & DropRAMAfterTransfer)) {
                ram += (r.state & InRAM) ? b : 0;
                ram += (r.state & VRAMReadbackPending) ? b : 0;
                ram += (r.state & HDDReadPending) ? b : 0;
            }
        }
    }
    if (vram != shared.vramUsed || ram != shared.ramUsed)
        return ::testing::AssertionFailure()
            << "records charge " << vram << " B video memory and " << ram << " B RAM; the counters say "
            << shared.vramUsed << " and " << shared.ramUsed;
    return ::testing::AssertionSuccess();
}

} // namespace Qvx::SVT::TestSupport
