/*
 * Checks the states a surface passes through and the bytes charged in each: 0 is empty, 1 resident
 * in VRAM, 2 packed into an atlas with a tile map, 3 evicted to RAM. Packing and evicting start
 * readback jobs, so the tests call settle() before they look at the result. A pin leads from 2 or
 * 3 back to 1 and restores the content. Surface and pool keep separate counts of the same bytes,
 * and the tests compare the two after each transition.
 */
#include "log/src/LogManager.h"
#include "paintengine/src/core/EngineReadbackJobBase.h"
#include "paintengine/src/core/EngineSurfacePin.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/tests/support/SurfaceFixture.h"

#include <QSharedPointer>
#include <functional>

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using Test::SurfaceTest;

class EngineSurfaceTest : public SurfaceTest
{
protected:
    // Reads the texels of a surface. The pin first restores a packed or evicted one and then holds
    // the texture in VRAM during the read. The surface is in state 1 afterwards, so check state
    // and charges before calling this.
    std::vector<uint8_t> pixelsOf(EngineSurface* s)
    {
        const EngineSurfacePin pin(s);
        return readBytes(s->texture().texture());
    }
};

constexpr uint32_t kFlatRed = 0xFF0000FFu;

TEST(EngineSurfaceBytes, ChargedBytesOfADescription)
{
    // A mip chain is charged by the fixed factor 1366 / 1024, about a third on top, in integer
    // arithmetic: the 3 x 3 texture below costs 9 x 1366 / 1024 = 12 bytes.
    EXPECT_EQ(textureBytesWithMips({ 1024, 1024, OglTextureDesc::Mipmaps, GL_RGBA8 }),
        uint64_t(1024) * 1024 * 4 * 1366 / 1024);
    EXPECT_EQ(textureBytesWithMips({ 1024, 1024, 0, GL_RGBA8 }), 1024u * 1024 * 4);
    // A sparse texture is charged nothing for its description, whatever its size.
    EXPECT_EQ(textureBytesWithMips({ 1024, 1024, OglTextureDesc::Sparse | OglTextureDesc::Immutable, GL_RGBA8 }), 0u);
    EXPECT_EQ(textureBytesWithMips({ 3, 3, OglTextureDesc::Mipmaps, GL_R8 }), 9u * 1366 / 1024);
}

// Every transition a surface makes by itself, with the state, its charge and the pool's counters after it.
TEST_F(EngineSurfaceTest, TransitionTable)
{
    // Noise does not shrink under LZ4 and is kept raw, a flat image does shrink: the two contents
    // lead to the two kinds of RAM copy.
    const std::vector<uint8_t> noise64 = noise(64 * 64 * 4, 5);
    const std::vector<uint8_t> flat64(64 * 64 * 4, 0x7F);
    const std::vector<uint8_t> sparse256 = blocky(256, 256, { { 3, 4 }, { 10, 2 } });
    // Packed 256 x 256: 2 mixed blocks, 254 zero blocks, one texel slot: 3 blocks of 16 x 16.
    const uint64_t atlasBytes = 3 * 16 * 16 * 4;

    struct Row
    {
        const char* what;
        std::function<EngineSurfaceRef()> make;
        std::function<void(EngineSurface*)> act;
        uint32_t state;
        // Expected of the surface and of the pool's VRAM counter alike, since the row's surface is
        // the only one holding storage.
        uint64_t charged;
        uint64_t ramStored; // ~0: anything below the raw size
        uint64_t ramRaw;
        const std::vector<uint8_t>* content; // compared after a pin, when given
    };
    const auto resident64 = [&] { return surfaceWith(64, 64, GL_RGBA8, noise64.data()); };
    const auto flat = [&] { return surfaceWith(64, 64, GL_RGBA8, flat64.data()); };
    const auto blockySurface = [&] { return surfaceWith(256, 256, GL_RGBA8, sparse256.data()); };
    // Wraps an action so that the job it starts has finished before the row is checked. The action
    // is captured by value because the parameter is gone when the returned function runs.
    const auto settleAfter = [this](std::function<void(EngineSurface*)> f) {
        return [this, f](EngineSurface* s) {
            f(s);
            settle(s);
        };
    };
    const std::vector<Row> rows = {
        { "created", [&] { return pool->createSurface(); }, [](EngineSurface*) {}, 0, 0, 0, 0, nullptr },
        { "reset with name 0 remembers the description", [&] { return pool->createSurface(); },
            [](EngineSurface* s) {
                // Without a texture there is nothing to charge: the surface stays in state 0 and
                // keeps only the description.
                s->reset(OglTexture { 0, { 64, 32, 0, GL_RGBA8 } }, { 5, 6 }, { 70, 80 }, true);
            },
            0, 0, 0, 0, nullptr },
        { "reset with a mipmapped texture", [&] { return pool->createSurface(); },
            [&](EngineSurface* s) {
                s->reset(context->acquireTexture({ 1024, 1024, OglTextureDesc::Mipmaps, GL_RGBA8 }), {}, { 1024, 1024 },
                    false);
            },
            1, uint64_t(1024) * 1024 * 4 * 1366 / 1024, 0, 0, nullptr },
        { "reset with a plain texture", resident64, [](EngineSurface*) {}, 1, 64 * 64 * 4, 0, 0, &noise64 },
        { "resetWithFormat", [&] { return pool->createSurface(); },
            [](EngineSurface* s) {
                s->resetWithFormat({ 32, 16, 0, GL_RGBA8 });
            },
            1, 32 * 16 * 4, 0, 0, nullptr },
        { "detachTexture", resident64,
            [&](EngineSurface* s) {
                // Detaching hands the texture and its charge over to the caller, who has to
                // release it.
                const OglTexture t = s->detachTexture();
                EXPECT_NE(t.id, 0u);
                context->releaseTexture(t);
            },
            0, 0, 0, 0, nullptr },
        { "clear a resident surface", resident64, [](EngineSurface* s) { s->clear(); }, 0, 0, 0, 0, nullptr },
        { "evict noise: raw copy, restored by a pin", resident64, settleAfter([](EngineSurface* s) { s->evict(); }), 3,
            0, 64 * 64 * 4, 64 * 64 * 4, &noise64 },
        { "evict a flat surface: LZ4 copy, restored by a pin", flat, settleAfter([](EngineSurface* s) { s->evict(); }),
            3, 0, ~uint64_t(0), 64 * 64 * 4, &flat64 },
        { "pack", blockySurface, settleAfter([](EngineSurface* s) { s->requestPack(); }), 2, atlasBytes, 0, 0,
            &sparse256 },
        { "pack again from the kept tile map", blockySurface,
            [&](EngineSurface* s) {
                s->requestPack();
                settle(s);
                // Pinning unpacks the atlas. A pin for reading leaves the content as it was, so
                // the tile map stays valid and the second request can pack from it at once,
                // without a job to settle.
                s->pin();
                s->unpin();
                ASSERT_NE(s->tileMap(), nullptr);
                s->requestPack();
                EXPECT_EQ(s->pendingJob(), nullptr) << "no second readback";
            },
            2, atlasBytes, 0, 0, &sparse256 },
        { "evict a packed surface: the atlas goes to RAM", blockySurface,
            [&](EngineSurface* s) {
                // The surface must be packed before it is evicted, hence the settle between. What
                // goes to RAM is then the atlas, with a raw size of 3 x 16 x 16 x 4 = 3072 bytes
                // instead of the 262144 of the full image.
                s->requestPack();
                settle(s);
                s->evict();
                settle(s);
                EXPECT_TRUE(s->tileMap()->atlasEvicted());
            },
            3, 0, ~uint64_t(0), atlasBytes, &sparse256 },
        { "clear a packed surface", blockySurface,
            [&](EngineSurface* s) {
                s->requestPack();
                settle(s);
                s->clear();
            },
            0, 0, 0, 0, nullptr },
        { "clear an evicted surface", resident64,
            [&](EngineSurface* s) {
                // Clearing has to give back the RAM copy as well, which the RAM counters of this
                // row show.
                s->evict();
                settle(s);
                s->clear();
            },
            0, 0, 0, 0, nullptr },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        {
            EngineSurfaceRef ref = row.make();
            EngineSurface* s = ref.get();
            row.act(s);
            EXPECT_EQ(s->state(), row.state);
            EXPECT_EQ(s->chargedBytes(), row.charged);
            EXPECT_EQ(pool->gpuBytes(), row.charged);
            // The exact LZ4 size is not fixed here, so it is only bounded: above 0 and below the
            // raw size.
            if (row.ramStored == ~uint64_t(0)) {
                EXPECT_LT(pool->ramBytes(), row.ramRaw);
                EXPECT_GT(pool->ramBytes(), 0u);
                EXPECT_EQ(s->ramCopy().mode(), uint32_t(PackedModeLz4));
            } else {
                EXPECT_EQ(pool->ramBytes(), row.ramStored);
            }
            EXPECT_EQ(pool->ramRawBytes(), row.ramRaw);
            if (row.state == 0) {
                EXPECT_EQ(s->bounds(), EngineRect::empty());
            }
            // Comes last, because reading the pixels pins the surface: that moves it to state 1
            // and drops the RAM copy the checks above count.
            if (row.content) {
                EXPECT_EQ(pixelsOf(s), *row.content);
                EXPECT_EQ(s->state(), 1u);
                EXPECT_EQ(pool->gpuBytes(), s->chargedBytes());
                EXPECT_EQ(pool->ramBytes(), 0u);
                EXPECT_EQ(pool->ramRawBytes(), 0u);
            }
        }
        {
            const EngineSurfacePool::PurgeScope purge(*pool); // the released surface gives its storage back
        }
        // All counters are back at 0 before the next row, so a charge left behind shows up under
        // the row that caused it.
        EXPECT_EQ(pool->gpuBytes(), 0u);
        EXPECT_EQ(pool->ramBytes(), 0u);
        EXPECT_EQ(pool->ramRawBytes(), 0u);
    }
}

TEST_F(EngineSurfaceTest, EmptySurfaceKeepsItsDescriptionButHasNoBounds)
{
    EngineSurfaceRef s = pool->createSurface();
    s->reset(OglTexture { 0, { 64, 32, 0, GL_RGBA8 } }, { 5, 6 }, { 70, 80 }, true);
    // The empty rectangle is inverted, minima at INT_MAX and maxima at INT_MIN, although size,
    // origin and extent still return what reset() was given.
    EXPECT_EQ(s->bounds(), EngineRect::make(INT_MAX, INT_MAX, INT_MIN, INT_MIN));
    EXPECT_EQ(s->size(), (EngineVec2i { 64, 32 }));
    EXPECT_EQ(s->origin(), (EngineVec2i { 5, 6 }));
    EXPECT_EQ(s->extent(), (EngineVec2i { 70, 80 }));
    EXPECT_EQ(s->memoryBytes(), 0u);
}

TEST_F(EngineSurfaceTest, CanPackTable)
{
    struct Row
    {
        uint32_t w, h;
        GLenum format;
        bool expected;
    };
    // The rows sit on both sides of the limits: 16 x 17 = 272 texels is just above 256, and 8192
    // is the longest side allowed in either direction.
    const Row rows[] = {
        { 16, 16, GL_RGBA8, false }, // area 256 is not above 256
        { 16, 17, GL_RGBA8, true },
        { 8193, 16, GL_R8, false },
        { 16, 8193, GL_R8, false },
        { 8192, 16, GL_R8, true },
        { 64, 64, GL_RGBA8UI, false }, // integer formats are never packed
        { 64, 64, GL_R32UI, false },
        { 64, 64, GL_RGBA16F, true },
    };
    for (const Row& row : rows) {
        EngineSurfaceRef s = pool->createSurface();
        s->reset(
            context->acquireTexture({ row.w, row.h, 0, row.format }), {}, { int32_t(row.w), int32_t(row.h) }, true);
        EXPECT_EQ(s->canPack(), row.expected) << row.w << "x" << row.h << " " << row.format;
    }
    EngineSurfaceRef s = surfaceWith(32, 32, GL_RGBA8, noise(32 * 32 * 4, 1).data());
    EXPECT_TRUE(s->canPack());
    {
        const EngineSurfacePin pin(s.get());
        EXPECT_FALSE(s->canPack()) << "pinned";
    }
    s->setPackRefused(true);
    EXPECT_FALSE(s->canPack()) << "refused";
    // A write pin counts as a change of content even though nothing is written here.
    s->pinForWrite();
    s->unpin();
    EXPECT_TRUE(s->canPack()) << "a write forgets the refusal";
}

TEST_F(EngineSurfaceTest, PackingThatDoesNotPayIsRefusedUntilTheContentChanges)
{
    // Noise fills all 16 blocks of 16 x 16, so an atlas would save nothing.
    const std::vector<uint8_t> full = noise(64 * 64 * 4, 9);
    EngineSurfaceRef s = surfaceWith(64, 64, GL_RGBA8, full.data());
    s->requestPack();
    settle(s.get());
    EXPECT_EQ(s->state(), 1u);
    EXPECT_TRUE(s->packRefused());
    EXPECT_EQ(s->tileMap(), nullptr);
    // The refusal is remembered on the surface, so repeated requests do not pay for another
    // readback with the same outcome.
    s->requestPack();
    EXPECT_EQ(s->pendingJob(), nullptr);
}

TEST_F(EngineSurfaceTest, PackedContentWithoutFixedBoundsIsCroppedOrCleared)
{
    // Croppable: the surface shrinks to its occupied blocks, and restores exactly there.
    const std::vector<uint8_t> pixels = blocky(256, 256, { { 3, 4 }, { 5, 6 } });
    EngineSurfaceRef s = surfaceWith(256, 256, GL_RGBA8, pixels.data(), 0, { 0, 0 }, true);
    s->requestPack();
    settle(s.get());
    ASSERT_EQ(s->state(), 2u);
    // Blocks are 16 texels wide: columns 3 to 5 span x = 48 to 96, rows 4 to 6 span y = 64 to 112.
    // The new bounds enclose both blocks and the empty ones between.
    EXPECT_EQ(s->bounds(), EngineRect::make(48, 64, 96, 112));
    const std::vector<uint8_t> restored = pixelsOf(s.get());
    ASSERT_EQ(restored.size(), size_t(48 * 48 * 4));
    // Compared row by row, because the rows differ in length: row y of the 48-wide crop is row 64
    // + y of the 256-wide original, from column 48 on.
    for (uint32_t y = 0; y < 48; ++y)
        ASSERT_EQ(std::memcmp(&restored[y * 48 * 4], &pixels[((64 + y) * 256 + 48) * 4], 48 * 4), 0) << y;

    // All zero and croppable: cleared.
    const std::vector<uint8_t> zeros(64 * 64 * 4, 0);
    EngineSurfaceRef z = surfaceWith(64, 64, GL_RGBA8, zeros.data(), 0, { 0, 0 }, true);
    z->requestPack();
    settle(z.get());
    EXPECT_EQ(z->state(), 0u);
    // Only the cropped surface is still charged; the cleared one has given everything back.
    EXPECT_EQ(pool->gpuBytes(), s->chargedBytes());
}

TEST_F(EngineSurfaceTest, UndecodableRamCopyRestoresAsZerosWithOneErrorLine)
{
    struct Capture : ILogDelegate
    {
        void log(LogSeverity severity, const LogChannel&, const QString& message) override
        {
            if (severity == LogSeverity::Error)
                errors << message;
        }
        QStringList errors;
    };
    const auto capture = QSharedPointer<Capture>::create();
    LogManager_::createInstance()->addDelegate(capture);
    // A new delegate is first given the lines buffered since start-up, an earlier round's among them.
    const int before = capture->errors.size();
    const std::vector<uint8_t> flat(64 * 64 * 4, 0x33);
    EngineSurfaceRef s = surfaceWith(64, 64, GL_RGBA8, flat.data());
    s->evict();
    settle(s.get());
    // The swap below makes sense only for a compressed copy, since a raw one would not go through
    // the decoder.
    ASSERT_EQ(s->ramCopy().mode(), uint32_t(PackedModeLz4));
    // A block that claims the right size but decodes to garbage.
    Lz4Block broken;
    const std::vector<uint8_t> junk(100, 0xFF);
    // Compressed properly from 100 bytes; the overwritten size then claims 64 x 64 x 4 = 16384,
    // which the data cannot yield.
    ASSERT_TRUE(broken.compress(junk.data(), junk.size(), PackedModeLz4, 4096));
    broken.uncompressedSize = 64 * 64 * 4;
    // The old copy is dropped before the swap and the new one charged after it, so that the pool's
    // RAM counters follow the copy actually held.
    s->dropRamCopy();
    s->ramCopy().assignCompressed(broken);
    s->chargeRamCopy();
    // A failed restore still ends as an ordinary resident surface, with its full VRAM charge and
    // no RAM copy, so that a caller gets a texture it can use.
    EXPECT_EQ(pixelsOf(s.get()), std::vector<uint8_t>(64 * 64 * 4, 0));
    EXPECT_EQ(s->state(), 1u);
    EXPECT_EQ(s->chargedBytes(), 64u * 64 * 4);
    EXPECT_EQ(pool->gpuBytes(), 64u * 64 * 4);
    EXPECT_EQ(pool->ramBytes(), 0u);
    EXPECT_EQ(pool->ramRawBytes(), 0u);
    EXPECT_EQ(capture->errors.size() - before, 1);
    LogManager_::instance()->removeDelegate(capture);
}

TEST_F(EngineSurfaceTest, ReleasingTheLastReferenceOfAnEvictedCopyDropsIt)
{
    // Outlives the reference on purpose. The object can still be read after the release because
    // the pool keeps it in its free list.
    EngineSurface* raw = nullptr;
    {
        EngineSurfaceRef s = surfaceWith(64, 64, GL_RGBA8, noise(64 * 64 * 4, 3).data());
        s->evict();
        settle(s.get());
        raw = s.get();
        ASSERT_GT(pool->ramBytes(), 0u);
    }
    // No purge scope is needed here: unlike a resident surface, an evicted one gives up its
    // storage as soon as the last reference goes.
    EXPECT_EQ(raw->state(), 0u);
    EXPECT_EQ(pool->ramBytes(), 0u);
    EXPECT_EQ(pool->listOf(raw), -2) << "free list";
}

TEST_F(EngineSurfaceTest, EvictWhilePackingHandsTheBytesToThePackJob)
{
    const std::vector<uint8_t> pixels = blocky(256, 256, { { 1, 1 } });
    EngineSurfaceRef s = surfaceWith(256, 256, GL_RGBA8, pixels.data());
    s->requestPack();
    EngineReadbackJobBase* pack = s->pendingJob();
    ASSERT_NE(pack, nullptr);
    // The pack job is already reading the texels, so eviction does not start a second one. VRAM is
    // uncharged at once, and the 256 x 256 x 4 = 262144 bytes count as held by the job until it
    // ends.
    s->evict();
    EXPECT_EQ(s->pendingJob(), pack) << "no second job";
    EXPECT_EQ(pack->heldBytes(), 256u * 256 * 4);
    EXPECT_EQ(pool->gpuBytes(), 0u);
    settle(s.get());
    // The job completes both requests: the content is packed, and its atlas goes straight to RAM,
    // giving state 3 with a tile map.
    EXPECT_EQ(s->state(), 3u);
    ASSERT_NE(s->tileMap(), nullptr);
    EXPECT_TRUE(s->tileMap()->atlasEvicted());
    // The job has returned the bytes it held; otherwise they would go on counting as in flight.
    EXPECT_EQ(worker->bytesInFlight(), 0u);
    EXPECT_EQ(pixelsOf(s.get()), pixels) << "3 -> 2 -> 1";
}

} // namespace
} // namespace Qvx::PaintEngine
