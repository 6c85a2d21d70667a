// The staging rings on llvmpipe: one table of cursor reservations on a 2^20 ring, fences spaced and moved
// by cancels, and bytes written on another thread that glTexSubImage2D uploads and reads back unchanged, through
// a ring region and through a dedicated buffer the owner thread makes on request; read-backs copied out on
// another thread; the fallbacks without buffer storage; three laps that find no region overwritten.

#include "svt/src/SVTUploadRing.h"

#include "SVTWriterContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"
#include "svt/src/SVTReadbackRing.h"
#include "testsupport/src/GlTestContext.h"
#include "testsupport/src/ScopedGlCapability.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Qvx::SVT {
namespace {

// One ring size in bytes; it matches the log2 size of 20 that most tests here pass to the ring.
constexpr uint64_t kS = uint64_t(1) << 20;

// Holds the GL context of the test thread, which owns the rings, and a small mailbox through which
// worker threads ask that thread to call service(). The mutex guards both flags, and the condition
// variable wakes whoever waits for them.
class SVTUploadRingTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a current
    // context and on buffer storage.
    void SetUp() override
    {
        gl = std::make_unique<GlTestContext>();
        ASSERT_TRUE(gl->isValid()) << gl->error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        ASSERT_TRUE(OglUtils::glCapabilities().bufferStorage);
    }
    // The rings are locals of the test bodies, so they are destroyed before the context goes away.
    void TearDown() override { gl.reset(); }

    // Asks for service from any thread; the owner thread runs it in `serveUntil`.
    void requestService()
    {
        // Setting the flag under the mutex means a request made just before the owner thread goes
        // to sleep is not lost.
        std::lock_guard<std::mutex> lock(mutex);
        serviceWanted = true;
        wake.notify_one();
    }
    // Runs on the owner thread until done() holds. The predicate is called with the mutex held, so
    // it may read the guarded flags directly but must not lock the mutex itself.
    template <typename Done> void serveUntil(SVTUploadRing& ring, Done done)
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!done()) {
            wake.wait(lock, [&] { return serviceWanted || done(); });
            // Cleared before service() runs, so a request arriving meanwhile leads to another
            // round. The mutex is dropped for the call because workers need it to post requests.
            serviceWanted = false;
            lock.unlock();
            ring.service();
            lock.lock();
        }
    }
    // The last call of a worker. The flag stays set, so a test that starts another worker must
    // clear it first.
    void finished()
    {
        std::lock_guard<std::mutex> lock(mutex);
        workerDone = true;
        wake.notify_one();
    }

    std::unique_ptr<GlTestContext> gl;
    std::mutex mutex;
    std::condition_variable wake;
    // A flag, not a counter: several requests before the owner wakes are answered by one service()
    // call.
    bool serviceWanted = false;
    bool workerDone = false;
};

TEST_F(SVTUploadRingTest, CursorReservations)
{
    // No service callback is needed, since nothing in this test maps a region on another thread.
    SVTUploadRing ring(20, nullptr);
    ASSERT_TRUE(ring.isPersistent());
    EXPECT_EQ(ring.heldBytes(), kS);
    {
        SVTUploadRing::Cursor cursor(ring);
        auto a = cursor.reserve(600 * 1024);
        auto b = cursor.reserve(300 * 1024);
        // 600 and 300 KiB are taken, so 124 of the 1024 KiB are left to this batch.
        EXPECT_EQ(cursor.available(64 * 1024), kS - 900 * 1024);
        // Ending exactly on the boundary, it stays in this lap.
        auto c = cursor.reserve(kS - 900 * 1024);
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(c->start(), 900u * 1024);
        EXPECT_EQ(c->end(), kS);
        // A second reservation past one ring size is refused.
        EXPECT_EQ(cursor.reserve(1), nullptr);
        EXPECT_EQ(cursor.available(1), 0u);
    }
    {
        SVTUploadRing::Cursor cursor(ring);
        auto a = cursor.reserve(700 * 1024);
        ASSERT_TRUE(a);
        // Positions keep growing from lap to lap: the batch before ended at kS, so this one starts
        // there and not at 0.
        EXPECT_EQ(a->start(), kS);
        // A region never wraps: one straddling the end starts the next lap.
        auto b = cursor.reserve(400 * 1024);
        EXPECT_EQ(b, nullptr) << "it would overrun the batch's own first region";
    }
    {
        SVTUploadRing::Cursor cursor(ring);
        // The lap has 324 KiB left after the 700 KiB region, too few for 400. As the first region
        // of its batch it may skip them and start the next lap.
        auto straddling = cursor.reserve(400 * 1024);
        ASSERT_TRUE(straddling);
        EXPECT_EQ(straddling->start(), 2 * kS);
        EXPECT_FALSE(straddling->isDedicated());
    }
    {
        // The first reservation is granted at any size; past the ring it is a dedicated buffer.
        SVTUploadRing::Cursor cursor(ring);
        // A region as large as the ring fits only at the start of a lap, so it moves on from the
        // middle of the current one.
        auto whole = cursor.reserve(kS);
        ASSERT_TRUE(whole);
        EXPECT_FALSE(whole->isDedicated());
        EXPECT_EQ(whole->start() % kS, 0u);
    }
    {
        SVTUploadRing::Cursor cursor(ring);
        auto large = cursor.reserve(3 * kS);
        ASSERT_TRUE(large);
        EXPECT_TRUE(large->isDedicated());
        // The dedicated buffer counts towards the batch's limit as well, so even 16 bytes more are
        // refused.
        EXPECT_EQ(cursor.reserve(16), nullptr);
    }
    // Without persistent mapping every allocation is dedicated, and the ring holds no buffer of its own.
    SVTUploadRing plain(20, nullptr, false);
    EXPECT_FALSE(plain.isPersistent());
    EXPECT_EQ(plain.heldBytes(), 0u);
    SVTUploadRing::Cursor cursor(plain);
    auto first = cursor.reserve(1024);
    // 1024 and kS - 1024 bytes add up to exactly one ring size, which is still granted; the single
    // byte after them is not.
    auto second = cursor.reserve(kS - 1024);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isDedicated());
    EXPECT_EQ(cursor.reserve(1), nullptr);
}

TEST_F(SVTUploadRingTest, FencesAreSpacedAndACancelMovesTheNewest)
{
    SVTUploadRing ring(20, nullptr);
    SVTUploadRing::Cursor cursor(ring);
    auto a = cursor.reserve(1024);
    auto b = cursor.reserve(1024);
    auto c = cursor.reserve(1024);
    auto d = cursor.reserve(1024);
    // Marks d as the last region of the batch, which is what forces its fence below. It has to
    // follow the last reservation.
    cursor.endBatch();
    // Binding and unbinding stands for an upload: unbind() commits the region. With no earlier
    // fence to measure from, the first commit gets one at its end, 1024.
    a->bindAsSource();
    a->unbind();
    EXPECT_EQ(ring.fenceCount(), 1u);
    EXPECT_EQ(ring.newestFencePosition(), 1024u);
    // Nothing written: the newest fence now covers the cancelled region, and none is added.
    b->cancel();
    EXPECT_EQ(ring.fenceCount(), 1u);
    EXPECT_EQ(ring.newestFencePosition(), 2048u);
    // Closer than 1/16 of the ring to the newest fence: no new fence unless forced (the batch's last region).
    c->bindAsSource();
    c->unbind();
    EXPECT_EQ(ring.fenceCount(), 1u);
    // d ends at 4096, also far too close for a fence by spacing, and gets one only as the end of
    // the batch.
    d->bindAsSource();
    d->unbind();
    EXPECT_EQ(ring.fenceCount(), 2u);
    EXPECT_EQ(ring.newestFencePosition(), 4096u);
    EXPECT_EQ(ring.lastCommittedEnd(), 4096u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SVTUploadRingTest, BytesAWorkerWritesAreUploadedUnchanged)
{
    // The callback runs when a worker needs something only the owner thread can do, such as making
    // a dedicated buffer.
    SVTUploadRing ring(20, [this] { requestService(); });
    constexpr uint32_t side = 64;
    constexpr uint64_t bytes = side * side * 4;
    for (const bool dedicated : { false, true }) {
        SCOPED_TRACE(dedicated ? "dedicated buffer" : "ring region");
        std::unique_ptr<SVTUploadRing::Allocation> allocation;
        {
            SVTUploadRing::Cursor cursor(ring);
            if (!dedicated) {
                ASSERT_TRUE(cursor.reserve(3000)); // moves the next region off offset 0
            }
            // Twice the ring size forces a dedicated buffer, although only the first 16384 bytes
            // of it are used.
            allocation = cursor.reserve(dedicated ? 2 * kS : bytes);
            ASSERT_TRUE(allocation);
        }
        EXPECT_EQ(allocation->isDedicated(), dedicated);
        // Left set by the previous pass; without the reset serveUntil would return before the new
        // worker has its buffer.
        workerDone = false;
        std::vector<uint8_t> expected(bytes);
        // The shifted term makes successive 256-byte stretches differ (byte 0 is 0, byte 256 is 1
        // in the ring pass), so a wrong offset shows. The added 3 keeps bytes of the first pass
        // from matching in the second.
        for (uint64_t i = 0; i < bytes; ++i)
            expected[i] = uint8_t((i * 7 + (dedicated ? 3 : 0)) ^ (i >> 8));
        std::thread worker([&] {
            uint8_t* target = allocation->mapForWrite(bytes);
            std::copy(expected.begin(), expected.end(), target);
            allocation->finishWrite();
            finished();
        });
        // Joining at once could hang: for the dedicated buffer the worker waits in mapForWrite
        // until this thread has run service().
        serveUntil(ring, [&] { return workerDone; });
        worker.join();

        GLuint texture = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        glTextureStorage2D(texture, 1, GL_RGBA8, side, side);
        // Leaves the buffer bound as the pixel unpack buffer, so GL reads the last argument of
        // glTexSubImage2D as an offset into it and not as an address.
        const uint64_t offset = allocation->bindAsSource();
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE,
            reinterpret_cast<const void*>(uintptr_t(offset)));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        allocation->unbind();
        std::vector<uint8_t> back(bytes);
        glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(bytes), back.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture);
        EXPECT_EQ(back, expected);
        // Dropping the allocation returns a dedicated buffer, so only the ring's own kS bytes
        // remain held.
        allocation.reset();
        EXPECT_EQ(ring.heldBytes(), kS) << "a dedicated buffer is given back";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(SVTUploadRingTest, WithoutBufferStorageAllocationsAreDedicatedAndHoldAtMostOneRingSize)
{
    // Must come before the ring, which picks its mode when constructed, and stays in force to the
    // end of the test, so the read-back ring below falls back too.
    ScopedGlCapability noStorage(&OglUtils::GlCapabilities::bufferStorage, false);
    SVTUploadRing ring(20, [this] { requestService(); });
    EXPECT_FALSE(ring.isPersistent());
    // One such buffer fits in the 1024 KiB of a ring size; two would need 1200.
    constexpr uint64_t bytes = 600 * 1024;
    std::unique_ptr<SVTUploadRing::Allocation> first;
    std::unique_ptr<SVTUploadRing::Allocation> second;
    {
        SVTUploadRing::Cursor cursor(ring);
        first = cursor.reserve(bytes);
        EXPECT_EQ(cursor.reserve(bytes), nullptr) << "two would pass one ring size";
    }
    {
        // A new batch starts with its own allowance, so this reservation succeeds. The limit on
        // bytes held at one time then applies when the buffer is mapped.
        SVTUploadRing::Cursor cursor(ring);
        second = cursor.reserve(bytes);
    }
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isDedicated() && second->isDedicated());

    // Guarded by the mutex. secondTarget needs no lock, as it is read only after the join.
    bool firstWritten = false;
    uint8_t* secondTarget = nullptr;
    std::thread worker([&] {
        std::fill_n(first->mapForWrite(bytes), bytes, uint8_t(1));
        first->finishWrite();
        {
            std::lock_guard<std::mutex> lock(mutex);
            firstWritten = true;
            wake.notify_one();
        }
        // Granted only once the first buffer is given back.
        secondTarget = second->mapForWrite(bytes);
        std::fill_n(secondTarget, bytes, uint8_t(2));
        second->finishWrite();
        finished();
    });
    uint64_t mostHeld = 0;
    bool firstCommitted = false;
    // serveUntil does not fit here: in the middle of serving, this thread must also commit the
    // first allocation, or the worker would wait forever for the second buffer.
    std::unique_lock<std::mutex> lock(mutex);
    while (!workerDone) {
        wake.wait(lock, [&] { return serviceWanted || workerDone || (firstWritten && !firstCommitted); });
        serviceWanted = false;
        // Decided under the lock and acted on after it is dropped, because the GL calls and
        // service() run unlocked.
        const bool commitFirst = firstWritten && !firstCommitted;
        lock.unlock();
        ring.service();
        // Sampled before and after the commit, so a moment with both buffers held, 1200 KiB, would
        // show in the maximum.
        mostHeld = std::max(mostHeld, ring.heldBytes());
        if (commitFirst) {
            first->bindAsSource();
            first->unbind();
            firstCommitted = true;
            // The request for the second buffer may already have been answered while the first
            // still used up the limit. Serving again now grants it without relying on a further
            // request.
            ring.service();
        }
        mostHeld = std::max(mostHeld, ring.heldBytes());
        lock.lock();
    }
    lock.unlock();
    worker.join();
    EXPECT_NE(secondTarget, nullptr);
    EXPECT_LE(mostHeld, kS);
    // The second allocation was written but not uploaded; cancelling it returns the last held
    // buffer.
    second->cancel();
    EXPECT_EQ(ring.heldBytes(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // An allocation written and dropped before its upload gives its buffer back and leaves nothing to unmap.
    {
        SVTUploadRing::Cursor again(ring);
        second = again.reserve(bytes);
    }
    workerDone = false;
    std::thread writer([&] {
        std::fill_n(second->mapForWrite(bytes), bytes, uint8_t(3));
        second->finishWrite();
        finished();
    });
    serveUntil(ring, [&] { return workerDone; });
    writer.join();
    second.reset();
    // The buffer was mapped by GL, so the clean-up is left to service() on the thread that owns
    // the context.
    ring.service();
    EXPECT_EQ(ring.heldBytes(), 0u);

    SVTReadbackRing readback(20);
    EXPECT_FALSE(readback.isPersistent());
    SVTReadbackRing::Cursor cursor(readback);
    EXPECT_TRUE(cursor.reserve(4096)->isDedicated());
}

TEST_F(SVTUploadRingTest, TexelsReadIntoTheReadbackRingAreCopiedOutOnAnotherThread)
{
    constexpr uint32_t side = 64;
    constexpr uint64_t bytes = side * side * 4;
    std::vector<uint8_t> texels(bytes);
    for (uint64_t i = 0; i < bytes; ++i)
        texels[i] = uint8_t(i * 13 + (i >> 10));
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, side, side);
    // Uploaded straight from client memory, with no ring involved, so a mismatch at the end points
    // at the read-back.
    glTextureSubImage2D(texture, 0, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    // glReadPixels reads from the framebuffer bound for reading, which here has the texture as its
    // colour attachment.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);

    SVTReadbackRing ring(20);
    ASSERT_TRUE(ring.isPersistent());
    for (const bool dedicated : { false, true }) {
        SCOPED_TRACE(dedicated ? "dedicated buffer" : "ring region");
        // Kept until the end of the pass; its 5000 bytes move the tested region away from the
        // start of the ring.
        std::unique_ptr<SVTReadbackRing::Allocation> padding;
        std::unique_ptr<SVTReadbackRing::Allocation> allocation;
        {
            SVTReadbackRing::Cursor cursor(ring);
            if (!dedicated) {
                padding = cursor.reserve(5000);
            }
            allocation = cursor.reserve(dedicated ? 2 * kS : bytes);
            ASSERT_TRUE(allocation);
            EXPECT_EQ(allocation->isDedicated(), dedicated);
            // Binds the buffer for packing, so glReadPixels takes its pointer as an offset and can
            // return before the texels have arrived. The data may be read only once the fence
            // behind it has passed.
            const uint64_t offset = allocation->bindAsTarget();
            glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, reinterpret_cast<void*>(uintptr_t(offset)));
            allocation->unbind();
        }
        std::vector<uint8_t> copied(bytes);
        if (dedicated) {
            // A dedicated buffer is mapped by GL: on this thread, whose context made it.
            const uint8_t* source = allocation->mapForRead();
            std::copy(source, source + bytes, copied.begin());
            allocation->unmapAndRelease();
            // Releasing the allocation alone does not delete the buffer; the owner thread does
            // that here.
            ring.service();
            EXPECT_EQ(ring.heldBytes(), kS) << "its buffer is deleted once read";
        } else {
            EXPECT_EQ(ring.fenceCount(), 1u) << "the batch's end fenced its last region";
            // The reader waits for that fence itself, on a context that shares this one's objects.
            auto readerContext = std::make_unique<TestSupport::WriterContext>(gl->qtContext());
            ASSERT_TRUE(readerContext->isValid());
            // A QThread and not a std::thread, because the context has to be moved to a QThread
            // object before it can be made current there.
            QThread* reader = QThread::create([&] {
                readerContext->makeCurrent();
                const uint8_t* source = allocation->mapForRead();
                std::copy(source, source + bytes, copied.begin());
                allocation->unmapAndRelease();
                // The context is destroyed later on the test thread, so it must not stay current
                // on a thread that has ended.
                readerContext->doneCurrent();
            });
            readerContext->moveToThread(reader);
            reader->start();
            reader->wait();
            // The caller owns what QThread::create returns, and may delete it only after the
            // thread has finished.
            delete reader;
            EXPECT_EQ(ring.fenceCount(), 0u) << "the reader took the fence";
            // The consumed position also passes the padding in front of the region, although that
            // allocation is still held.
            EXPECT_EQ(ring.consumedPosition(), allocation->end());
        }
        EXPECT_EQ(copied, texels);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SVTUploadRingTest, ThreeLapsOfChecksummedRegionsFindNoneOverwritten)
{
    // The writer waits on fences, so it needs a context of its own that shares this one's objects.
    auto writerContext = std::make_unique<TestSupport::WriterContext>(gl->qtContext());
    ASSERT_TRUE(writerContext->isValid());

    constexpr uint32_t log2Size = 16;
    constexpr uint64_t regionBytes = 3000; // not a divisor of the ring: laps start mid-region
    // 3 * 65536 / 3000 is 65, plus one is 66 regions. They cover 198000 bytes, just over the
    // 196608 of three laps.
    constexpr uint32_t regionCount = uint32_t(3 * (uint64_t(1) << log2Size) / regionBytes) + 1;
    SVTUploadRing ring(log2Size, [this] { requestService(); });
    // Because 31 is odd, two of the 66 regions differ at every byte index, so leftovers of one
    // region cannot pass for another.
    auto byteOf = [](uint32_t region, uint64_t i) { return uint8_t(region * 31 + i * 7 + (i >> 8)); };

    // Both queues are guarded by the mutex and carry plain pointers. The allocations vector owns
    // the objects and is touched only by the test thread; its growth moves the owners, not the
    // objects.
    std::deque<std::pair<uint32_t, SVTUploadRing::Allocation*>> toWrite;
    std::deque<std::pair<uint32_t, SVTUploadRing::Allocation*>> written;
    std::vector<std::unique_ptr<SVTUploadRing::Allocation>> allocations;
    QThread* writer = QThread::create([&] {
        writerContext->makeCurrent();
        // The writer counts to regionCount itself, so it needs no stop signal, but every region
        // has to be queued for it.
        for (uint32_t done = 0; done < regionCount; ++done) {
            std::pair<uint32_t, SVTUploadRing::Allocation*> item;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return !toWrite.empty(); });
                item = toWrite.front();
                toWrite.pop_front();
            }
            // May block until the GPU is done with what lay here a lap earlier, so it is called
            // without the mutex; the test thread needs that mutex to go on committing.
            uint8_t* target = item.second->mapForWrite(regionBytes);
            for (uint64_t i = 0; i < regionBytes; ++i)
                target[i] = byteOf(item.first, i);
            item.second->finishWrite();
            std::lock_guard<std::mutex> lock(mutex);
            written.push_back(item);
            // Writer and test thread wait on the same condition variable for different things, so
            // all are woken.
            wake.notify_all();
        }
        writerContext->doneCurrent();
    });
    writerContext->moveToThread(writer);
    writer->start();

    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_R8, GLsizei(regionBytes), 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uint32_t reserved = 0;
    uint32_t committed = 0;
    uint32_t damaged = 0;
    std::vector<uint8_t> seen(regionBytes);
    while (committed < regionCount) {
        // Reserve up to 40 regions (nearly two rings) ahead of the uploads, in batches of four: the writer must
        // wait for the fences behind regions of the lap before.
        if (reserved < regionCount && reserved - committed < 40) {
            SVTUploadRing::Cursor cursor(ring);
            std::vector<std::pair<uint32_t, SVTUploadRing::Allocation*>> batch;
            // Four regions take 12000 bytes, well inside the 65536 a batch may span, so none is
            // refused.
            for (int k = 0; k < 4 && reserved < regionCount; ++k, ++reserved) {
                allocations.push_back(cursor.reserve(regionBytes));
                ASSERT_TRUE(allocations.back());
                batch.emplace_back(reserved, allocations.back().get());
            }
            // The batch is closed before the writer gets it, so its last region is already marked
            // when it is committed and is certain to get a fence.
            cursor.endBatch();
            std::lock_guard<std::mutex> lock(mutex);
            toWrite.insert(toWrite.end(), batch.begin(), batch.end());
            wake.notify_all();
            continue;
        }
        std::deque<std::pair<uint32_t, SVTUploadRing::Allocation*>> ready;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return serviceWanted || !written.empty(); });
            serviceWanted = false;
            // Takes the whole queue at once, so the GL work below runs without the lock. The order
            // stays that of the reservations, and regions are committed in that order.
            ready.swap(written);
        }
        ring.service();
        for (const auto& [region, allocation] : ready) {
            const uint64_t offset = allocation->bindAsSource();
            // Checks the ring's own bytes before the upload, which catches a region overwritten
            // between its writing and its use.
            glGetBufferSubData(GL_PIXEL_UNPACK_BUFFER, GLintptr(offset), GLsizeiptr(regionBytes), seen.data());
            for (uint64_t i = 0; i < regionBytes; ++i)
                if (seen[i] != byteOf(region, i)) {
                    // Counts damaged regions, not bytes, hence the break at the first mismatch.
                    ++damaged;
                    break;
                }
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(regionBytes), 1, GL_RED, GL_UNSIGNED_BYTE,
                reinterpret_cast<const void*>(uintptr_t(offset)));
            allocation->unbind();
            ++committed;
        }
    }
    writer->wait();
    delete writer;
    // Every upload replaced the whole texture, so it now holds region 65, whose byte 17 is 86 (65
    // * 31 + 17 * 7, modulo 256).
    glGetTextureImage(texture, 0, GL_RED, GL_UNSIGNED_BYTE, GLsizei(regionBytes), seen.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(damaged, 0u);
    EXPECT_GT(ring.reserveEnd(), 3 * ring.size());
    EXPECT_EQ(seen[17], byteOf(regionCount - 1, 17)) << "the last upload read its own region";
    // Safe to drop only now: the writer has finished with its pointers, and the ring and the
    // context are still alive.
    allocations.clear();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Uses no fixture, as moving fence records in and out of the pool needs no GL context.
TEST(SVTRingFencePoolTest, RecordsComeBackAndALockedPoolMakesOthersSleep)
{
    SVTRingFencePool& pool = SVTRingFencePool::instance();
    std::vector<SVTRingFence*> taken;
    for (int i = 0; i < 300; ++i)
        taken.push_back(pool.take());
    // Links the records through next into one chain ending in null, so that a single call with its
    // head returns all 300.
    for (int i = 0; i + 1 < 300; ++i)
        taken[i]->next = taken[i + 1];
    taken.back()->next = nullptr;
    pool.giveBackChain(taken.front());
    // The head of the returned chain is the next record handed out. The test keeps it until the
    // last line, where it goes back as well.
    EXPECT_EQ(pool.take(), taken.front()) << "the chain went back whole";

    // The pool is shared by the whole process, so the counter may not start at zero and only its
    // change matters.
    const uint64_t sleepsBefore = pool.sleeps();
    pool.lock();
    std::atomic<bool> got { false };
    std::thread other([&] {
        SVTRingFence* f = pool.take();
        got = true;
        pool.giveBack(f);
    });
    // Waits until the other thread really sleeps on the lock. Without this, got could be false
    // merely because that thread had not started yet.
    while (pool.sleeps() == sleepsBefore)
        std::this_thread::yield();
    EXPECT_FALSE(got.load());
    pool.unlock();
    other.join();
    EXPECT_TRUE(got.load());
    pool.giveBack(taken.front());
}

} // namespace
} // namespace Qvx::SVT
