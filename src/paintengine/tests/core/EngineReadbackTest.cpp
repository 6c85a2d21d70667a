#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/PixelStoreGuard.h"
#include "paintengine/src/core/EngineReadbackJobEvict.h"
#include "paintengine/src/core/EngineReadbackJobPack.h"
#include "paintengine/src/core/EngineSurfacePin.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/tests/support/SurfaceFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThreadPool>
#include <atomic>

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using Test::SurfaceTest;

// Before the QApplication, as start-up does: contexts of the OpenGL manager share one group.
const bool kDefaultFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);

// The worker's modes: AMD's no-reuse rule on and off, buffer storage with and without.
struct Mode
{
    bool context; // the worker thread has a GL context of its own
    bool amd;
    bool bufferStorage;
};

std::string modeName(const testing::TestParamInfo<Mode>& info)
{
    return std::string(info.param.context ? "Context" : "Polling") + (info.param.amd ? "Amd" : "Reuse")
        + (info.param.bufferStorage ? "Staging" : "NoStaging");
}

class EngineReadbackTest : public SurfaceTest, public testing::WithParamInterface<Mode>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kDefaultFormatSet);
        useManagerContext = GetParam().context;
        PaintEngineGlTest::SetUp();
        if (HasFatalFailure())
            return;
        setIsNvidiaForTests(GetParam().context);
        setIsAmdForTests(GetParam().amd);
        EngineReadbackWorker::setGlFeatureOverrideForTests(
            GetParam().bufferStorage ? -1 : 0, GetParam().bufferStorage ? -1 : 0);
        makePool(uint64_t(1) << 30);
    }
    void TearDown() override
    {
        pool.reset();
        worker.reset();
        EngineReadbackWorker::setGlFeatureOverrideForTests(-1, -1);
        setIsAmdForTests(false);
        setIsNvidiaForTests(false);
        PaintEngineGlTest::TearDown();
    }
    // An evict job pending on a resident 32 x 32 noise surface (4096 bytes: a staging slot when there is one).
    EngineReadbackJobBase* evictJob(EngineSurfaceRef& s, uint32_t w = 32, uint32_t h = 32, uint32_t seed = 1)
    {
        s = surfaceWith(w, h, GL_RGBA8, noise(size_t(w) * h * 4, seed).data());
        s->evict();
        return s->pendingJob();
    }
    void drain()
    {
        for (int i = 0; i < 20000 && worker->queuedCount() != 0; ++i) {
            worker->flushBatch();
            worker->collectCompleted();
            QThread::usleep(100);
        }
        ASSERT_EQ(worker->queuedCount(), 0u);
    }
};

TEST_P(EngineReadbackTest, ThreadNameStagingAndScratchTextures)
{
    EngineReadbackWorker main("MAIN", nullptr, 1000);
    EXPECT_EQ(main.objectName(), QStringLiteral("Engine MAIN Readback"));
    EXPECT_TRUE(main.isRunning());
    EXPECT_EQ(main.cpuOnlyWorker(), !GetParam().context);
    EXPECT_EQ(main.recycleObjects(), !GetParam().amd);
    main.prepareStaging();
    EXPECT_EQ(main.stagingMapped(), GetParam().bufferStorage && glCapabilities().bufferStorage);
    EXPECT_GE(main.freeScratchTextureCount(), GetParam().amd ? 0u : 16u);
    const OglTexture scratch = main.acquireScratchTexture();
    EXPECT_EQ(scratch.desc, (OglTextureDesc { 8, 128, OglTextureDesc::Immutable, GL_R32UI }));
    main.releaseScratchTexture(scratch);
    EXPECT_EQ(main.nextStagingSlot(), 0u);
    EXPECT_EQ(main.nextStagingSlot(), 4096u);
    for (int i = 2; i < 128; ++i)
        main.nextStagingSlot();
    EXPECT_EQ(main.nextStagingSlot(), 0u) << "128 slots, then round again";
}

TEST_P(EngineReadbackTest, BatchesFlushAtThirtyTwoJobsOrALargeRead)
{
    std::vector<EngineSurfaceRef> surfaces(33);
    std::vector<EngineReadbackJobBase*> jobs;
    for (int i = 0; i < 31; ++i) {
        jobs.push_back(evictJob(surfaces[size_t(i)], 32, 32, uint32_t(i)));
        if (!worker->stagingMapped()) {
            // Checked at once: the next submission collects it.
            EXPECT_NE(jobs.back()->state(), 0) << "no staging: every submission flushes";
            EXPECT_EQ(jobs.back()->waitMode(), 1u);
            EXPECT_FALSE(jobs.back()->usesStaging());
        }
    }
    if (worker->stagingMapped()) {
        for (EngineReadbackJobBase* j : jobs)
            EXPECT_EQ(j->state(), 0) << "waiting in the batch";
        jobs.push_back(evictJob(surfaces[31], 32, 32, 31));
        for (EngineReadbackJobBase* j : jobs)
            EXPECT_NE(j->state(), 0) << "the 32nd job flushes";
        EXPECT_EQ(jobs.front()->waitMode(), 3u);
        for (size_t i = 1; i < jobs.size(); ++i)
            EXPECT_EQ(jobs[i]->waitMode(), 0u);
        EXPECT_TRUE(jobs.front()->usesStaging());
        // A single staged job: wait mode 2.
        EngineSurfaceRef single;
        EngineReadbackJobBase* one = evictJob(single, 32, 32, 99);
        EXPECT_EQ(one->state(), 0);
        worker->flushBatch();
        EXPECT_NE(one->state(), 0);
        EXPECT_EQ(one->waitMode(), 2u);
    } else {
        evictJob(surfaces[31], 32, 32, 31);
    }
    // 4097 bytes: its own pixel buffer and a flush at once.
    EngineReadbackJobBase* large = evictJob(surfaces[32], 4097, 1, 7);
    EXPECT_NE(large->state(), 0);
    EXPECT_FALSE(large->usesStaging());
    EXPECT_EQ(large->waitMode(), 1u);
    drain();
    for (EngineSurfaceRef& s : surfaces) {
        EXPECT_EQ(s->state(), 3u);
        EXPECT_FALSE(s->ramCopy().data().empty());
    }
    EXPECT_EQ(worker->bytesInFlight(), 0u);
}

TEST_P(EngineReadbackTest, DetachedAndPinnedJobsAreDroppedAtTheFlush)
{
    if (!worker->stagingMapped())
        GTEST_SKIP() << "without staging every job is issued at its submission";
    EngineSurfaceRef a, b;
    a = surfaceWith(64, 64, GL_RGBA8, blocky(64, 64, { { 1, 1 } }).data());
    b = surfaceWith(64, 64, GL_RGBA8, blocky(64, 64, { { 2, 2 } }).data());
    a->requestPack();
    b->requestPack();
    EngineReadbackJobBase* ja = a->pendingJob();
    ASSERT_NE(ja, nullptr);
    a->clear(); // cancels and detaches
    EXPECT_EQ(ja->surface(), nullptr);
    EngineSurfacePin pin(b.get());
    worker->flushBatch();
    EXPECT_EQ(b->pendingJob(), nullptr) << "pinned: cancelled at the flush";
    EXPECT_EQ(worker->queuedCount(), 0u) << "both deleted";
    EXPECT_EQ(worker->bytesInFlight(), 0u);
    EXPECT_EQ(b->state(), 1u);
}

TEST_P(EngineReadbackTest, ChargingNeverBlocksWithNothingInFlight)
{
    worker->chargeInFlight(uint64_t(4) << 30);
    EXPECT_EQ(worker->bytesInFlight(), uint64_t(4) << 30);
    worker->releaseInFlight(uint64_t(5) << 30);
    EXPECT_EQ(worker->bytesInFlight(), 0u);
}

TEST_P(EngineReadbackTest, PixelBuffersAreMadeSixteenAtATimeAndReusedOutsideAmd)
{
    const GLuint first = worker->acquirePixelBuffer();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(worker->freePixelBufferCount(), 15u);
    worker->recyclePixelBuffer(first, 4096);
    EXPECT_EQ(worker->freePixelBufferCount(), GetParam().amd ? 15u : 16u);
    EXPECT_EQ(glIsBuffer(first) == GL_TRUE, !GetParam().amd);
}

TEST_P(EngineReadbackTest, EvictedCopyIsAnLz4BlockOfTheReadPixels)
{
    // Half flat, half noise: compresses, and the bottom row comes first. All noise does not shrink: the RAM
    // copy is the read bytes themselves.
    const uint32_t w = 128, h = 64;
    const std::vector<uint8_t> allNoise = noise(size_t(w) * h * 4, 4);
    EngineSurfaceRef stored = surfaceWith(w, h, GL_RGBA8, allNoise.data());
    stored->evict();
    std::vector<uint8_t> pixels(size_t(w) * h * 4, 0x40);
    const std::vector<uint8_t> n = noise(pixels.size() / 2, 3);
    std::copy(n.begin(), n.end(), pixels.begin());
    EngineSurfaceRef s = surfaceWith(w, h, GL_RGBA8, pixels.data());
    std::vector<uint8_t> read(pixels.size());
    {
        OglStates states;
        context->bindRenderTarget(s->texture().texture(), states);
        const PixelStoreGuard pack(PixelStoreGuard::Pack, 1, 0);
        glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    }
    EXPECT_EQ(read, pixels);
    s->evict();
    settle(stored.get());
    settle(s.get());
    EXPECT_EQ(stored->ramCopy().mode(), uint32_t(PackedModeRaw));
    ASSERT_EQ(stored->ramCopy().data().size(), allNoise.size());
    EXPECT_EQ(std::memcmp(stored->ramCopy().data().data(), allNoise.data(), allNoise.size()), 0);
    EXPECT_EQ(pool->ramBytes(), allNoise.size() + s->ramCopy().data().size());
    ASSERT_EQ(s->ramCopy().mode(), uint32_t(PackedModeLz4));
    EXPECT_LT(s->ramCopy().data().size(), pixels.size());
    EXPECT_EQ(s->ramCopy().uncompressedSize(), pixels.size());
    const QString block = QDir(testTempDir()).filePath(QStringLiteral("evicted.lz4"));
    const QString raw = QDir(testTempDir()).filePath(QStringLiteral("evicted.raw"));
    QFile fb(block), fr(raw);
    ASSERT_TRUE(fb.open(QIODevice::WriteOnly) && fr.open(QIODevice::WriteOnly));
    fb.write(reinterpret_cast<const char*>(s->ramCopy().data().data()), qint64(s->ramCopy().data().size()));
    fr.write(reinterpret_cast<const char*>(read.data()), qint64(read.size()));
    fb.close();
    fr.close();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/lz4_block.py"), block, QString::number(pixels.size()), raw });
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// One compressing thread writes every block into the same output memory: a block after a larger one, or
// raw bytes after a block, must still be exactly its own surface's bytes.
TEST_P(EngineReadbackTest, EvictionsInTurnOnOneCompressingThreadKeepTheirOwnBytes)
{
    QThreadPool* compressors = QThreadPool::globalInstance();
    const int threads = compressors->maxThreadCount();
    compressors->setMaxThreadCount(1);
    struct Case
    {
        uint32_t w, h;
        uint32_t flatRows; // the top rows are flat, the others noise
        uint32_t mode;
    };
    // Large compressible, then smaller ones: the kept output memory is larger than each later input. From
    // 1 MiB on, noise is recognised by samples before a whole pass; flat rows only where the last sample falls
    // still make the surface compress.
    const Case cases[] = {
        { 256, 256, 192, PackedModeLz4 },
        { 64, 64, 48, PackedModeLz4 },
        { 128, 64, 0, PackedModeRaw },
        { 96, 32, 24, PackedModeLz4 },
        { 512, 512, 0, PackedModeRaw },
        { 512, 512, 8, PackedModeLz4 },
    };
    std::vector<EngineSurfaceRef> surfaces;
    std::vector<std::vector<uint8_t>> contents;
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels = noise(size_t(c.w) * c.h * 4, c.w + c.h);
        std::fill(pixels.end() - std::ptrdiff_t(size_t(c.w) * c.flatRows * 4), pixels.end(), uint8_t(c.w));
        surfaces.push_back(surfaceWith(c.w, c.h, GL_RGBA8, pixels.data()));
        contents.push_back(std::move(pixels));
        surfaces.back()->evict();
        settle(surfaces.back().get());
    }
    compressors->setMaxThreadCount(threads);
    for (size_t i = 0; i < surfaces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(surfaces[i]->ramCopy().mode(), cases[i].mode);
        EXPECT_EQ(surfaces[i]->ramCopy().uncompressedSize(), contents[i].size());
        if (cases[i].mode == PackedModeLz4) {
            EXPECT_LT(surfaces[i]->ramCopy().data().size(), contents[i].size());
        }
        surfaces[i]->pin();
        EXPECT_EQ(readBytes(surfaces[i]->texture().texture()), contents[i]);
        surfaces[i]->unpin();
    }
    drain();
}

// A raw copy dropped by a restore or by a purge gives its storage to the next eviction of exactly its size,
// which must then hold its own bytes, not the dropped ones. LZ4 blocks and copies below the minimum are not
// kept, and an eviction of another size leaves the kept storage alone.
TEST_P(EngineReadbackTest, ARawCopyReusesTheStorageOfADroppedOneAndHoldsItsOwnBytes)
{
    const uint32_t w = 256, h = 256;
    const size_t bytes = size_t(w) * h * 4;
    ASSERT_EQ(bytes, EngineReadbackWorker::kRecycledRawCopyBytes);
    BufferRecycler& recycler = worker->rawCopyRecycler();
    EXPECT_EQ(recycler.capacity(), size_t(128) << 20) << "a quarter of the worker's 512 MiB byte budget";
    recycler.clear();
    const auto evicted = [&](const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height) {
        EngineSurfaceRef s = surfaceWith(width, height, GL_RGBA8, pixels.data());
        s->evict();
        settle(s.get());
        return s;
    };
    for (const bool byPurge : { false, true }) {
        SCOPED_TRACE(byPurge ? "dropped by a purge" : "dropped by a restore");
        const std::vector<uint8_t> first = noise(bytes, 21), second = noise(bytes, 22);
        const std::vector<uint8_t> larger = noise(bytes * 2, 23), tiny = noise(64 * 64 * 4, 24), flat(bytes, 0x33);
        EngineSurfaceRef a = evicted(first, w, h);
        ASSERT_EQ(a->ramCopy().mode(), uint32_t(PackedModeRaw));
        const uint8_t* storage = a->ramCopy().data().data();
        if (byPurge) {
            EngineSurfacePool::PurgeScope purge(*pool);
            a.reset();
        } else {
            a->pin();
            EXPECT_EQ(readBytes(a->texture().texture()), first);
            a->unpin();
        }
        EXPECT_EQ(recycler.heldBytes(), bytes);

        EngineSurfaceRef others[] = { evicted(flat, w, h), evicted(larger, w * 2, h), evicted(tiny, 64, 64) };
        EXPECT_EQ(others[0]->ramCopy().mode(), uint32_t(PackedModeLz4));
        EXPECT_EQ(others[1]->ramCopy().mode(), uint32_t(PackedModeRaw));
        EXPECT_EQ(others[2]->ramCopy().mode(), uint32_t(PackedModeRaw));
        EXPECT_EQ(recycler.heldBytes(), bytes) << "none takes storage of another size";
        for (EngineSurfaceRef& o : others)
            o->pin();
        EXPECT_EQ(readBytes(others[0]->texture().texture()), flat);
        EXPECT_EQ(readBytes(others[1]->texture().texture()), larger);
        EXPECT_EQ(readBytes(others[2]->texture().texture()), tiny);
        EXPECT_EQ(recycler.heldBytes(), bytes + larger.size()) << "only the large raw copy is kept";

        EngineSurfaceRef b = evicted(second, w, h);
        ASSERT_EQ(b->ramCopy().mode(), uint32_t(PackedModeRaw));
        EXPECT_EQ(b->ramCopy().data().data(), storage);
        EXPECT_EQ(recycler.heldBytes(), larger.size());
        ASSERT_EQ(b->ramCopy().data().size(), bytes);
        EXPECT_EQ(std::memcmp(b->ramCopy().data().data(), second.data(), bytes), 0);
        EXPECT_EQ(pool->ramBytes(), bytes);
        b->pin();
        EXPECT_EQ(readBytes(b->texture().texture()), second);
        b->unpin();
        for (EngineSurfaceRef& o : others)
            o->unpin();
        recycler.clear();
    }
    drain();
}

// finishNow in every state the engine thread can meet: 0 keeps the texture, the others leave a raw copy;
// a job's own pixel buffer comes back once the job is gone (polling mode keeps it mapped from the copy on).
TEST_P(EngineReadbackTest, FinishNowInEachState)
{
    if (GetParam().context)
        GTEST_SKIP() << "the stages are held on the engine thread only in polling mode";
    // 32 x 32: 4096 bytes, a staging slot when there is one; 64 x 32: an own pixel buffer in every mode, a
    // read that flushes at once (never held in state 0).
    for (const uint32_t w : { 32u, 64u })
        for (int32_t state = w == 32 && worker->stagingMapped() ? 0 : 1; state <= 5; ++state) {
            SCOPED_TRACE(testing::Message() << "width " << w << ", state " << state);
            EngineSurfaceRef s;
            const std::vector<uint8_t> pixels = noise(size_t(w) * 32 * 4, uint32_t(state));
            s = surfaceWith(w, 32, GL_RGBA8, pixels.data());
            const GLuint name = s->texture().name();
            s->evict();
            EngineReadbackJobBase* job = s->pendingJob();
            ASSERT_NE(job, nullptr);
            if (state >= 1)
                worker->flushBatch();
            const bool ownBuffer = job->pixelBuffer() != 0;
            const uint32_t freeBuffers = worker->freePixelBufferCount();
            if (state >= 3) {
                // Polling mode copies on the engine thread; states 4 and 5 stand for the CPU stage and its end.
                job->waitFenceBlocking();
                ASSERT_TRUE(job->takeIssued());
            }
            if (state == 2 || state == 4 || state == 5)
                job->exchangeState(state);
            EXPECT_EQ(job->state(), state);
            job->finishNow();
            EXPECT_EQ(s->pendingJob(), nullptr);
            EXPECT_EQ(job->surface(), nullptr);
            if (state == 0) {
                EXPECT_EQ(s->texture().name(), name) << "never issued: the texture stays";
                EXPECT_TRUE(s->ramCopy().data().empty());
            } else {
                EXPECT_EQ(s->texture().name(), 0u);
                EXPECT_EQ(s->ramCopy().mode(), uint32_t(PackedModeRaw));
                ASSERT_EQ(s->ramCopy().data().size(), pixels.size());
                EXPECT_EQ(std::memcmp(s->ramCopy().data().data(), pixels.data(), pixels.size()), 0);
                EXPECT_EQ(pool->ramBytes(), pixels.size());
            }
            s->pin();
            EXPECT_EQ(readBytes(s->texture().texture()), pixels);
            s->unpin();
            drain();
            EXPECT_EQ(pool->ramBytes(), 0u);
            EXPECT_EQ(worker->bytesInFlight(), 0u);
            if (ownBuffer && !GetParam().amd) {
                EXPECT_EQ(worker->freePixelBufferCount(), freeBuffers + 1) << "the pixel buffer is back";
            }
        }
}

TEST_P(EngineReadbackTest, CancelGivesBuffersAndBytesBackAtOnce)
{
    if (GetParam().context)
        GTEST_SKIP() << "the stages are held on the engine thread only in polling mode";
    for (int32_t stage : { 0, 1, 3 }) {
        SCOPED_TRACE(stage);
        EngineSurfaceRef s;
        EngineReadbackJobBase* job = evictJob(s, 4097, 1, 5); // own pixel buffer, flushed at submission
        if (stage == 0) {
            EngineSurfaceRef t;
            job = evictJob(t, 32, 32, 6);
            if (!worker->stagingMapped())
                continue;
            EXPECT_EQ(job->state(), 0);
            const uint64_t before = worker->bytesInFlight();
            t->clear();
            EXPECT_EQ(worker->bytesInFlight(), before - 4096);
            drain();
            continue;
        }
        ASSERT_EQ(job->state(), 1);
        if (stage == 3) {
            job->waitFenceBlocking();
            ASSERT_TRUE(job->takeIssued());
        }
        const uint32_t freeBefore = worker->freePixelBufferCount();
        s->clear();
        EXPECT_EQ(job->surface(), nullptr);
        EXPECT_EQ(worker->bytesInFlight(), 0u);
        if (stage == 1 && !GetParam().amd) {
            EXPECT_EQ(worker->freePixelBufferCount(), freeBefore + 1) << "the pixel buffer is back";
        }
        drain(); // the shell travels on and is deleted
    }
}

TEST_P(EngineReadbackTest, AGridTooLargeForTheStateWordsIsRefusedBeforeAnyRead)
{
    // 8192 wide at x = 32: 129 columns of 64-pixel tiles, 9 words per row.
    EngineSurfaceRef s = pool->createSurface();
    s->reset(context->acquireTexture({ 8192, 16, 0, GL_R8 }), { 32, 0 }, { 8192, 8192 }, false);
    ASSERT_TRUE(s->canPack());
    s->requestPack();
    EXPECT_EQ(s->pendingJob(), nullptr);
    EXPECT_TRUE(s->packRefused());
    EXPECT_EQ(worker->queuedCount(), 0u);
}

TEST_P(EngineReadbackTest, DestructionWaitsForRunningCompressions)
{
    std::vector<EngineSurfaceRef> surfaces;
    for (uint32_t i = 0; i < 6; ++i) {
        surfaces.push_back(surfaceWith(512, 512, GL_RGBA8, noise(512 * 512 * 4, i).data()));
        surfaces.back()->evict();
    }
    worker->flushBatch();
    worker->collectCompleted();
    {
        EngineSurfacePool::PurgeScope purge(*pool);
        surfaces.clear();
    }
    pool.reset();
    worker.reset(); // joins, waits for the thread pool's compressions, frees its GL objects
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_P(EngineReadbackTest, NeverMoreThan128JobsInFlight)
{
    std::vector<EngineSurfaceRef> surfaces(140);
    uint32_t most = 0;
    for (size_t i = 0; i < surfaces.size(); ++i) {
        evictJob(surfaces[i], 32, 32, uint32_t(i));
        most = std::max(most, worker->queuedCount());
    }
    EXPECT_LE(most, 128u);
    drain();
    for (EngineSurfaceRef& s : surfaces)
        EXPECT_FALSE(s->ramCopy().data().empty());
}

TEST_P(EngineReadbackTest, CallbackRunsAfterEachJobUnlessSuspended)
{
    std::atomic<int> calls { 0 };
    pool.reset();
    worker = std::make_unique<EngineReadbackWorker>(
        "TEST", [&calls] { ++calls; }, uint64_t(512) << 20);
    worker->prepareStaging();
    pool = std::make_unique<EngineSurfacePool>(context.get(), uint64_t(1) << 30, worker.get());
    {
        const EngineReadbackWorker::CallbackSuspension suspended(*worker);
        EngineSurfaceRef s;
        evictJob(s, 64, 64, 1);
        settle(s.get());
        EXPECT_EQ(calls.load(), 0);
    }
    EngineSurfaceRef t;
    evictJob(t, 64, 64, 2);
    settle(t.get());
    // The worker calls back after it hands the job over, so the call may trail the finished job a little.
    for (int i = 0; i < 20000 && calls.load() == 0; ++i)
        QThread::usleep(100);
    EXPECT_GE(calls.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, EngineReadbackTest,
    testing::Values(Mode { false, false, true }, Mode { false, true, true }, Mode { false, false, false },
        Mode { false, true, false }, Mode { true, false, true }, Mode { true, true, true },
        Mode { true, false, false }),
    modeName);

} // namespace
} // namespace Qvx::PaintEngine
