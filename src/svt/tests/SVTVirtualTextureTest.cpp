// Virtual textures: their key and tile grids, how channels pack into page textures, how the viewers' bitmaps
// become request flags, and the residency mask the shaders read (by its texels, on llvmpipe with sparse pages
// emulated).

#include "svt/src/SVTVirtualTexture.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "svt/tests/support/SVTSparseEmulation.h"
#include "testsupport/src/GlTestContext.h"
#include "utils/src/HashCombine.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Qvx::SVT {
namespace {

// The two zeros after the identifier are the values computeKey mixes into it (the first test puts
// -3 and 5 there). Here they stay zero, so two descriptors differ only in size unless a test
// passes its own identifier.
SVTTextureDescriptor descriptorOf(int32_t width, int32_t height, uint64_t identifier = 7)
{
    return { identifier, 0, 0, width, height, 1, 0 };
}

// Masks of the channels, in key order, and the page each lies on (by page id).
std::vector<std::pair<uint32_t, uint32_t>> layoutOf(const SVTVirtualTexture& t)
{
    std::vector<std::pair<uint32_t, uint32_t>> layout;
    // The mask says which components a channel holds and the index names its page, so two entries
    // with one index must have masks without a common bit.
    for (const auto& [key, slot] : t.channelSlots)
        layout.emplace_back(slot->componentMask, slot->pageTexture->index);
    return layout;
}

TEST(SVTVirtualTextureTest, TheKeyIsBoostsHashCombineAndTheGridCountsTilesOf64Texels)
{
    SVTSharedState shared;
    const SVTTextureDescriptor d { 0x1234567890ull, -3, 5, 8192, 4096, 1, 0 };
    // Written out once, as the shaders' keys were always made.
    const auto mix = [](uint64_t h, int32_t v) {
        // Going through int64_t keeps the sign: -3 becomes 0xFFFFFFFFFFFFFFFD, the same 64-bit
        // value that uint64_t(-3) gives hashCombined64 below. A zero-extended -3 would yield
        // another key.
        uint64_t k = uint64_t(int64_t(v)) * 0xc6a4a7935bd1e995ull;
        k ^= k >> 47;
        k *= 0xc6a4a7935bd1e995ull;
        return ((h ^ k) * 0xc6a4a7935bd1e995ull) + 0xe6546b64ull;
    };
    // The nesting fixes the order: -3 is mixed into the identifier first and 5 into that result,
    // so swapping the two values would change the key.
    EXPECT_EQ(SVTVirtualTexture::computeKey(d), mix(mix(0x1234567890ull, -3), 5));
    EXPECT_EQ(SVTVirtualTexture::computeKey(d), hashCombined64(hashCombined64(0x1234567890ull, uint64_t(-3)), 5));

    SVTVirtualTexture big(shared, d, 0);
    EXPECT_EQ(big.key, SVTVirtualTexture::computeKey(d));
    // 8192 / 64 = 128 tiles is 2^7 and 4096 / 64 = 64 tiles is 2^6.
    EXPECT_EQ(big.log2TilesX, 7u);
    EXPECT_EQ(big.log2TilesY, 6u);
    // The bitmap at index 2 has two halvings fewer on each axis: 7 - 2 = 5 and 6 - 2 = 4, a grid
    // of 32 x 16 tiles.
    EXPECT_EQ(big.classBitmaps[2].log2TilesX(), 5u);
    EXPECT_EQ(big.classBitmaps[2].log2TilesY(), 4u);
    // 64 texels are exactly one tile. 48 are less than one, yet still count as a whole tile rather
    // than none, so both sides give a log2 of 0.
    for (int side : { 64, 48 }) {
        SVTVirtualTexture small(shared, descriptorOf(side, side), 0);
        EXPECT_EQ(small.log2TilesX, 0u) << side;
        EXPECT_EQ(small.log2TilesY, 0u) << side;
    }
    // The smaller side decides: 1024 >> 6 = 16 ends the third case at level 6, and a 16-texel
    // texture is already there at level 0. For 8192 the answer is 8, where the side is still 32
    // texels.
    EXPECT_EQ(coarsestWholeLevel(8192, 8192), 8u);
    EXPECT_EQ(coarsestWholeLevel(16, 16), 0u);
    EXPECT_EQ(coarsestWholeLevel(4096, 1024), 6u);
}

TEST(SVTVirtualTextureTest, ChannelsPackIntoTheComponentsOfSharedPages)
{
    SVTSharedState shared;
    struct Case
    {
        const char* name;
        std::vector<SVTChannelDescriptor> channels;
        std::vector<std::pair<uint32_t, uint32_t>> layout; // (mask, page id) in key order
        std::vector<GLenum> pageFormats;
    };
    // Bit 0 of a mask is the first component, and a channel of several components takes
    // neighbouring bits, as RG8 does with 1100. The last value of a channel is 1 where it must
    // have a page to itself. Page ids need not follow the channel keys: in the exclusive case key
    // 1 lies on page 2 and key 2 on page 1.
    const std::vector<Case> cases = {
        { "R8, R8 and RG8 share an RGBA8 page", { { 1, GL_R8, 0 }, { 2, GL_R8, 0 }, { 3, GL_RG8, 0 } },
            { { 0b0001, 1 }, { 0b0010, 1 }, { 0b1100, 1 } }, { GL_RGBA8 } },
        { "three R16F make a four-component page", { { 1, GL_R16F, 0 }, { 2, GL_R16F, 0 }, { 3, GL_R16F, 0 } },
            { { 0b0001, 1 }, { 0b0010, 1 }, { 0b0100, 1 } }, { GL_RGBA16F } },
        { "an exclusive channel shares nothing", { { 1, GL_R8, 1 }, { 2, GL_R8, 0 } }, { { 0b0001, 2 }, { 0b0001, 1 } },
            { GL_R8, GL_R8 } },
        { "other component types get pages of their own", { { 1, GL_RGBA16F, 0 }, { 2, GL_R8, 0 } },
            { { 0b1111, 2 }, { 0b0001, 1 } }, { GL_R8, GL_RGBA16F } },
        { "format 0 and three-component formats are stored with four",
            { { 1, 0, 1 }, { 2, GL_RGB8, 1 }, { 3, GL_SRGB8, 1 }, { 4, GL_RGB16F, 1 } },
            { { 0b1111, 1 }, { 0b1111, 2 }, { 0b1111, 3 }, { 0b1111, 4 } },
            { GL_RGBA8, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA16F } },
        { "a repeated key is added once", { { 1, GL_R8, 0 }, { 1, GL_RG8, 0 } }, { { 0b0001, 1 } }, { GL_R8 } },
    };
    for (const Case& c : cases) {
        // Each case gets a texture of its own, so its page ids start at 1 again although the
        // shared state is reused.
        SVTVirtualTexture t(shared, descriptorOf(1024, 1024), 0);
        t.addChannels(c.channels);
        EXPECT_EQ(layoutOf(t), c.layout) << c.name;
        std::vector<GLenum> formats;
        for (const auto& [id, page] : t.pages)
            formats.push_back(page->glTexture.desc.internalFormat);
        // The pages are walked by id while a case lists its formats in no such order, so both
        // sides are sorted. Duplicates still count: two R8 pages must match two R8 entries.
        std::sort(formats.begin(), formats.end());
        std::vector<GLenum> expected = c.pageFormats;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(formats, expected) << c.name;
        // Whole-level pages: one request per level, levels 0 to 6.
        EXPECT_EQ(t.requests.mode, SVTTileRequestTable::WholeLevels) << c.name;
        // 1024 >> 6 = 16, so level 6 is the last whole level and levels 0 to 6 make seven entries,
        // however many pages the channels needed.
        EXPECT_EQ(t.requests.entryCount, 7u) << c.name;
    }
}

TEST(SVTVirtualTextureTest, AddedChannelsFillTheFirstPageWithRoomAndRemovalsGiveItBack)
{
    SVTSharedState shared;
    SVTVirtualTexture t(shared, descriptorOf(512, 512), 0);
    // Four one-component channels fill one page, key 1 at bit 0 up to key 4 at bit 3.
    t.addChannels({ { 1, GL_R8, 0 }, { 2, GL_R8, 0 }, { 3, GL_R8, 0 }, { 4, GL_R8, 0 } });
    ASSERT_EQ(t.pages.size(), 1u);
    EXPECT_TRUE(t.removeChannel(2));
    EXPECT_TRUE(t.removeChannel(4));
    // The map holds its pages by pointer, so this reference survives the pages added below. It
    // ends with the removal of channel 6, the last one on the page, and is not used after that.
    SVTPageTexture& page = *t.pages.begin()->second;
    // Keys 2 and 4 gave back bits 1 and 3: 1111 without 1010 leaves 0101.
    ASSERT_EQ(page.usedComponents, 0b0101u);

    // An RG8 channel finds no two free neighbours in 0101 and gets a page of its own.
    t.addChannel({ 5, GL_RG8, 0 });
    EXPECT_EQ(t.pages.size(), 2u);
    EXPECT_EQ(t.findSlot(5)->pageTexture, t.pages.nth(1)->second.get());
    // An R8 channel fits at shift 1.
    t.addChannel({ 6, GL_R8, 0 });
    // Bits 1 and 3 are free on the old page and the lowest one wins, so the mask is 0010 and the
    // page goes from 0101 to 0111.
    EXPECT_EQ(t.findSlot(6)->pageTexture, &page);
    EXPECT_EQ(t.findSlot(6)->componentMask, 0b0010u);
    EXPECT_EQ(page.usedComponents, 0b0111u);
    // Present keys and absent removals change nothing.
    t.addChannel({ 6, GL_RGBA8, 0 });
    // The second descriptor for key 6 asks for four components, but the slot keeps the single one
    // it was given first.
    EXPECT_EQ(t.findSlot(6)->componentMask, 0b0010u);
    EXPECT_FALSE(t.removeChannel(99));

    // The shared page stays while one of its channels does, and goes with the last.
    EXPECT_TRUE(t.removeChannel(1));
    EXPECT_TRUE(t.removeChannel(3));
    // Channel 6 still holds bit 1 of the first page, so neither of the two removals above may drop
    // that page.
    EXPECT_EQ(t.pages.size(), 2u);
    EXPECT_TRUE(t.removeChannel(6));
    EXPECT_EQ(t.pages.size(), 1u);

    // The result tells whether the usage changed, so repeating the same call returns false. The
    // first argument picks the bit set in the channel's consumerUse.
    EXPECT_TRUE(t.setChannelUsage(1, { 5 }));
    EXPECT_FALSE(t.setChannelUsage(1, { 5 }));
    EXPECT_TRUE(t.findSlot(5)->consumerUse.test(1));
    try {
        // Viewers are numbered 0 and 1, so 2 is the first index out of range. The test pins the
        // text of the exception as well as its type.
        t.viewerBitmap(2);
        FAIL() << "viewer 2 was accepted";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "vector::at out of range");
    }
}

TEST(SVTVirtualTextureTest, WholeLevelsAreNeededFromTheFinestVisibleLevelDown)
{
    SVTSharedState shared;
    SVTVirtualTexture t(shared, descriptorOf(8192, 8192), 0);
    t.addChannel({ 1, GL_RGBA8, 0 });
    ASSERT_EQ(t.requests.mode, SVTTileRequestTable::WholeLevels);
    // Levels 0 to 8, since coarsestWholeLevel(8192, 8192) is 8.
    ASSERT_EQ(t.requests.entryCount, 9u);

    t.updateVisibility();
    // With no tile set by a viewer, -1 stands for no needed level, and no entry may carry the
    // Visible flag.
    EXPECT_EQ(t.finestNeededLevel, -1);
    for (uint32_t e = 0; e < t.requests.entryCount; ++e)
        EXPECT_EQ(t.requests.entries[e].flags & RequestFlag::Visible, 0u) << e;

    // The arguments are x, y and level. Both tiles lie on level 3, which has 8192 >> 3 = 1024
    // texels or 16 tiles a side.
    t.viewerBitmap(1).setTile(2, 3, 3, true);
    t.viewerBitmap(1).setTile(5, 0, 3, true);
    t.updateVisibility();
    EXPECT_EQ(t.finestNeededLevel, 3);
    for (uint32_t e = 0; e < t.requests.entryCount; ++e) {
        const uint32_t flags = t.requests.entries[e].flags;
        // Visible is the lowest bit, so the masked value is 1 or 0. Levels 4 to 8 have no tile set
        // themselves and are needed only because they are coarser than level 3.
        EXPECT_EQ(flags & RequestFlag::Visible, e >= 3 ? 1u : 0u) << e;
        // From bit 8 up the flags count the visible tiles of the level itself: 2 for level 3, and
        // 0 for the coarser levels that are needed without any.
        EXPECT_EQ(flags >> 8, e == 3 ? 2u : 0u) << e;
    }
    // The needed entries are the most recent ones of the shared list, coarsest last.
    EXPECT_EQ(shared.lruList.size(), 6u);
    // The level is held in the address from bit 24 up, so the front entry is that of level 3.
    EXPECT_EQ(static_cast<SVTTileRequestEntry*>(shared.lruList.front())->address >> 24, 3u);
}

TEST(SVTVirtualTextureTest, OneWholeLevelPageAmongSparseOnesMakesTheTextureWholeLevel)
{
    SVTSharedState shared;
    TestSupport::emulateSparse(shared);
    // R8 pages get no sparse page size here, so they keep whole levels.
    shared.sparse.pageSize = [](GLenum format) {
        return format == GL_R8 ? std::pair<int, int> { 0, 0 } : TestSupport::emulatedSparsePageSize(format);
    };
    SVTVirtualTexture t(shared, descriptorOf(8192, 4096), 0);
    t.addChannel({ 1, GL_RGBA16F, 0 });
    // So far the only page has a sparse page size, so requests are made for single tiles. The cell
    // takes its size from that page, 128 x 64 texels, hence the logarithms 7 and 6 below.
    ASSERT_EQ(t.requests.mode, SVTTileRequestTable::Tiles);
    EXPECT_EQ(t.requests.log2CellWidth, 7u);
    EXPECT_EQ(t.requests.log2CellHeight, 6u);

    // 128 x 64 cells: a cell covers two class-1 tiles side by side, except where class 1 is one tile wide.
    t.viewerBitmap(0).setTile(5, 2, 0, true);
    t.viewerBitmap(0).setTile(1, 0, 6, true);
    t.updateVisibility();
    // Tile x = 5 falls in cell 5 / 2 = 2, while cell 3 covers tiles 6 and 7, which nobody set.
    // Rows are one tile high, so y stays 2.
    EXPECT_TRUE(t.isTileVisible(2, 2, 0, 7, 6));
    EXPECT_FALSE(t.isTileVisible(3, 2, 0, 7, 6));
    // Level 6 has 128 x 64 texels, two tiles in a single cell, so tile (1, 0) makes cell (0, 0)
    // visible.
    EXPECT_TRUE(t.isTileVisible(0, 0, 6, 7, 6));
    EXPECT_TRUE(t.anyVisibleAtLevel(0));
    // Visibility at level 0 does not spread to level 1 here, unlike the whole-level case, where
    // the coarser levels follow.
    EXPECT_FALSE(t.anyVisibleAtLevel(1));

    t.addChannel({ 2, GL_R8, 0 });
    EXPECT_EQ(t.requests.mode, SVTTileRequestTable::WholeLevels);
    // The change of mode replaces the meaning of the entries, so flags made for cells cannot be
    // kept and updateVisibility has to run again.
    EXPECT_TRUE(t.visibilityDirty);
}

class SVTResidencyMaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gl = std::make_unique<GlTestContext>();
        ASSERT_TRUE(gl->isValid()) << gl->error().toStdString();
        // The GL functions can be loaded only with a context current, so this follows the
        // context's creation.
        ASSERT_TRUE(OglUtils::initializeGl());
        shared = std::make_unique<SVTSharedState>();
        TestSupport::emulateSparse(*shared);
    }
    void TearDown() override
    {
        // The shared state goes while the context still exists. The textures of a test are locals
        // of its body and are already destroyed by then.
        shared.reset();
        gl.reset();
    }

    static std::vector<uint32_t> readMask(const SVTVirtualTexture& t)
    {
        // One 32-bit word per texel, row after row, so word (x, y) is at y * width + x.
        std::vector<uint32_t> words(std::size_t(t.residencyMask.desc.width) * t.residencyMask.desc.height);
        // An integer texture has to be read with an integer format; GL_RED would be a GL error
        // here.
        glGetTextureImage(
            t.residencyMask.id, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, GLsizei(words.size() * 4), words.data());
        return words;
    }

    static void setResident(SVTPageTexture& page, bool resident)
    {
        // This overwrites the whole state and tells the texture nothing, so a mask that has
        // already been made needs markResidencyDirty before the next update.
        for (uint32_t i = 0; i < page.recordCount; ++i)
            page.recordAt(i).state = resident ? TileState::InVRAM : 0u;
    }

    std::unique_ptr<GlTestContext> gl;
    std::unique_ptr<SVTSharedState> shared;
};

TEST_F(SVTResidencyMaskTest, EachTileShapeWritesTheLevelsItsBitsHold)
{
    SVTVirtualTexture t(*shared, descriptorOf(8192, 4096), 0);
    t.addChannel({ 1, GL_RGBA16F, 0 }); // 128 x 64 pages
    t.addChannel({ 2, GL_RG8, 0 }); // 256 x 128 pages
    ASSERT_EQ(t.requests.mode, SVTTileRequestTable::Tiles);
    for (auto& [id, page] : t.pages)
        setResident(*page, true);

    // Pages no viewer uses contribute nothing.
    t.updateResidencyMask();
    ASSERT_NE(t.residencyMask.id, 0u);
    // The mask has one word for each 64 x 64 texel tile of level 0: 8192 / 64 = 128 by 4096 / 64 =
    // 64.
    EXPECT_EQ(t.residencyMask.desc.width, 128u);
    EXPECT_EQ(t.residencyMask.desc.height, 64u);
    EXPECT_EQ(readMask(t), std::vector<uint32_t>(128 * 64, 0u));

    t.setChannelUsage(0, { 1, 2 });
    t.updateResidencyMask();
    // The 128 x 64 pages own bits 7 to 12 and the 256 x 128 pages bits 19 to 23, one bit per level
    // with the finest lowest: 0x3F is six levels and 0x1F five.
    const uint32_t bits712 = 0x3Fu << 7, bits1923 = 0x1Fu << 19;
    EXPECT_EQ(readMask(t), std::vector<uint32_t>(128 * 64, bits712 | bits1923));

    // A second 128 x 64 page shares the bucket: a tile resident in only one of them stays clear.
    t.addChannel({ 3, GL_RGBA16F, 0 });
    t.setChannelUsage(0, { 1, 2, 3 });
    SVTPageTexture& second = *t.pages.nth(2)->second;
    setResident(second, true);
    second.record(1, 0, 0).state = 0;
    t.markResidencyDirty();
    t.updateResidencyMask();
    const std::vector<uint32_t> words = readMask(t);
    // Level-0 tile (1, 0) of a 128 x 64 page covers words 2 and 3 of row 0.
    EXPECT_EQ(words[2], (bits712 & ~(1u << 7)) | bits1923);
    EXPECT_EQ(words[3], (bits712 & ~(1u << 7)) | bits1923);
    EXPECT_EQ(words[4], bits712 | bits1923);
    EXPECT_EQ(words[128 + 2], bits712 | bits1923);
}

TEST_F(SVTResidencyMaskTest, WholeLevelTexturesDropTheMask)
{
    shared->sparse.pageSize = [](GLenum format) {
        return format == GL_R8 ? std::pair<int, int> { 0, 0 } : TestSupport::emulatedSparsePageSize(format);
    };
    SVTVirtualTexture t(*shared, descriptorOf(1024, 1024), 0);
    t.addChannel({ 1, GL_RGBA8, 0 });
    t.setChannelUsage(0, { 1 });
    t.updateResidencyMask();
    // With only an RGBA8 page the texture still works by tiles, so there is a mask to drop later.
    ASSERT_NE(t.residencyMask.id, 0u);
    t.addChannel({ 2, GL_R8, 0 });
    ASSERT_EQ(t.requests.mode, SVTTileRequestTable::WholeLevels);
    t.markResidencyDirty();
    t.updateResidencyMask();
    // An id of 0 means the texture is gone, rather than kept with stale bits for tiles that are no
    // longer requested one by one.
    EXPECT_EQ(t.residencyMask.id, 0u);
}

} // namespace
} // namespace Qvx::SVT
