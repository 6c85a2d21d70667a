// Compression of tiles on their way to the disk cache: which tiles stay compressed (at most half their bytes),
// cancelled and unprofitable slots, the output block pool, the run cap, a stored tile restored by Python's LZ4,
// and producers racing runs that retire.

#include "svt/src/SVTCompressedBlockPool.h"
#include "svt/src/SVTCompressionContext.h"
#include "svt/src/SVTCompressionJob.h"
#include "svt/src/SVTDiskCache.h"
#include "svt/src/SVTSharedState.h"
#include "svt/src/SVTTileBuffer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <lz4.h>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace Qvx::SVT {
namespace {

// A tile of `random` incompressible bytes followed by zeros.
SVTTileBuffer* tileOf(std::size_t random)
{
    SVTTileBuffer* tile = allocateTileBuffer(65536);
    // The fixed seed makes each tile start with the same byte sequence, so a length found by
    // prefixCompressingTo gives the same LZ4 size when a test builds the tile again.
    std::mt19937 generator(7);
    for (std::size_t i = 0; i < 65536; ++i)
        tile->data()[i] = i < random ? uint8_t(generator()) : 0;
    return tile;
}

int lz4Size(const SVTTileBuffer* tile)
{
    // Incompressible input grows under LZ4, so the output needs the worst-case size; with only
    // 65536 bytes of room, a fully random tile would return 0 instead of its real size.
    std::vector<char> out(std::size_t(LZ4_compressBound(65536)));
    return LZ4_compress_default(reinterpret_cast<const char*>(tile->data()), out.data(), 65536, int(out.size()));
}

// The length of random prefix whose LZ4 form is exactly `target` bytes (0 when none is found nearby).
std::size_t prefixCompressingTo(int target)
{
    // Bisects for the shortest prefix whose LZ4 form reaches the target, taking the size to grow
    // with the prefix. For 32768 the first probe is 32768 random bytes: their literals plus the
    // length bytes already exceed the target, so the search goes on in the lower half.
    std::size_t lo = 0;
    std::size_t hi = 65536;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        SVTTileBuffer* tile = tileOf(mid);
        const int size = lz4Size(tile);
        release(tile);
        if (size < target)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The size does not grow by exactly one byte per random byte, so the bisection can land beside
    // an exact match; 64 lengths on each side are tried. The test on lo keeps the unsigned
    // subtraction from wrapping.
    for (std::size_t p = lo > 64 ? lo - 64 : 0; p < lo + 64; ++p) {
        SVTTileBuffer* tile = tileOf(p);
        const int size = lz4Size(tile);
        release(tile);
        if (size == target)
            return p;
    }
    return 0;
}

// Holds the only thread of a pool until opened.
class Blocker : public QRunnable
{
public:
    void run() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        running = true;
        changed.notify_all();
        // Waiting gives up the mutex, which lets waitRunning() and release() in. The predicate
        // also covers a release() that came before this run started.
        changed.wait(lock, [this] { return open; });
    }
    void waitRunning()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return running; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    bool open = false;
};

TEST(SVTCompressionTest, RunsAreCappedAtHalfTheThreadPool)
{
    // Half the threads, rounded down, but at least two runs: 5 threads give 2, 6 give 3 and 16
    // give 8.
    const std::pair<int, uint32_t> rows[] = { { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 }, { 5, 2 }, { 6, 3 }, { 16, 8 } };
    for (const auto& [threads, runs] : rows) {
        QThreadPool pool;
        pool.setMaxThreadCount(threads);
        SVTCompressionJob job(&pool);
        EXPECT_EQ(job.maxRuns(), runs) << threads;
        EXPECT_EQ(SVTCompressionJob::maxRunsFor(threads), runs);
        // The job lives on the stack and can be started for several runs, so the thread pool must
        // not delete it after one.
        EXPECT_FALSE(job.autoDelete());
    }
    SVTCompressionJob global;
    EXPECT_EQ(global.maxRuns(), SVTCompressionJob::maxRunsFor(QThreadPool::globalInstance()->maxThreadCount()));
}

TEST(SVTCompressionTest, ATileStaysCompressedOnlyAtHalfItsBytesOrFewer)
{
    const std::size_t exactlyHalf = prefixCompressingTo(32768);
    const std::size_t justOver = prefixCompressingTo(32769);
    // A failed search answers 0, which would turn its row into a tile of zeros and test nothing
    // near the limit.
    ASSERT_NE(exactlyHalf, 0u);
    ASSERT_NE(justOver, 0u);
    struct Row
    {
        const char* what;
        std::size_t randomBytes;
        bool compressed;
    };
    const Row rows[] = {
        { "zeros", 0, true },
        { "LZ4 form of exactly half", exactlyHalf, true },
        { "one byte more than half", justOver, false },
        { "random bytes", 65536, false },
    };
    SVTCompressionJob job;
    for (const Row& row : rows) {
        SVTTileBuffer* tile = tileOf(row.randomBytes);
        // A context per row gives each row a block pool of its own, so the arena counts below
        // start afresh; only the job is shared.
        SVTCompressionContext context(job);
        SVTCompressionSlot* slot = context.addSlot(tile);
        context.waitUntilDone();
        EXPECT_TRUE(slot->isDone());
        // A null block on a finished slot means that the tile stays uncompressed.
        EXPECT_EQ(slot->block != nullptr, row.compressed) << row.what;
        if (slot->block) {
            EXPECT_EQ(slot->block->codec, SVTCompressedBlock::kCodecLZ4);
            EXPECT_EQ(slot->block->sourceSize, 65536u);
            EXPECT_LE(slot->block->compressedSize, 32768u);
            std::vector<char> back(65536);
            ASSERT_EQ(LZ4_decompress_safe(reinterpret_cast<const char*>(slot->block->storage.data()), back.data(),
                          int(slot->block->compressedSize), 65536),
                65536);
            EXPECT_EQ(std::memcmp(back.data(), tile->data(), 65536), 0) << row.what;
        } else {
            // The block it used went back to the pool: the next one is the same, the arena did not grow.
            EXPECT_EQ(context.blocks().arenaCount(), 1u) << row.what;
            SVTCompressedBlock* again = context.blocks().acquire();
            EXPECT_EQ(context.blocks().arenaCount(), 1u) << row.what;
            context.blocks().release(again);
        }
        release(tile);
    }
}

TEST(SVTCompressionTest, AContextOfTheSharedStateUsesThePoolsJob)
{
    SVTSharedState shared;
    SVTTileBuffer* tile = tileOf(0);
    {
        // The inner scope ends the context before the tile it was given is released.
        SVTCompressionContext context(shared);
        SVTCompressionSlot* slot = context.addSlot(tile);
        context.waitUntilDone();
        ASSERT_NE(slot->block, nullptr);
        EXPECT_EQ(slot->block->sourceSize, 65536u);
    }
    release(tile);
}

TEST(SVTCompressionTest, ACancelledSlotEndsDoneWithoutTakingABlock)
{
    QThreadPool pool;
    // With its single thread held by the blocker, the pool cannot start a compression run, so both
    // slots stay queued until the release below.
    pool.setMaxThreadCount(1);
    Blocker blocker;
    blocker.setAutoDelete(false);
    pool.start(&blocker);
    blocker.waitRunning();

    SVTTileBuffer* tile = tileOf(0);
    {
        SVTCompressionJob job(&pool);
        SVTCompressionContext context(job);
        SVTCompressionSlot* cancelled = context.addSlot(tile);
        SVTCompressionSlot* kept = context.addSlot(tile);
        cancelled->cancelled.exchange(1);
        // Cancelling does not finish a slot: a run still has to take it from the queue and mark it
        // done, which is why waitUntilDone() below works for both slots.
        EXPECT_FALSE(cancelled->isDone());
        blocker.release();
        context.waitUntilDone();
        EXPECT_EQ(cancelled->block, nullptr);
        EXPECT_NE(kept->block, nullptr);
        EXPECT_EQ(context.blocks().arenaCount(), 1u);
    }
    // The blocker is declared after the pool and so destroyed before it; its run() must have
    // returned by then.
    pool.waitForDone();
    release(tile);
}

TEST(SVTCompressionTest, TheBlockPoolKeeps128BlocksWithTheirStorage)
{
    SVTCompressedBlockPool pool;
    std::vector<SVTCompressedBlock*> blocks;
    for (int i = 0; i < 300; ++i) {
        blocks.push_back(pool.acquire());
        EXPECT_EQ(blocks.back()->codec, 0);
        EXPECT_TRUE(blocks.back()->storage.empty());
        // Gives each block some storage, so that the checks after the releases can tell kept
        // storage from freed storage.
        blocks.back()->storage.resize(64, 64);
    }
    EXPECT_EQ(pool.arenaCount(), 300u);
    for (SVTCompressedBlock* block : blocks)
        pool.release(block);
    // Releases went in index order, so blocks 0 to 127 filled the 128 kept places. Later blocks
    // lose their storage but stay in the arena, which is why they can still be read here.
    EXPECT_FALSE(blocks[127]->storage.empty());
    EXPECT_TRUE(blocks[128]->storage.empty()) << "the 129th release frees the storage";
    EXPECT_TRUE(blocks[299]->storage.empty());
    // The kept blocks come back last in, first out: 127 was the last one to find a place. Getting
    // 299 would mean that releases beyond the limit had joined them.
    EXPECT_EQ(pool.acquire(), blocks[127]);
    EXPECT_EQ(pool.arenaCount(), 300u);
}

TEST(SVTCompressionTest, AStoredTileIsRestoredByAnotherLz4)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SVTTileBuffer* tile = allocateTileBuffer(65536);
    // The period of 7 gives LZ4 matches within each run of 256 bytes, while i / 256 changes the
    // values from one run to the next, so misplaced data would show.
    for (int i = 0; i < 65536; ++i)
        tile->data()[i] = uint8_t((i / 256) ^ (i % 7));
    SVTCompressionJob job;
    SVTCompressionContext context(job);
    SVTCompressionSlot* slot = context.addSlot(tile);
    context.waitUntilDone();
    ASSERT_NE(slot->block, nullptr);
    const uint64_t size = slot->block->compressedSize;

    // The smallest class that holds it, as the disk writes choose.
    uint32_t sizeClass = 0;
    // Rounds up to a power of two: 3000 bytes take class 12 (4096 bytes), 4096 still fit class 12,
    // and 4097 need class 13.
    while ((uint64_t(1) << sizeClass) < size)
        ++sizeClass;
    SVTDiskCache cache { QDir(folder.path()) };
    const uint32_t handle = cache.allocateBlock(sizeClass);
    // writeBlock() gets no length, only the handle's class, so the buffer must span the whole
    // block; the bytes after the LZ4 data stay zero.
    std::vector<uint8_t> block(std::size_t(1) << sizeClass, 0);
    std::memcpy(block.data(), slot->block->storage.data(), std::size_t(size));
    ASSERT_TRUE(cache.writeBlock(handle, block.data()));

    QProcess reader;
    // The reader gets the block's byte offset (slot times block size), its full length, and the
    // LZ4 size apart, since the padding is not part of the compressed data.
    reader.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/read_block.py"), cache.filePath(sizeClass, 0),
            QString::number(SVTDiskCache::slotOf(handle) << sizeClass), QString::number(1 << sizeClass),
            QStringLiteral("--lz4"), QString::number(size) });
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(reader.readAllStandardOutput().trimmed(),
        QByteArray(reinterpret_cast<const char*>(tile->data()), 65536).toHex());
    release(tile);
}

// Holds every retiring run until the test lets them go.
class HeldRunsJob : public SVTCompressionJob
{
public:
    using SVTCompressionJob::SVTCompressionJob;
    void waitRetiring(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // At least, not exactly: further runs may retire before this thread wakes.
        changed.wait(lock, [&] { return retiringRuns >= count; });
    }
    void letGo()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = false;
        changed.notify_all();
    }

protected:
    void retiring() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++retiringRuns;
        changed.notify_all();
        // Once letGo() has cleared the flag it stays clear, so runs that retire later pass
        // straight through.
        changed.wait(lock, [this] { return !held; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int retiringRuns = 0;
    bool held = true;
};

TEST(SVTCompressionTest, ASlotQueuedAsTheLastRunsRetireIsStillCompressed)
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    SVTTileBuffer* tile = tileOf(0);
    {
        HeldRunsJob job(&pool);
        // Two runs are what waitRetiring(2) below waits for; a higher cap would let the late slot
        // start a run of its own and miss the race.
        ASSERT_EQ(job.maxRuns(), 2u);
        SVTCompressionContext context(job);
        context.addSlot(tile);
        context.addSlot(tile);
        // Both runs have found the queue empty and not yet retired: the producer starts no run of its own.
        job.waitRetiring(2);
        // Held runs still count as active, so the cap is reached when the late slot arrives.
        EXPECT_EQ(job.activeRuns(), 2u);
        SVTCompressionSlot* late = context.addSlot(tile);
        // The late slot is queued before the runs go on, after both had found the queue empty; it
        // gets done only if retiring takes such a slot into account.
        job.letGo();
        // Polls up to a deadline because waitUntilDone() would hang on a stranded slot instead of
        // failing the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!late->isDone() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(late->isDone()) << "the slot was left in the queue with no run";
        if (!late->isDone())
            context.addSlot(tile); // starts a run that takes it, so the context can end
        // The runs call into this job's override: they end before it goes.
        pool.waitForDone();
    }
    release(tile);
}

TEST(SVTCompressionTest, ProducersRacingRetiringRunsLeaveNoSlotBehind)
{
    // Each producer waits for its slot before adding the next, so slots keep arriving just as runs find the
    // queue empty and retire. A slot left queued with no run would hang its producer: the watchdog fails then.
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    SVTTileBuffer* tile = tileOf(0);
    {
        SVTCompressionJob job(&pool);
        // The producers run behind a future so that this thread can time them out; joining them
        // directly would hang along with a stuck producer.
        auto producers = std::async(std::launch::async, [&job, tile] {
            std::vector<std::thread> threads;
            for (int t = 0; t < 6; ++t) {
                threads.emplace_back([&job, tile] {
                    // Each of the six threads has its own context and passes 300 slots, one at a
                    // time, to the shared job: 1800 in all.
                    SVTCompressionContext context(job);
                    for (int i = 0; i < 300; ++i) {
                        SVTCompressionSlot* slot = context.addSlot(tile);
                        while (!slot->isDone())
                            std::this_thread::yield();
                    }
                });
            }
            for (std::thread& thread : threads)
                thread.join();
        });
        if (producers.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
            ADD_FAILURE() << "a queued slot was never compressed";
            // Leaving the scope is no way out: the future's destructor waits for the task, which
            // is joining the stuck producer.
            std::abort();
        }
        // Finished slots do not mean finished runs: the last ones may still be retiring, so the
        // count is read once the pool is idle.
        pool.waitForDone();
        EXPECT_EQ(job.activeRuns(), 0u);
    }
    release(tile);
}

} // namespace
} // namespace Qvx::SVT
