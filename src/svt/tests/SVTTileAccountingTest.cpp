// Tile-state transitions: every operation's bits and counter change in one table, the pairs that must end
// where they began, saturation at zero, and the invariant checker that later passes run after each drain.

#include "svt/src/SVTTileAccounting.h"

#include "svt/src/SVTTransferBase.h"
#include "svt/tests/support/SVTInvariants.h"
#include "svt/tests/support/SVTSparseEmulation.h"

#include <functional>
#include <gtest/gtest.h>

namespace Qvx::SVT {
namespace {

using namespace TileState;

// Drives tile records through the accounting operations and compares their state bits with the two
// byte counters in the shared state. An accounting object is tied to one shared state and charges
// either a fixed size or the size of each record in a page texture. The first tests set states by
// hand and check exact bits and sums; the later ones work on a page texture and let
// countersMatchRecords recompute the counters from its records. For that, page and accounting must
// use the same shared state, since a charge booked elsewhere would not add up.
OglUtils::OglTextureDesc rgba8(uint32_t w, uint32_t h)
{
    return { w, h, OglUtils::OglTextureDesc::Mipmaps | OglUtils::OglTextureDesc::Immutable, GL_RGBA8 };
}

// One row applies one operation to a record in a given state. The deltas count records rather than
// bytes, so the table does not depend on the size chosen below.
struct Transition
{
    const char* name;
    void (SVTTileAccounting::*op)(SVTPageTileRecord&);
    uint32_t before;
    uint32_t after;
    int64_t vramDelta; // in units of the record's bytes
    int64_t ramDelta;
};

TEST(SVTTileAccountingTest, EachOperationChangesItsBitsAndItsCounterTogether)
{
    using A = SVTTileAccounting;
    // A transfer is charged to its destination as soon as it is marked: an upload to video memory,
    // a readback or disk read to RAM. Cancelling takes the charge off again, unless
    // DropRAMAfterTransfer says that the RAM charge was already given back. A disk write charges
    // nothing, as its source is in RAM already.
    const Transition table[] = {
        { "markInVideoMemory", &A::markInVideoMemory, 0, InVRAM, 1, 0 },
        { "dropFromVideoMemory", &A::dropFromVideoMemory, InVRAM | InRAM, InRAM, -1, 0 },
        { "markUploadPending", &A::markUploadPending, InRAM, InRAM | VRAMUploadPending, 1, 0 },
        { "cancelUploadPending", &A::cancelUploadPending, VRAMUploadPending, 0, -1, 0 },
        { "markInRam", &A::markInRam, OnHDD, OnHDD | InRAM, 0, 1 },
        { "freeRam", &A::freeRam, InRAM | OnHDD, OnHDD, 0, -1 },
        { "markReadbackPending", &A::markReadbackPending, InVRAM, InVRAM | VRAMReadbackPending, 0, 1 },
        { "cancelReadbackPending", &A::cancelReadbackPending, InVRAM | VRAMReadbackPending, InVRAM, 0, -1 },
        { "cancelReadbackPending, charge given back", &A::cancelReadbackPending,
            VRAMReadbackPending | DropRAMAfterTransfer, 0, 0, 0 },
        { "cancelReadbackKeepInVideoMemory, was evicted", &A::cancelReadbackKeepInVideoMemory, VRAMReadbackPending,
            InVRAM, 1, -1 },
        { "cancelReadbackKeepInVideoMemory, still in video memory", &A::cancelReadbackKeepInVideoMemory,
            InVRAM | VRAMReadbackPending | DropRAMAfterTransfer, InVRAM, 0, 0 },
        { "markDiskReadPending", &A::markDiskReadPending, OnHDD, OnHDD | HDDReadPending, 0, 1 },
        { "cancelDiskReadPending", &A::cancelDiskReadPending, OnHDD | HDDReadPending, OnHDD, 0, -1 },
        { "cancelDiskReadPending, charge given back", &A::cancelDiskReadPending,
            OnHDD | HDDReadPending | DropRAMAfterTransfer, OnHDD, 0, 0 },
        { "releaseRamCharge", &A::releaseRamCharge, InRAM | HDDWritePending,
            InRAM | HDDWritePending | DropRAMAfterTransfer, 0, -1 },
        { "restoreRamCharge", &A::restoreRamCharge, InRAM | HDDWritePending | DropRAMAfterTransfer,
            InRAM | HDDWritePending, 0, 1 },
        { "markDiskWritePending", &A::markDiskWritePending, InRAM, InRAM | HDDWritePending, 0, 0 },
        { "clearDiskWritePending", &A::clearDiskWritePending, InRAM | HDDWritePending, InRAM, 0, 0 },
        { "cancelDiskWriteKeepInRam, still in RAM", &A::cancelDiskWriteKeepInRam, InRAM | HDDWritePending, InRAM, 0,
            0 },
        { "cancelDiskWriteKeepInRam, RAM copy gone", &A::cancelDiskWriteKeepInRam, HDDWritePending, InRAM, 0, 1 },
        { "dropDiskCopy", &A::dropDiskCopy, InRAM | OnHDD | HDDCompressed, InRAM, 0, 0 },
    };
    constexpr uint64_t bytes = 65536;
    // Starting at ten records keeps a subtraction clear of the stop at zero, which would hide a
    // wrong delta.
    constexpr uint64_t start = 10 * bytes;
    for (const Transition& t : table) {
        SCOPED_TRACE(t.name);
        SVTSharedState shared;
        shared.vramUsed = start;
        shared.ramUsed = start;
        SVTTileAccounting accounting(bytes, shared);
        SVTPageTileRecord record;
        record.state = t.before;
        (accounting.*t.op)(record);
        // The whole state word is compared, so an operation that touches an unrelated bit fails
        // too.
        EXPECT_EQ(record.state, t.after);
        // The unsigned difference wraps when the counter went down, and the cast turns it back
        // into a negative number: one record less reads as -65536.
        EXPECT_EQ(int64_t(shared.vramUsed - start), t.vramDelta * int64_t(bytes));
        EXPECT_EQ(int64_t(shared.ramUsed - start), t.ramDelta * int64_t(bytes));
    }
}

TEST(SVTTileAccountingTest, ChargedPairsEndWhereTheyBeganAndSubtractionsStopAtZero)
{
    SVTSharedState shared;
    shared.vramUsed = 1000;
    shared.ramUsed = 2000;
    SVTTileAccounting accounting(256, shared);
    SVTPageTileRecord record;
    accounting.markUploadPending(record);
    accounting.cancelUploadPending(record);
    EXPECT_EQ(shared.vramUsed, 1000u);

    // RAM goes from 2000 to 2256 and back to 2000 when the charge is released. The cancel must
    // then leave it alone; subtracting a second time would give 1744.
    accounting.markReadbackPending(record);
    EXPECT_EQ(shared.ramUsed, 2256u);
    accounting.releaseRamCharge(record);
    EXPECT_EQ(shared.ramUsed, 2000u);
    accounting.cancelReadbackPending(record);
    EXPECT_EQ(shared.ramUsed, 2000u);
    EXPECT_EQ(record.state, 0u);

    // The counter holds less than the 256 bytes of the record. Without the stop at zero, the
    // unsigned subtraction would wrap to a huge value.
    shared.vramUsed = 100;
    record.state = InVRAM;
    accounting.dropFromVideoMemory(record);
    EXPECT_EQ(shared.vramUsed, 0u);
    shared.ramUsed = 10;
    record.state = InRAM;
    accounting.freeRam(record);
    EXPECT_EQ(shared.ramUsed, 0u);
}

TEST(SVTTileAccountingTest, FreeingRamSendsTheBufferBackAndPredicatesReadTheirBits)
{
    SVTSharedState shared;
    SVTTileAccounting accounting(SVTTileBuffer::kPooledLength, shared);
    SVTPageTileRecord record;
    record.buffer = allocateTileBuffer(SVTTileBuffer::kPooledLength);
    ASSERT_NE(record.buffer, nullptr);
    SVTTileBuffer* kept = record.buffer;
    // The extra reference keeps the buffer alive after the record lets go of it, so that its count
    // can still be read. A count of 1 then means that only the test's own reference is left.
    retain(kept);
    accounting.markInRam(record);
    accounting.freeRam(record);
    EXPECT_EQ(record.buffer, nullptr);
    EXPECT_EQ(kept->referenceCount.load(), 1);
    release(kept);

    EXPECT_TRUE(SVTTileAccounting::isStaleAndIdle(AwaitingPost | InRAM));
    // An upload or disk read in flight rules the record out, whereas a plain RAM copy does not.
    EXPECT_FALSE(SVTTileAccounting::isStaleAndIdle(AwaitingPost | VRAMUploadPending));
    EXPECT_FALSE(SVTTileAccounting::isStaleAndIdle(AwaitingPost | HDDReadPending));
    EXPECT_TRUE(SVTTileAccounting::isFreshSource(InVRAM | PostHold | InRAM));
    // PostHold alone leaves the source fresh; AwaitingPost makes it stale.
    EXPECT_FALSE(SVTTileAccounting::isFreshSource(InVRAM | PostHold | AwaitingPost));
}

TEST(SVTTileAccountingTest, WholeLevelRecordsAreChargedTheirLevelAndTheCheckerRecomputesTheCounters)
{
    SVTSharedState shared;
    SVTPageTexture page(0, shared, rgba8(4096, 4096));
    SVTTileAccounting accounting(page, shared);
    SVTTileAccounting fixed(page.recordBytes(page.recordAt(3)), shared);
    // Record 3 is level 3: 4096 >> 3 = 512, and 512 * 512 * 4 bytes = 1048576.
    EXPECT_EQ(accounting.byteSize(page.recordAt(3)), 1048576u);
    // Built with a number, the accounting charges that same size for whichever record it is given,
    // here even for level 0.
    EXPECT_EQ(fixed.byteSize(page.recordAt(0)), accounting.byteSize(page.recordAt(3)));

    accounting.markInVideoMemory(page.recordAt(3));
    accounting.markInRam(page.recordAt(3));
    accounting.markDiskReadPending(page.recordAt(5));
    // The read is still pending but no longer charged, so the checker has to count this record as
    // nothing in RAM.
    accounting.releaseRamCharge(page.recordAt(5));
    accounting.markUploadPending(page.recordAt(8));
    EXPECT_TRUE(TestSupport::countersMatchRecords(shared, { &page }));

    shared.ramUsed += 1;
    EXPECT_FALSE(TestSupport::countersMatchRecords(shared, { &page }));
    shared.ramUsed -= 1;
    // The counters are right at this point; the checker refuses because a WantedInVRAM bit was
    // left on a record.
    page.recordAt(2).state |= WantedInVRAM;
    EXPECT_FALSE(TestSupport::countersMatchRecords(shared, { &page }));
    page.clearTransientStates();
    EXPECT_TRUE(page.hasNoTransientStates());
    EXPECT_TRUE(TestSupport::countersMatchRecords(shared, { &page }));

    // Resizing the records gives every charge back.
    page.resizeRecords(0);
    EXPECT_EQ(shared.vramUsed, 0u);
    EXPECT_EQ(shared.ramUsed, 0u);
}

TEST(SVTTileAccountingTest, ATransferGivesBackTheRamCopyOnlyWhenTheRecordAsks)
{
    SVTSharedState shared;
    TestSupport::emulateSparse(shared);
    SVTPageTexture page(4, shared, rgba8(1024, 1024));
    SVTTransferBase transfer(page, 77);
    EXPECT_EQ(transfer.sharedState, &shared);
    EXPECT_EQ(transfer.mode, 1);
    EXPECT_EQ(transfer.textureIndex, 4);
    SVTTileAccounting accounting(page, shared);

    SVTPageTileRecord& kept = page.record(2, 1, 1);
    kept.buffer = allocateTileBuffer(64);
    accounting.markInRam(kept);
    // DropRAMAfterTransfer is not set on this record, so the call has to leave the buffer and the
    // state as they are.
    transfer.releaseRamIfRequested(packTileAddress(2, 1, 1));
    EXPECT_NE(kept.buffer, nullptr);
    EXPECT_EQ(kept.state, uint32_t(InRAM));

    SVTPageTileRecord& dropped = page.record(5, 3, 0);
    dropped.buffer = allocateTileBuffer(64);
    accounting.markInRam(dropped);
    accounting.markDiskWritePending(dropped);
    // The charge goes now, but the buffer stays because the pending write still needs it. The flag
    // set here is what the transfer looks at afterwards.
    accounting.releaseRamCharge(dropped);
    transfer.releaseRamIfRequested(packTileAddress(5, 3, 0));
    EXPECT_EQ(dropped.buffer, nullptr);
    // InRAM and the drop request are cleared together with the buffer, while the write's own
    // pending bit is left standing.
    EXPECT_EQ(dropped.state, uint32_t(HDDWritePending));
    // The RAM charge was given back before the transfer ended, so dropping the buffer must not
    // subtract it again.
    EXPECT_TRUE(TestSupport::countersMatchRecords(shared, { &page }));
}

} // namespace
} // namespace Qvx::SVT
