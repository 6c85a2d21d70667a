// Channel slots, tile-request tables and fetch requests: the tables of both modes, entries in the LRU list,
// the viewers a slot knows, row pitches against the pack alignment, and how fetch requests count down to
// their fetcher's two completions (a recording fake stands in for the level fetcher).

#include "svt/src/SVTChannelSlot.h"
#include "svt/src/SVTPageTexture.h"
#include "svt/tests/support/SVTSparseEmulation.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace Qvx::SVT {
namespace {

using Desc = OglUtils::OglTextureDesc;

// Writes down the level of each finished request in order of arrival, so the tests can check both
// the order and that nothing is reported twice.
class RecordingCompletion : public SVTFetchCompletion
{
public:
    void requestFinished(const SVTLevelFetchRecord& record) override { finished.push_back(record.level); }
    void allFinished() override { ++allFinishedCount; }

    std::vector<uint32_t> finished;
    int allFinishedCount = 0;
};

TEST(SVTRequestTableTest, TablesOfBothModes)
{
    SVTTileRequestTable table;
    EXPECT_EQ(table.mode, SVTTileRequestTable::Empty);
    table.rebuildTiles(nullptr, 4096, 4096, 7, 7);
    EXPECT_EQ(table.log2CellsX, 5u);
    EXPECT_EQ(table.levels, 8u);
    // 4096 texels in cells of 2^7 make 32 x 32 cells. Levels 0 to 5 hold 1024 + 256 + 64 + 16 + 4
    // + 1 = 1365 entries, and levels 6 and 7 add one each.
    EXPECT_EQ(table.entryCount, 1367u);
    const uint32_t level1 = table.levelStart[1];
    EXPECT_EQ(level1, 1024u);
    // An address has the level from bit 24, the row from bit 12 and the column in the low bits.
    // Level 1, row 2, column 3 is 0x01002003, found at index 1024 + 2 * 16 + 3 = 1059.
    EXPECT_EQ(table.entries[level1 + 2 * 16 + 3].address, 0x01002003u);
    EXPECT_EQ(table.entries[table.entryCount - 1].address, 0x07000000u);

    table.rebuildWholeLevels(nullptr, 4096, 4096);
    EXPECT_EQ(table.mode, SVTTileRequestTable::WholeLevels);
    ASSERT_EQ(table.entryCount, 9u);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(table.entries[i].address, i << 24);
    // Cells of 8 x 8 texels would make this 1 cell wide and 8 high, a shape that the table refuses
    // with an exception.
    EXPECT_THROW(table.rebuildTiles(nullptr, 8, 64, 3, 3), std::invalid_argument);
}

TEST(SVTRequestTableTest, RebuiltEntriesLeaveTheLruList)
{
    SVTSharedState shared;
    SVTTileRequestTable table;
    table.rebuildWholeLevels(nullptr, 1024, 1024);
    shared.lruList.touch(table.entries[2]);
    shared.lruList.touch(table.entries[0]);
    // Touching a listed entry again moves it to the back instead of adding it twice, so entry 0
    // becomes the front.
    shared.lruList.touch(table.entries[2]);
    EXPECT_EQ(shared.lruList.size(), 2u);
    EXPECT_EQ(shared.lruList.front(), &table.entries[0]);
    // The rebuild has to unlink the old entries, or the list would go on pointing at entries that
    // the table has replaced.
    table.rebuildWholeLevels(nullptr, 1024, 1024);
    EXPECT_TRUE(shared.lruList.empty());
}

TEST(SVTRequestTableTest, SlotsLinkIntoTheirPageAndKnowTheirViewers)
{
    SVTSharedState shared;
    SVTPageTexture page(0, shared, { 256, 256, Desc::Mipmaps | Desc::Immutable, GL_RGBA8 });
    {
        // The slots live in an inner block so that they end before their page, and the checks
        // after it see them unlinked and their components given back.
        SVTChannelSlot red({ 11, GL_R8, 0 }, page, 0x1);
        SVTChannelSlot green({ 12, GL_R8, 0 }, page, 0x2);
        EXPECT_EQ(page.slotCount, 2u);
        EXPECT_EQ(page.usedComponents, 0x3u);
        EXPECT_EQ(page.findSlot(12), &green);
        EXPECT_EQ(page.findSlot(13), nullptr);
        EXPECT_FALSE(page.updateInUse());
        green.setConsumerUse(1, true);
        EXPECT_TRUE(page.updateInUse());
        EXPECT_EQ(page.inUse, 1);
        try {
            green.setConsumerUse(2, true);
            FAIL() << "viewer 2 was accepted";
        } catch (const std::out_of_range& e) {
            // Only a fragment is matched, because the wording of this exception differs between
            // standard libraries.
            EXPECT_NE(std::string(e.what()).find("bitset"), std::string::npos) << e.what();
        }
        // Row pitches never go below the pack alignment.
        EXPECT_EQ(red.levelRowPitch(0), 256u);
        // Level 9 lies past the last level of a 256 texel page. Its width is held at 1 texel, a
        // single byte in R8, and the pitch is rounded up to 4.
        EXPECT_EQ(red.levelRowPitch(9), 4u);
        EXPECT_EQ(red.levelByteSize(9), 4u);
    }
    EXPECT_EQ(page.slotCount, 0u);
    EXPECT_EQ(page.usedComponents, 0u);
    SVTChannelSlot alone({ 14, GL_RGBA8, 1 }, page, 0xF);
    EXPECT_TRUE(page.hasSingleExclusiveSlot());
}

TEST(SVTRequestTableTest, FetchRequestsCountDownToTheirFetcher)
{
    SVTSharedState shared;
    TestSupport::emulateSparse(shared);
    // 2048 x 1024 RGBA8 on 128 x 128 pages: 16 x 8 tiles at level 0.
    SVTPageTexture page(0, shared, { 2048, 1024, Desc::Mipmaps | Desc::Immutable, GL_RGBA8 });
    ASSERT_EQ(page.mode, SVTPageTexture::HardwareSparse);
    SVTChannelSlot slot({ 5, GL_RGBA8, 1 }, page, 0xF);
    RecordingCompletion completion;
    SVTFetchRequestList list(completion);
    SVTLevelFetchRecord tiled;
    tiled.level = 2;
    tiled.imageDesc = { 512, 256, 0, GL_RGBA8 };
    // The reference is used long after more requests are added, so the list must not move its
    // elements when it grows.
    SVTFetchRequest& a = list.add(tiled);
    SVTLevelFetchRecord tail = tiled;
    tail.level = 5;
    SVTFetchRequest& b = list.add(tail);
    // A request has no count until prepare works out the tiles from its slot's page.
    EXPECT_EQ(a.remaining, SVTFetchRequest::kNotPlanned);
    a.prepare(slot);
    b.prepare(slot);
    // 512 x 256 texels on 128 texel tiles are 4 x 2 tiles, each awaited separately.
    EXPECT_EQ(a.tilesX * a.tilesY, 8u);
    EXPECT_EQ(a.remaining, 8u);
    EXPECT_EQ(a.record.rowPitch, 512u * 4);
    EXPECT_NE(a.record.destination, nullptr);
    // The page has four tiled levels, 0 to 3, so level 5 is in the tail and arrives as one piece,
    // whatever image size the record gives.
    EXPECT_EQ(b.remaining, 1u);
    page.linkFetch(a);
    page.linkFetch(b);

    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            if (x != 3 || y != 1)
                a.markDelivered(x, y);
    EXPECT_TRUE(a.isDelivered(2, 1));
    EXPECT_FALSE(a.isDelivered(3, 1));
    EXPECT_TRUE(completion.finished.empty());
    // The eighth delivery brings the count to 0, which reports the request and unlinks it from the
    // page. The list stays open because the tail request is still waiting.
    a.markDelivered(3, 1);
    EXPECT_EQ(completion.finished, std::vector<uint32_t> { 2 });
    EXPECT_EQ(completion.allFinishedCount, 0);
    EXPECT_FALSE(a.isLinked());
    a.cancel(); // already complete: nothing more
    EXPECT_EQ(completion.finished.size(), 1u);

    // A request never planned still reports when cancelled.
    SVTFetchRequest& c = list.add(tail);
    c.cancel();
    EXPECT_EQ(completion.finished.size(), 2u);
    EXPECT_EQ(completion.allFinishedCount, 0);
    // The last open request of the three, so this one call reports it and then the whole list,
    // exactly once.
    b.countDown();
    EXPECT_EQ(completion.allFinishedCount, 1);
}

TEST(SVTRequestTableTest, DestroyingAPageCompletesTheFetchesThatWaitForIt)
{
    SVTSharedState shared;
    RecordingCompletion completion;
    // The completion and the list are declared outside the block, since ending the page reports to
    // both.
    SVTFetchRequestList list(completion);
    SVTLevelFetchRecord record;
    record.level = 1;
    record.imageDesc = { 128, 128, 0, GL_RGBA8 };
    SVTFetchRequest& request = list.add(record);
    {
        SVTPageTexture page(0, shared, { 256, 256, Desc::Mipmaps | Desc::Immutable, GL_RGBA8 });
        SVTChannelSlot slot({ 5, GL_RGBA8, 1 }, page, 0xF);
        request.prepare(slot);
        // Linking is what lets the page find the request when it is destroyed; no data is ever
        // delivered here.
        page.linkFetch(request);
    }
    EXPECT_EQ(request.remaining, 0u);
    EXPECT_FALSE(request.isLinked());
    EXPECT_EQ(completion.finished, std::vector<uint32_t> { 1 });
    EXPECT_EQ(completion.allFinishedCount, 1);
}

TEST(SVTSharedStateTest, StartsEmptyAndNumbersJobsFromOne)
{
    SVTSharedState shared;
    EXPECT_FALSE(shared.hardwareSparse); // no GL context, no sparse capability
    EXPECT_NE(shared.compressionJob, nullptr);
    EXPECT_TRUE(shared.lruList.empty());
    EXPECT_EQ(shared.vramUsed + shared.ramUsed + shared.pendingUpdateFootprint + shared.pendingDiskWriteBytes, 0u);
    EXPECT_EQ(shared.nextJobId(), 1u);
    EXPECT_EQ(shared.nextJobId(), 2u);
    EXPECT_FALSE(shared.budgetExceeded());
    shared.ramUsed = 1;
    // No budget was set, so a single used byte is already over it, while zero use is not.
    EXPECT_TRUE(shared.budgetExceeded());
}

} // namespace
} // namespace Qvx::SVT
