// Page textures on the CPU: which pages are stored tile by tile, the level layouts of both storages, record
// lookups and finer records, resident-level masks, job registers and what destruction gives back.

#include "svt/src/SVTPageTexture.h"

#include "svt/tests/support/SVTSparseEmulation.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <tuple>

namespace Qvx::SVT {
namespace {

using namespace TileState;
using Desc = OglUtils::OglTextureDesc;

// The tests vary only size and format; each page made through this helper is mipmapped and
// immutable.
Desc desc(uint32_t w, uint32_t h, GLenum format = GL_RGBA8)
{
    return { w, h, Desc::Mipmaps | Desc::Immutable, format };
}

TEST(SVTPageTextureTest, HardwareSparseStorageOnlyForPagesThatSuitIt)
{
    // The rows come in pairs around each limit, with one value changed where possible: a 2:1 page
    // is tiled and a 4:1 page is not, and sparse pages of 128 x 64 are taken while 256 x 64 are
    // not. A refused page falls back to whole levels and does not fail.
    struct Case
    {
        const char* name;
        bool sparseFlag;
        std::pair<int, int> pageSize;
        uint32_t w, h;
        bool tiled;
    };
    const Case cases[] = {
        { "flag off", false, { 128, 128 }, 256, 256, false },
        { "256 x 256 on 128 x 128 pages", true, { 128, 128 }, 256, 256, true },
        { "256 x 128: too low", true, { 128, 128 }, 256, 128, false },
        { "pages taller than wide", true, { 64, 128 }, 512, 512, false },
        { "pages twice as wide", true, { 128, 64 }, 512, 512, true },
        { "pages four times as wide", true, { 256, 64 }, 512, 512, false },
        { "no page size for the format", true, { 0, 0 }, 512, 512, false },
        { "not a power of two", true, { 128, 128 }, 768, 512, false },
        { "2:1 page", true, { 128, 128 }, 1024, 512, true },
        { "1:2 page", true, { 128, 128 }, 512, 1024, true },
        // Wider than 2:1 the tail would outgrow its one-tile buffer.
        { "4:1 page", true, { 128, 128 }, 2048, 512, false },
        { "1:4 page", true, { 128, 128 }, 512, 2048, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVTSharedState shared;
        TestSupport::emulateSparse(shared);
        // Set after the emulation is installed, so that the row's flag is the one that counts. The
        // flag and the page size must both be in place before the page is built, as the
        // constructor picks the mode.
        shared.hardwareSparse = c.sparseFlag;
        // Captures the loop's case by reference, which holds because the shared state and the page
        // end with the same iteration.
        shared.sparse.pageSize = [&](GLenum) { return c.pageSize; };
        SVTPageTexture page(0, shared, desc(c.w, c.h));
        EXPECT_EQ(page.mode, c.tiled ? SVTPageTexture::HardwareSparse : SVTPageTexture::WholeLevels);
    }
}

TEST(SVTPageTextureTest, LevelLayouts)
{
    struct Case
    {
        const char* name;
        bool emulated;
        uint32_t w, h;
        // Whole levels get one record per level down to 16 texels, the last one being the tail:
        // 4096 >> 8 = 16 gives records 0 to 8. Tiled pages get one record per tile plus one for
        // the tail: 2048 x 1024 on 128 texel tiles is 128 + 32 + 8 + 2 = 170 records, and the tail
        // has index 170.
        uint32_t records, tiledLevels, tail, baseLevel;
        // A tiled RGBA8 page has tiles of 128 * 128 * 4 = 65536 bytes; whole-level pages leave
        // this 0.
        uint64_t tileBytes;
    };
    const Case cases[] = {
        { "whole levels 4096 x 4096", false, 4096, 4096, 9, 0, 8, 13, 0 },
        { "whole levels 256 x 256", false, 256, 256, 5, 0, 4, 9, 0 },
        { "whole levels 16 x 16", false, 16, 16, 1, 0, 0, 5, 0 },
        { "tiled 8192 x 8192", true, 8192, 8192, 5462, 7, 5461, 0, 65536 },
        { "tiled 2048 x 1024", true, 2048, 1024, 171, 4, 170, 0, 65536 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SVTSharedState shared;
        if (c.emulated)
            TestSupport::emulateSparse(shared);
        SVTPageTexture page(0, shared, desc(c.w, c.h));
        EXPECT_EQ(page.recordCount, c.records);
        EXPECT_EQ(page.tiledLevels, c.tiledLevels);
        EXPECT_EQ(page.recordIndex(page.tailRecord()), c.tail);
        // Whole-level pages start one past their last level, holding nothing: 4096 texels make
        // levels 0 to 12, so 13. Tiled pages start at 0.
        EXPECT_EQ(page.baseLevel, c.baseLevel);
        EXPECT_EQ(page.tileBytes, c.tileBytes);
        EXPECT_EQ(page.tailRecord().state, uint32_t(Pinned));
        // With a single record, record 0 is the pinned tail itself.
        if (c.records > 1) {
            EXPECT_EQ(page.recordAt(0).state, 0u);
        }
        EXPECT_EQ(page.glTexture.id, 0u);
    }
}

TEST(SVTPageTextureTest, TiledLookupsAndFinerRecords)
{
    SVTSharedState shared;
    TestSupport::emulateSparse(shared);
    SVTPageTexture page(0, shared, desc(8192, 8192));
    EXPECT_EQ(page.log2TilesX, 6u);
    // The tiles of the seven tiled levels, from 64 x 64 down to one, then the single tail record.
    // The loop below stays within this table only if levelCount() is 8.
    const uint32_t counts[] = { 4096, 1024, 256, 64, 16, 4, 1, 1 };
    for (uint32_t l = 0; l < page.levelCount(); ++l) {
        const auto [first, end] = page.levelRecords(l);
        EXPECT_EQ(end - first, counts[l]) << "level " << l;
    }
    // Arguments are column, row, level. Level 1 starts after the 4096 records of level 0 and has
    // 32 tiles a row, so (3, 2) is 4096 + 64 + 3 = 4163.
    EXPECT_EQ(page.recordIndex(page.record(3, 2, 1)), 4096u + 2 * 32 + 3);

    // Tile (3, 5) covers columns 6 and 7 and rows 10 and 11 of the finer level. The order goes
    // round the square, not row by row, and callers that index the result depend on it.
    const auto finer = page.finerRecords(3, 5, 2);
    ASSERT_EQ(finer.size(), 4u);
    EXPECT_EQ(finer[0], &page.record(6, 10, 1));
    EXPECT_EQ(finer[1], &page.record(6, 11, 1));
    EXPECT_EQ(finer[2], &page.record(7, 11, 1));
    EXPECT_EQ(finer[3], &page.record(7, 10, 1));
    // Level 6 is the last tiled level, so its parent is the tail. Elsewhere the coordinates are
    // halved, rounding down: (7, 5) at level 1 leads to (3, 2) at level 2.
    EXPECT_EQ(&page.parentRecord(0, 0, 6), &page.tailRecord());
    EXPECT_EQ(&page.parentRecord(7, 5, 1), &page.record(3, 2, 2));
    EXPECT_EQ(page.finerRecords(0, 0, 7).size(), 1u);
    EXPECT_EQ(page.tileTexelSize(3), std::make_pair(128u, 128u));

    // The tail stands for every level from the tiled ones on; an 8192 x 8192 page adds its last tiled level
    // when that level's first tile is resident.
    page.updateTailResidency();
    // A pinned tail that is not in video memory counts for nothing. The mask is recomputed after
    // each change of state below.
    EXPECT_EQ(page.residentLevels, 0u);
    page.tailRecord().state |= InVRAM;
    page.updateTailResidency();
    EXPECT_EQ(page.residentLevels, ~0u << 7);
    page.record(0, 0, 6).state |= InVRAM;
    page.updateTailResidency();
    EXPECT_EQ(page.residentLevels, ~0u << 6);

    // 1024 x 512 on 128 x 128 pages: 8 x 4 tiles, 3 tiled levels; the tail covers level 2's two tiles.
    SVTPageTexture wide(1, shared, desc(1024, 512));
    EXPECT_EQ(wide.tiledLevels, 3u);
    const auto tailFiner = wide.finerRecords(0, 0, 3);
    ASSERT_EQ(tailFiner.size(), 2u);
    EXPECT_EQ(tailFiner[0], &wide.record(0, 0, 2));
    EXPECT_EQ(tailFiner[1], &wide.record(1, 0, 2));
}

TEST(SVTPageTextureTest, WholeLevelLookupsAndResidentLevelMask)
{
    SVTSharedState shared;
    SVTPageTexture page(0, shared, desc(4096, 4096));
    EXPECT_EQ(&page.record(0, 0, 4), &page.recordAt(4));
    EXPECT_EQ(&page.parentRecord(0, 0, 4), &page.recordAt(5));
    EXPECT_EQ(page.finerRecords(0, 0, 4).front(), &page.recordAt(3));
    // Level 3 is 512 x 512 texels of 4 bytes.
    EXPECT_EQ(page.levelBytes(3), 1048576u);
    EXPECT_EQ(page.tileTexelSize(2), std::make_pair(1024u, 1024u));

    for (uint32_t l = 3; l <= 8; ++l)
        page.recordAt(l).state |= InVRAM;
    // Set by hand, because no texture is made here that would move it.
    page.baseLevel = 3;
    page.updateResidentLevelMask();
    // Bit 0 stands for the base level; the coarsest record stands for every level from it on.
    EXPECT_EQ(page.residentLevels, ~0u >> 3);
    page.recordAt(5).state &= ~uint32_t(InVRAM);
    page.updateResidentLevelMask();
    // Page level 5 is bit 5 - 3 = 2. Clearing it leaves bits 0 and 1 for levels 3 and 4, although
    // coarser levels are still resident.
    EXPECT_EQ(page.residentLevels & 0x7u, 0x3u);
}

TEST(SVTPageTextureTest, JobRegistersCheckTheirIndexAndEraseTheFirstEqualId)
{
    SVTSharedState shared;
    SVTPageTexture page(0, shared, desc(256, 256));
    EXPECT_FALSE(page.hasPostedJobs());
    page.registerJob(SVTPageTexture::DiskJobs, 7);
    page.registerJob(SVTPageTexture::DiskJobs, 9);
    page.registerJob(SVTPageTexture::DiskJobs, 7);
    EXPECT_TRUE(page.hasPostedJobs());
    page.unregisterJob(SVTPageTexture::DiskJobs, 7);
    page.unregisterJob(SVTPageTexture::DiskJobs, 42);
    // Registers keep order and duplicates: from 7, 9, 7 only the first 7 went, and the unknown id
    // 42 changed nothing.
    EXPECT_EQ(page.jobRegister(2), (std::deque<uint64_t> { 9, 7 }));
    try {
        page.registerJob(3, 1);
        FAIL() << "register 3 was accepted";
    } catch (const std::out_of_range& e) {
        // The exact text is part of what is checked, not only the exception type.
        EXPECT_STREQ(e.what(), "array<>: index out of range");
    }
    EXPECT_THROW(page.unregisterJob(3, 1), std::out_of_range);
}

TEST(SVTPageTextureTest, DestructionGivesBackChargesAndBuffers)
{
    SVTSharedState shared;
    SVTTileBuffer* watched = allocateTileBuffer(64);
    {
        SVTPageTexture page(0, shared, desc(1024, 1024));
        SVTPageTileRecord& level1 = page.recordAt(1);
        level1.shareBuffer(watched);
        EXPECT_EQ(watched->referenceCount.load(), 2);
        // The flags are written directly, so the matching charges are entered by hand below.
        // Destruction takes levelBytes(1) off each counter; the size of the level counts, not the
        // 64 bytes of the buffer.
        level1.state = InRAM | InVRAM;
        // A pending read holds no memory yet. If the destructor gave back bytes for it too, the
        // unsigned counters would not end at 5 and 0.
        page.recordAt(2).state = HDDReadPending | DropRAMAfterTransfer;
        shared.ramUsed = page.levelBytes(1) + 5;
        shared.vramUsed = page.levelBytes(1);
    }
    EXPECT_EQ(shared.ramUsed, 5u);
    EXPECT_EQ(shared.vramUsed, 0u);
    // Only the page's reference went with it; the test's own is still there to release.
    EXPECT_EQ(watched->referenceCount.load(), 1);
    release(watched);
}

TEST(SVTPageTextureTest, TileRecordsTakeShareAndDropTheirBuffer)
{
    SVTPageTileRecord record;
    SVTTileBuffer* buffer = allocateTileBuffer(SVTTileBuffer::kPooledLength);
    record.shareBuffer(buffer);
    record.shareBuffer(buffer);
    // One reference from the allocation and one from the record: sharing the same buffer a second
    // time adds none.
    EXPECT_EQ(buffer->referenceCount.load(), 2);
    // Taking hands the record's reference to the caller without changing the count, so the caller
    // has to release it.
    SVTTileBuffer* taken = record.takeBuffer();
    EXPECT_EQ(taken, buffer);
    EXPECT_EQ(record.buffer, nullptr);
    release(taken);
    record.shareBuffer(buffer);
    // The record now holds the last reference, and dropBuffer gives that up. The local pointer
    // must not be used after that.
    release(buffer);
    EXPECT_EQ(record.buffer->referenceCount.load(), 1);
    record.dropBuffer();
    EXPECT_EQ(record.buffer, nullptr);
}

} // namespace
} // namespace Qvx::SVT
