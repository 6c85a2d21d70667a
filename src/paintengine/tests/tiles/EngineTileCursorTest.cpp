// Readers, read cursors, cursor sets and the write cursor's storage decisions, on real tiles; the block-grid
// vertex program's addressing read back from float targets.
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTernaryPass.h"
#include "paintengine/src/tiles/EngineTileCopier.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <climits>
#include <stdexcept>

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using namespace Test;

using Consumed = std::vector<std::pair<int32_t, int32_t>>;
// Left and top are INT_MAX and right and bottom INT_MIN, so a union by minimum and maximum that
// starts here takes on the first real rectangle unchanged. tileBounds has to return exactly these
// values for a slot without a tile and for a reader without a surface.
const EngineRect kEmpty = EngineRect::make(INT_MAX, INT_MAX, INT_MIN, INT_MIN);

class EngineTileCursorTest : public TilePassTest
{
protected:
    std::vector<uint8_t> filled(uint32_t w, uint32_t h, uint8_t value)
    {
        // Four bytes a pixel, so the buffer fits RGBA8 uploads. The cast to size_t comes first so
        // that the product is not computed in 32 bits.
        return std::vector<uint8_t>(size_t(w) * h * 4, value);
    }
    // RGBA8 pixels with a distinct value per pixel.
    static std::vector<uint8_t> gradient(uint32_t w, uint32_t h)
    {
        std::vector<uint8_t> v(size_t(w) * h * 4);
        // The byte is x * 3 + y * 7 + c * 50 + 1, kept modulo 256. Pixel (0, 0) is 1, 51, 101,
        // 151, its right neighbour starts at 4 and the one below at 8, so content moved by one
        // pixel or one row shows up in a comparison.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (uint32_t c = 0; c < 4; ++c)
                    v[(size_t(y) * w + x) * 4 + c] = uint8_t(x * 3 + y * 7 + c * 50 + 1);
        return v;
    }
};

TEST_F(EngineTileCursorTest, ReadersReportTilesRowByRowAndIgnoreCallsWithoutSurface)
{
    auto surface = gridSurface(4096, 2048, GL_RGBA8); // 4 x 2 tiles of 1024
    ASSERT_EQ(surface->grid().columns, 4);
    ASSERT_EQ(surface->grid().rows, 2);
    RecordingReader reader(surface.get());
    reader.consumeAllTiles();
    EXPECT_EQ(
        reader.consumed, (Consumed { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 } }));
    reader.consumed.clear();
    // The arguments are counts of columns and rows, not a tile position: 2 by 1 reports tiles (0,
    // 0) and (1, 0).
    reader.consumeTiles(2, 1);
    EXPECT_EQ(reader.consumed, (Consumed { { 0, 0 }, { 1, 0 } }));
    EXPECT_EQ(reader.tileBounds(surface->tileRect(1, 1)), kEmpty); // an empty slot

    // A reader over no surface must take the same calls quietly: nothing is reported, and the
    // bounds are the inverted rectangle although the area asked for is a real one.
    RecordingReader none(nullptr);
    none.consumeTile(0, 0);
    none.consumeAllTiles();
    EXPECT_TRUE(none.consumed.empty());
    EXPECT_EQ(none.tileBounds({ 0, 0, 256, 256 }), kEmpty);
}

TEST_F(EngineTileCursorTest, ConsumingReaderReleasesTheTile)
{
    auto surface = gridSurface(2048, 1024, GL_RGBA8);
    const std::vector<uint8_t> px = filled(8, 8, 9);
    surface->tileAt(1, 0) = surfaceWith(8, 8, GL_RGBA8, px.data());
    // The second reference keeps the surface alive once the slot lets go of it, so its count can
    // still be read. A count of 1 at the end means that this reference is the last one.
    EngineSurfaceRef held = surface->tileAt(1, 0);
    EngineSurfaceReaderConsume reader(surface.get());
    // Asked before the tile is consumed, because the slot is empty afterwards. The bounds are in
    // the tile's own frame: they start at 0 although tile (1, 0) starts at x = 1024 on the
    // surface.
    EXPECT_EQ(reader.tileBounds(surface->tileRect(1, 0)), EngineRect::make(0, 0, 8, 8));
    reader.consumeTile(1, 0);
    EXPECT_FALSE(surface->tileAt(1, 0));
    EXPECT_EQ(held->refCount(), 1u);
}

// The expected bytes are built from single bits: 0x01 reads, 0x02 grid, 0x04 bound by the caller,
// 0x08 unpacked, 0x10 missing reads as one. Option 8 takes 0x01 away, so the grid case falls from
// 0x03 to 0x02. A whole image gains 0x08 by itself, giving 0x09, but with option 4 it has 0x04 in
// its place, giving 0x05.
TEST_F(EngineTileCursorTest, CursorFlagsFromOptionsAndSurface)
{
    auto grid = gridSurface(256, 256, GL_RGBA8);
    EngineTiledSurface whole(pool.get(), 1, descOf(256, 256, GL_RGBA8));
    EngineSurfaceReader onGrid(grid.get());
    EngineSurfaceReader onWhole(&whole);
    EngineSurfaceReader onNothing(nullptr);
    const struct
    {
        EngineSurfaceReaderBase* reader;
        uint32_t options;
        uint8_t flags;
    } cases[] = {
        { &onGrid, 0, 0x03 }, // reads, grid
        { &onGrid, 1, 0x0B }, // + unpacked
        { &onGrid, 2, 0x13 }, // + missing is one
        { &onGrid, 4, 0x07 }, // + caller-bound
        { &onGrid, 8, 0x02 }, // skipped: does not read
        { &onWhole, 0, 0x09 }, // a whole image is read unpacked
        { &onWhole, 4, 0x05 }, // unless its caller binds it
        { &onWhole, 8, 0x00 },
        { &onNothing, 2, 0x10 },
        { &onNothing, 1, 0x08 },
    };
    for (const auto& c : cases) {
        EngineTileReadCursor cursor(c.reader, c.options);
        EXPECT_EQ(int(cursor.flags()), int(c.flags)) << "options " << c.options;
    }
}

TEST_F(EngineTileCursorTest, SkippedCursorConsumesAtSeekAndReadsZeroOrOne)
{
    auto surface = gridSurface(256, 256, GL_RGBA8);
    const std::vector<uint8_t> px = filled(16, 16, 200);
    surface->tileAt(0, 0) = surfaceWith(16, 16, GL_RGBA8, px.data());
    // Option 8 makes the cursor skip its tile; adding 2 changes what the skipped input counts as,
    // from zero to one. The slot does hold a tile of value 200, so a flag of 0 or 1 shows that its
    // content was not looked at.
    for (uint32_t extra : { 0u, 2u }) {
        RecordingReader reader(surface.get());
        {
            // The inner scope ends the cursor's life before the last check, which tells a report
            // made at seek from one made at destruction.
            EngineTileReadCursor cursor(&reader, 8 | extra);
            cursor.seek(surface->tileRect(0, 0));
            EXPECT_EQ(reader.consumed, (Consumed { { 0, 0 } }));
            EXPECT_EQ(cursor.tile(), nullptr);
            EXPECT_EQ(surface->tileAt(0, 0)->pinCount(), 0);
            const EngineTileSourceInfo info = cursor.sourceInfo();
            EXPECT_EQ(info.contentFlag, extra ? 1 : 0);
            EXPECT_FALSE(info.packed);
            // Right and bottom of -1 make a rectangle that contains no block, so a lookup by block
            // finds none inside it.
            EXPECT_EQ(info.blockRect, EngineRect::make(0, 0, -1, -1));
        }
        EXPECT_EQ(reader.consumed.size(), 1u); // not again at destruction
    }
    // A reading cursor pins its tile and reports it when it goes.
    RecordingReader reader(surface.get());
    {
        // The opposite order to the skipped cursor: the tile stays pinned and unreported while the
        // cursor may still read it. Reporting at seek would let a consuming reader release the
        // tile before the draw.
        EngineTileReadCursor cursor(&reader, 0);
        cursor.seek(surface->tileRect(0, 0));
        EXPECT_EQ(surface->tileAt(0, 0)->pinCount(), 1);
        EXPECT_TRUE(reader.consumed.empty());
    }
    EXPECT_EQ(reader.consumed, (Consumed { { 0, 0 } }));
    EXPECT_EQ(surface->tileAt(0, 0)->pinCount(), 0);
}

TEST_F(EngineTileCursorTest, PlainTileIsDescribedInBlocksOfItsTileSize)
{
    // A single 3000 x 1000 image: blocks of 32 pixels.
    EngineTiledSurface whole(pool.get(), 1, descOf(3000, 1000, GL_RGBA8));
    const std::vector<uint8_t> px = filled(35, 33, 1);
    // The image lies at (5, 0) and so covers (5, 0) to (40, 33). In blocks of 32 the right edge is
    // 40 / 32 rounded up to 2 and the bottom 33 / 32 rounded up to 2, hence the block rectangle
    // (0, 0, 2, 2). Blocks of 16 would give 3 for both.
    whole.tileAt(0, 0) = surfaceWith(35, 33, GL_RGBA8, px.data(), 0, { 5, 0 }, true);
    EngineSurfaceReader reader(&whole);
    EngineTileReadCursor cursor(&reader, 0);
    cursor.seek({ 0, 0, 3000, 1000 });
    const EngineTileSourceInfo info = cursor.sourceInfo();
    EXPECT_EQ(info.contentFlag, 3);
    EXPECT_FALSE(info.packed);
    EXPECT_EQ(info.blockRect, EngineRect::make(0, 0, 2, 2));
    EXPECT_EQ(cursor.tileUvTransform(), (std::array<float, 4> { 1.f, 1.f, 0.f, 0.f }));

    auto grid = gridSurface(2048, 512, GL_RGBA8);
    EngineSurfaceReader gridReader(grid.get());
    EngineTileReadCursor gridCursor(&gridReader, 0);
    gridCursor.seek(grid->tileRect(1, 0));
    EXPECT_EQ(gridCursor.sourceInfo().contentFlag, 0); // no tile in the slot
    // Maps surface coordinates to tile coordinates. The scale is 2048 / 1024 = 2 and the offset
    // -1024 / 1024 = -1, so u = 0.5, the left edge of tile (1, 0), gives 0 and u = 1 gives 1. The
    // -0.f compares equal to 0.f.
    EXPECT_EQ(gridCursor.tileUvTransform(), (std::array<float, 4> { 2.f, 1.f, -1.f, -0.f }));
}

TEST_F(EngineTileCursorTest, PackedTileReadUnpackedIsRestoredByFinish)
{
    // The content bounds are whole multiples of 16, so the block rectangle expected below follows
    // by division: 32, 16, 160, 128 become 2, 1, 10, 8.
    const TileContent t = randomTile(256, 256, 4, EngineRect::make(32, 16, 160, 128), 3, 20);
    auto surface = gridSurface(256, 256, GL_RGBA8);
    surface->tileAt(0, 0) = packedTile(t, GL_RGBA8);
    ASSERT_TRUE(surface->tileAt(0, 0));
    EngineSurfaceReader reader(surface.get());
    EngineTileReadCursor packedCursor(&reader, 0);
    packedCursor.seek(surface->tileRect(0, 0));
    EXPECT_TRUE(packedCursor.readsPacked());
    const EngineTileSourceInfo packedInfo = packedCursor.sourceInfo();
    EXPECT_TRUE(packedInfo.packed);
    EXPECT_EQ(packedInfo.blockRect, EngineRect::make(2, 1, 10, 8));
    EXPECT_EQ(surface->tileAt(0, 0)->isPacked(), true); // seeking does not unpack

    // The same tile is sought again with the unpacked option. This cursor must describe it as
    // plain and mixed (flag 3) even though its storage was packed a moment ago, and the block
    // rectangle must not change with the form.
    EngineTileReadCursor cursor(&reader, EngineTileReadCursor::UnpackedRead);
    cursor.seek(surface->tileRect(0, 0));
    EXPECT_FALSE(cursor.readsPacked());
    const EngineTileSourceInfo info = cursor.sourceInfo();
    EXPECT_EQ(info.contentFlag, 3);
    EXPECT_EQ(info.blockRect, EngineRect::make(2, 1, 10, 8));
    auto out = gridSurface(256, 256, GL_RGBA8);
    EngineTilePassDesc desc { out.get(), out->tileRect(0, 0), EngineRect::make(0, 0, 256, 256), 0 };
    // Building the set completes the cursor's work. From here the slot must hold a resident plain
    // tile with the pixels that went into the packed one; no draw is needed for that.
    EngineTileCursorSet set(desc, { &cursor });
    EXPECT_TRUE(surface->tileAt(0, 0)->isResident());
    EXPECT_EQ(pixelDifference(readPlainTile(*surface->tileAt(0, 0), 256, 256, kRGBA8), t.pixels, 256, 4), "");
}

TEST_F(EngineTileCursorTest, AFifthCursorIsRefused)
{
    auto out = gridSurface(256, 256, GL_RGBA8);
    // The reader has no surface, so the five cursors have nothing to read and only their number
    // can make the set fail.
    EngineSurfaceReader reader(nullptr);
    EngineTileReadCursor c0(&reader, 0), c1(&reader, 0), c2(&reader, 0), c3(&reader, 0), c4(&reader, 0);
    EngineTilePassDesc desc { out.get(), out->tileRect(0, 0), EngineRect::make(0, 0, 16, 16), 1 };
    try {
        EngineTileCursorSet set(desc, { &c0, &c1, &c2, &c3, &c4 });
        // Reached only when the constructor does not throw. The catch below compares the message
        // text as well, so rewording the exception breaks this test.
        FAIL() << "five cursors accepted";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "array<>: index out of range");
    }
}

TEST_F(EngineTileCursorTest, WriteCursorWidensTheDestinationAndKeepsOrDropsTheOldTile)
{
    const std::vector<uint8_t> old = gradient(50, 30);
    for (bool preserve : { false, true }) {
        SCOPED_TRACE(preserve ? "preserve" : "no preserve");
        auto out = gridSurface(256, 256, GL_RGBA8);
        out->tileAt(0, 0) = surfaceWith(50, 30, GL_RGBA8, old.data(), 0, { 10, 10 }, true);
        // A plain pointer, used for its address only. Holding a counted reference here would keep
        // the surface from going back to the pool and would make the tile count as shared.
        const EngineSurface* before = out->tileAt(0, 0).get();
        {
            EngineTilePassDesc desc { out.get(), out->tileRect(0, 0), EngineRect::make(0, 0, 100, 50),
                EngineTilePassDesc::UnpackedOutput | (preserve ? EngineTilePassDesc::Preserve : 0) };
            EngineTileCursorSet set(desc, {});
            // The bottom edge grows from 50 to 52, the next multiple of 4, while 100 already is
            // one. Later code has to use the cursor's rectangle, not the one in the description.
            EXPECT_EQ(set.output().destRect(), EngineRect::make(0, 0, 100, 52));
            ASSERT_TRUE(set.output().tile());
            EXPECT_EQ(set.output().tile()->bounds(), EngineRect::make(0, 0, 100, 52));
            // With Preserve the surface object stays in the slot while its bounds grow from (10,
            // 10, 60, 40) to (0, 0, 100, 52). Without it another surface takes the slot.
            EXPECT_EQ(set.output().tile() == before, preserve);
            if (preserve) {
                // Old content belongs at its old place and zeros fill the grown area. Old row 0
                // lands in row 10 from column 10 of a 100-pixel row, at byte (10 * 100 + 10) * 4 =
                // 4040.
                std::vector<uint8_t> want(100 * 52 * 4, 0);
                for (uint32_t y = 0; y < 30; ++y)
                    std::memcpy(&want[((10 + y) * 100 + 10) * 4], &old[y * 50 * 4], 50 * 4);
                const OglTexture tex = set.output().tile()->texture().texture();
                EXPECT_EQ(pixelDifference(readBytes(tex), want, 100, 4), "");
            }
        }
        // The set went out of scope above, so its pin on the output tile must be gone.
        EXPECT_EQ(out->tileAt(0, 0)->pinCount(), 0);
        EXPECT_EQ(pool->listOf(before) < 0, !preserve); // dropped: back with the pool
    }
}

TEST_F(EngineTileCursorTest, SharedKeptTileIsCopiedBeforeItIsWritten)
{
    const std::vector<uint8_t> old = gradient(64, 64);
    auto out = gridSurface(256, 256, GL_RGBA8);
    out->tileAt(0, 0) = surfaceWith(64, 64, GL_RGBA8, old.data(), 0, { 0, 0 }, true);
    // This extra reference is the whole setup: Preserve would otherwise keep the surface and draw
    // into it, and the other holder would see its pixels change.
    EngineSurfaceRef other = out->tileAt(0, 0); // another node's output holds the same tile
    auto source = gridSurface(256, 256, GL_RGBA8);
    const std::vector<uint8_t> white = filled(64, 64, 255);
    source->tileAt(0, 0) = surfaceWith(64, 64, GL_RGBA8, white.data(), 0, { 0, 0 }, true);
    {
        EngineSurfaceReader reader(source.get());
        EngineTileReadCursor cursor(&reader, 0);
        EngineTilePassDesc desc { out.get(), out->tileRect(0, 0), EngineRect::make(16, 16, 32, 32),
            EngineTilePassDesc::UnpackedOutput | EngineTilePassDesc::Preserve };
        EngineTileCursorSet set(desc, { &cursor });
        OglProgram::Binder binder(*blockCopyProgram(context->programs()));
        set.bindAndDraw(binder);
    }
    // The slot must now name another surface. The next check reads the old one through the
    // remaining reference and expects it untouched, so the copy has to happen before the draw.
    EXPECT_NE(out->tileAt(0, 0).get(), other.get());
    EXPECT_EQ(pixelDifference(readBytes(other->texture().texture()), old, 64, 4), "");
    // The new tile holds the old pixels with a 16 x 16 white square from (16, 16) to (32, 32),
    // which shows that the copy carried over the content outside the destination.
    std::vector<uint8_t> want = old;
    for (uint32_t y = 16; y < 32; ++y)
        std::memset(&want[(y * 64 + 16) * 4], 255, 16 * 4);
    EXPECT_EQ(pixelDifference(readBytes(out->tileAt(0, 0)->texture().texture()), want, 64, 4), "");
}

TEST_F(EngineTileCursorTest, MatchingPlainTileKeepsItsTextureAndModeZeroCoversTheSurface)
{
    auto out = gridSurface(256, 256, GL_RGBA8);
    const std::vector<uint8_t> old = gradient(64, 32);
    out->tileAt(0, 0) = surfaceWith(64, 32, GL_RGBA8, old.data(), 0, { 16, 16 }, true);
    // The GL name is compared, not the surface, because a surface can stay in its slot while its
    // texture is replaced.
    const GLuint name = out->tileAt(0, 0)->texture().name();
    {
        EngineTilePassDesc desc { out.get(), out->tileRect(0, 0), EngineRect::make(16, 16, 48, 48),
            EngineTilePassDesc::UnpackedOutput | EngineTilePassDesc::Preserve };
        EngineTileCursorSet set(desc, {});
        EXPECT_EQ(set.output().tile()->texture().name(), name);
        // The old tile covers (16, 16) to (80, 48) and the destination ends at (48, 48), so it
        // fits inside. The bounds stay those of the old tile and do not shrink to the destination.
        EXPECT_EQ(set.output().tile()->bounds(), EngineRect::make(16, 16, 80, 48));
    }

    EngineTiledSurface whole(pool.get(), 0, descOf(300, 200, GL_RGBA8));
    EngineTilePassDesc desc { &whole, { 0, 0, 300, 200 }, EngineRect::make(10, 10, 21, 21), 0 };
    EngineTileCursorSet set(desc, {});
    EXPECT_EQ(set.output().destRect(), EngineRect::make(10, 10, 21, 21)); // mode 0 is not aligned
    ASSERT_TRUE(set.output().tile());
    EXPECT_EQ(set.output().tile()->bounds(), EngineRect::make(0, 0, 300, 200));
    EXPECT_TRUE(set.output().tile()->packRefused());
}

// A mask input whose node produced nothing reads as one; a mask tile that is merely absent reads as zero.
TEST_F(EngineTileCursorTest, MissingMaskReadsAsOne)
{
    // The destination slot stays empty and reads as zero, so max(d, s x mask) reduces to s x mask:
    // the source itself under a mask of one, zeros under a mask of zero.
    auto d = gridSurface(256, 256, GL_RGBA8);
    auto s = gridSurface(256, 256, GL_RGBA8);
    const std::vector<uint8_t> src = gradient(256, 256);
    s->tileAt(0, 0) = surfaceWith(256, 256, GL_RGBA8, src.data(), 0, { 0, 0 }, true);
    auto emptyMask = gridSurface(256, 256, GL_RGBA8);
    OglProgram* program = maxBlendProgram(context->programs());
    // The two cases differ in what is missing: a null surface means there is no mask input, while
    // a surface with an empty slot is a mask that has nothing at this tile.
    for (EngineTiledSurface* mask : { static_cast<EngineTiledSurface*>(nullptr), emptyMask.get() }) {
        auto out = gridSurface(256, 256, GL_RGBA8);
        {
            EngineSurfaceReader dr(d.get()), sr(s.get()), mr(mask);
            EngineTernaryPass pass({ &dr, &sr, &mr });
            // The fold is empty, so no block flags are computed and the output is plain, which is
            // the form readPlainTile takes below.
            beginTernaryPass(pass, { out.get(), out->tileRect(0, 0), EngineRect::make(0, 0, 256, 256), 0 }, *program,
                EngineTernaryFold {});
            EXPECT_EQ(pass.mask.sourceInfo().contentFlag, mask ? 0 : 1);
            pass.set->bindAndDraw(*pass.binder);
        }
        ASSERT_TRUE(out->tileAt(0, 0));
        const std::vector<uint8_t> got = readPlainTile(*out->tileAt(0, 0), 256, 256, kRGBA8);
        EXPECT_EQ(pixelDifference(got, mask ? std::vector<uint8_t>(got.size(), 0) : src, 256, 4), "")
            << (mask ? "empty mask" : "no mask");
    }
}

// Copies of an empty input give zeros over the whole tile, also right after a copy of real content with
// the same program.
TEST_F(EngineTileCursorTest, CopyOfAnEmptyInputWritesZeros)
{
    const std::vector<uint8_t> full = gradient(256, 256);
    auto a = gridSurface(256, 256, GL_RGBA8);
    a->tileAt(0, 0) = surfaceWith(256, 256, GL_RGBA8, full.data(), 0, { 0, 0 }, true);
    auto b = gridSurface(256, 256, GL_RGBA8); // slot without a tile
    auto c = gridSurface(256, 256, GL_RGBA8);
    c->tileAt(0, 0) = pool->createSurface(); // an empty tile
    // The order matters: each empty input follows a copy of full content, so a texture or uniform
    // left over from that copy would show up as gradient pixels where zeros are expected.
    for (EngineTiledSurface* input : { a.get(), b.get(), a.get(), c.get() }) {
        auto out = gridSurface(256, 256, GL_RGBA8);
        EngineSurfaceReader reader(input);
        EngineTileCopier copier(out.get(), &reader, context->programs());
        copier.copyTile(out->tileRect(0, 0));
        ASSERT_TRUE(out->tileAt(0, 0));
        const std::vector<uint8_t> got = readPlainTile(*out->tileAt(0, 0), 256, 256, kRGBA8);
        EXPECT_EQ(out->tileAt(0, 0)->bounds(), EngineRect::make(0, 0, 256, 256));
        EXPECT_EQ(pixelDifference(got, input == a.get() ? full : std::vector<uint8_t>(got.size(), 0), 256, 4), "");
    }
}

// Texel (0, 0) of a packed output is shared by every zero block: a pass whose grid draws none of them still
// leaves it zero.
TEST_F(EngineTileCursorTest, UndrawnZeroTexelIsCleared)
{
    // The pool's next 16 x 16 packed texture is full of 0xFF.
    OglTextureDesc packedDesc = descOf(16, 16, GL_RGBA8);
    // The pool hands the texture back only for a matching description, so the flags have to agree
    // with those the packed output asks for. The id comparison near the end catches a mismatch.
    packedDesc.flags = glCapabilities().invalidateTexImage ? OglTextureDesc::Immutable : 0u;
    const OglTexture poison = context->acquireTexture(packedDesc);
    const std::vector<uint8_t> ff = filled(16, 16, 0xFF);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    poison.setData(ff.data());
    context->releaseTexture(poison);

    auto out = gridSurface(256, 256, GL_RGBA8);
    EngineSurfaceReader none(nullptr);
    EngineTernaryPass pass({ &none, &none, &none });
    // Left half zero, right half one: the planner trims the destination to the one blocks.
    const EngineTernaryFold fold = [](const EngineRect& r, uint32_t* flags,
                                       const std::array<EngineTileSourceInfo, 3>&) {
        // Flags take 2 bits a block, 16 blocks to a 32-bit word, and each row starts a new word.
        // For the 4 blocks across this destination that is one word a row; blocks 2 and 3 set bits
        // 4 and 6, giving 0x50.
        const uint32_t wpr = uint32_t(r.width() + 15) / 16;
        for (int32_t y = r.y0; y < r.y1; ++y)
            for (int32_t x = r.x0 + r.width() / 2; x < r.x1; ++x)
                flags[uint32_t(y - r.y0) * wpr + uint32_t(x - r.x0) / 16] |= 1u << (2 * (uint32_t(x - r.x0) % 16));
        return 0;
    };
    static const std::string fragment = BlockGridText::assemble(
        {}, BlockGridText::fetchFragmentBody() + "void main() \n{ \nQVX_FRAGCOLOR = vec4(1.0); \n} \n");
    static const std::string vertex = BlockGridText::assemble({}, BlockGridText::vertexBody());
    OglProgram* program = context->programs().program(vertex, fragment);
    beginTernaryPass(pass, { out.get(), out->tileRect(0, 0), EngineRect::make(0, 0, 64, 64), 0 }, *program, fold);
    // Of the four block columns the two on the left are zero, so the destination starts at 2 * 16
    // = 32. The zero blocks therefore lie outside the grid that is drawn.
    EXPECT_EQ(pass.set->output().destRect(), EngineRect::make(32, 0, 64, 64));
    pass.set->bindAndDraw(*pass.binder);
    pass.binder.reset();
    ASSERT_TRUE(out->tileAt(0, 0) && out->tileAt(0, 0)->isPacked());
    // Confirms that no zero block was drawn, so the zero found in texel (0, 0) below cannot come
    // from the draw.
    EXPECT_FALSE(pass.set->output().has(EngineTileWriteCursor::ZeroBlockDrawn));
    const OglTexture atlas = out->tileAt(0, 0)->tileMap()->atlasTexture().texture();
    // Without this the last check could pass by luck, on a texture that happened to hold zeros
    // already.
    ASSERT_EQ(atlas.id, poison.id);
    const std::vector<uint8_t> texels = readBytes(atlas);
    // Eight bytes are two texels: (0, 0) must have been cleared from 0xFF, and (1, 0), the texel
    // shared by the one blocks, holds the 1.0 the fragments wrote.
    EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 8),
        (std::vector<uint8_t> { 0, 0, 0, 0, 255, 255, 255, 255 }));
}

TEST(EngineBlockGridHostTest, FirstZeroAndOneBlocksAreFoundInTheSameWord)
{
    // Row 0: one, zero, then detail; row 1: detail, detail, zero, then detail.
    uint32_t words[2] = { 0xFFFFFFF1u, 0xFFFFFFCFu };
    // The pair is the first zero block and the first one block, counted row by row within the
    // cells, or -1 for none. The lowest bits of a word are its leftmost block: the low byte 0xF1
    // is 1, 0, 3, 3.
    EXPECT_EQ(firstZeroAndOneBlocks(words, 1, EngineRect::make(0, 0, 16, 2)), std::make_pair(1, 0));
    EXPECT_EQ(firstZeroAndOneBlocks(words, 1, EngineRect::make(1, 0, 16, 2)), std::make_pair(0, -1));
    // Starting at column 2 leaves 14 blocks a row and skips both hits in row 0. The zero in row 1
    // is at column 2, so its index is 1 * 14 + 0 = 14.
    EXPECT_EQ(firstZeroAndOneBlocks(words, 1, EngineRect::make(2, 0, 16, 2)), std::make_pair(14, -1));
    EXPECT_EQ(firstZeroAndOneBlocks(words, 1, EngineRect::make(2, 0, 16, 1)), std::make_pair(-1, -1));
    EXPECT_EQ(firstZeroAndOneBlocks(words, 1, EngineRect::empty()), std::make_pair(-1, -1));
}

TEST(EngineBlockGridHostTest, WholeWordsOfOneValueAndDetailBlocksAreSkippedButNotTheirNeighbours)
{
    // One row of 32 blocks: word 0 holds one-value (2) and detail (3) blocks only, word 1 is given per case.
    struct Case
    {
        uint32_t second;
        EngineRect cells;
        std::pair<int32_t, int32_t> expected;
    };
    // An index counts from the left edge of the cells, not from the word. With cells from block 3,
    // the zero at block 20 becomes 17 and the one at block 18 becomes 15. Cells that end at 19
    // still include block 18 but not block 20.
    const Case cases[] = {
        { 0xAAAAAAAAu, EngineRect::make(0, 0, 32, 1), { -1, -1 } }, // one-value blocks everywhere
        { 0xAAAAAA9Au, EngineRect::make(0, 0, 32, 1), { -1, 18 } }, // a one block at 16 + 2
        { 0xAAAAA8AAu, EngineRect::make(0, 0, 32, 1), { 20, -1 } }, // a zero block at 16 + 4
        { 0xAAAAA89Au, EngineRect::make(0, 0, 32, 1), { 20, 18 } },
        { 0xAAAAA89Au, EngineRect::make(3, 0, 32, 1), { 17, 15 } }, // unaligned: word 0 is read block by block
        { 0xAAAAA89Au, EngineRect::make(0, 0, 19, 1), { -1, 18 } }, // the zero block lies past the cells
    };
    for (const Case& c : cases) {
        // Word 0 mixes the values 2 and 3 and has no 0 or 1, so a search that tests only for words
        // of a single value would stop here wrongly.
        const uint32_t words[2] = { 0xFAFAAAAAu, c.second };
        EXPECT_EQ(firstZeroAndOneBlocks(words, 2, c.cells), c.expected)
            << std::hex << c.second << std::dec << " from block " << c.cells.x0;
    }
}

TEST(EngineBlockGridHostTest, RowOfContentFlagsMatchesTheFlagOfEachBlock)
{
    // Flags of a 37 x 4 packed grid, every value in turn; rows and columns are read past each side.
    uint32_t words[3 * 4];
    // 37 blocks need three words a row, the last one partly used. The multiplication varies the
    // bits from word to word, so reading a wrong row or word is likely to change the result.
    for (uint32_t i = 0; i < 3 * 4; ++i)
        words[i] = 0x9C6B2D1Eu * (i + 1);
    struct Case
    {
        const char* name;
        EngineTileSourceInfo info;
    };
    const auto packed = [&](EngineRect r) {
        EngineTileSourceInfo in;
        in.packed = true;
        in.flagWords = words;
        in.blockRect = r;
        return in;
    };
    const auto plain = [](int32_t flag, EngineRect r) {
        EngineTileSourceInfo in;
        in.contentFlag = flag;
        in.blockRect = r;
        return in;
    };
    const Case cases[] = {
        { "packed at the origin", packed(EngineRect::make(0, 0, 37, 4)) },
        { "packed, offset", packed(EngineRect::make(5, 2, 42, 6)) },
        { "packed, from left of the row", packed(EngineRect::make(-20, 0, 17, 4)) },
        { "plain zero", plain(0, EngineRect::make(2, 1, 9, 3)) },
        { "plain one", plain(1, EngineRect::make(2, 1, 9, 3)) },
        { "plain mixed", plain(3, EngineRect::make(2, 1, 9, 3)) },
        { "plain mixed, no blocks", plain(3, EngineRect::make(0, 0, -1, -1)) },
    };
    for (const Case& c : cases) {
        for (int32_t y = -1; y <= 7; ++y) {
            // The ranges cross both sides of the block rectangles, cover a single block, lie
            // wholly to the right (the widest rectangle ends at 42) and are empty. The rows
            // likewise run from above the rectangles to below them.
            for (const auto& [x0, x1] : { std::pair(-3, 45), std::pair(7, 8), std::pair(44, 60), std::pair(4, 4) }) {
                // One byte more than the range, filled with 0xEE, stands guard behind the row; for
                // the empty range 4 to 4 it is the whole buffer.
                std::vector<uint8_t> row(std::size_t(x1 - x0) + 1, 0xEE);
                blockContentFlagsOfRow(c.info, y, x0, x1, row.data());
                // The expected row comes from the single-block function, so this checks that the
                // two agree, not that either is right by itself.
                std::vector<uint8_t> expected;
                for (int32_t x = x0; x < x1; ++x)
                    expected.push_back(uint8_t(blockContentFlag(c.info, x, y)));
                expected.push_back(0xEE); // nothing past the row is written
                EXPECT_EQ(row, expected) << c.name << ", row " << y << ", blocks " << x0 << " to " << x1;
            }
        }
    }
}

// The block-grid vertex program's addressing, read back as floats: fragments write what the vertices gave.
class BlockGridAddressTest : public TilePassTest
{
protected:
    // The defines go to the vertex stage only. A test that asks for an extra output there has to
    // declare the matching input in its own fragment body.
    OglProgram* program(std::initializer_list<const char*> defines, const char* mainBody)
    {
        vertexText = BlockGridText::assemble(defines, BlockGridText::vertexBody());
        fragmentText = BlockGridText::assemble({}, BlockGridText::fetchFragmentBody() + mainBody);
        return context->programs().program(vertexText, fragmentText);
    }
    OglTexture floatTarget(uint32_t w, uint32_t h)
    {
        // Float texels keep values such as 8 as they are, where a normalized format would clamp
        // them to 1. The target comes from the pool and may hold old pixels, so it is cleared
        // before use.
        const OglTexture t = context->acquireTexture(descOf(w, h, GL_RGBA32F));
        OglStates states;
        context->bindRenderTarget(t, states);
        context->glState()->setStates(states);
        context->glState()->clear({ 0.f, 0.f, 0.f, 0.f }, 1.f, GL_COLOR_BUFFER_BIT);
        return t;
    }
    OglTexture layoutTexture(uint32_t w, uint32_t h, const std::vector<uint16_t>& entries)
    {
        const OglTexture t = context->acquireTexture(descOf(w, h, GL_R16UI));
        // Entries are 2 bytes wide and packed without padding. Under GL's default alignment of 4,
        // a row of three entries would be read as 8 bytes instead of 6.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexSubImage2D(
            GL_TEXTURE_2D, 0, 0, 0, GLsizei(w), GLsizei(h), GL_RED_INTEGER, GL_UNSIGNED_SHORT, entries.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return t;
    }
    void draw(const OglTexture& target, uint32_t blocks, OglStates states = {})
    {
        context->bindRenderTarget(target, states);
        context->glState()->setStates(states);
        glBindVertexArray(context->glState()->vertexArray());
        // Six vertices make the two triangles of one block. No vertex buffer is filled here; the
        // vertex array is bound because a core profile refuses to draw without one.
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(6 * blocks));
    }
    std::string vertexText;
    std::string fragmentText;
};

TEST_F(BlockGridAddressTest, GridPositionsStartAtTheGridOrigin)
{
    OglProgram* p = program(
        { "UVDST" }, "QVX_IN(vec2,vuvdst) \nvoid main() \n{ \nQVX_FRAGCOLOR = vec4(floor(vuvdst), 0.0, 1.0); \n} \n");
    ASSERT_TRUE(p->isLinked());
    const OglTexture target = floatTarget(3, 2);
    {
        OglProgram::Binder binder(*p);
        const GLint desc0[4] = { 3, 0, 5, 7 }; // 3 blocks a row, grid origin (5, 7)
        setIVec4(binder.uniform("ulaydesc0"), desc0);
        // Scale and offset from grid position to clip space. Across, 5 * 2/3 - 1 - 10/3 = -1 and 8
        // * 2/3 - 1 - 10/3 = 1; down, 7 - 8 = -1 and 9 - 8 = 1. The 3 x 2 grid at (5, 7) thus
        // fills the target exactly.
        const GLfloat postr[4] = { 2.f / 3.f, 1.f, -1.f - 10.f / 3.f, -8.f };
        setVec4(binder.uniform("udstpostr"), postr);
        draw(target, 6);
    }
    const std::vector<float> px = readRgba(target);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(px[(y * 3 + x) * 4 + 0], float(5 + x)) << x << "," << y;
            EXPECT_EQ(px[(y * 3 + x) * 4 + 1], float(7 + y)) << x << "," << y;
        }
    // Index 4 in rows of 3 is column 1, row 1, and the origin (5, 7) moves it to (6, 8).
    EXPECT_EQ(px[(1 * 3 + 1) * 4], 6.f); // block index 4
    EXPECT_EQ(px[(1 * 3 + 1) * 4 + 1], 8.f);
    context->releaseTexture(target);
}

TEST_F(BlockGridAddressTest, SharedTexelsAreDrawnByOneBlockEach)
{
    OglProgram* p = program({}, "void main() \n{ \nQVX_FRAGCOLOR = vec4(0.25); \n} \n");
    ASSERT_TRUE(p->isLinked());
    const OglTexture target = floatTarget(4, 4);
    // Four grid blocks: zero, zero, one, zero.
    const OglTexture layout = layoutTexture(4, 1, { 0, 0, 1, 0 });
    {
        OglProgram::Binder binder(*p);
        OglProgram::TextureBinding lay(binder, "udstlaysmp", layout.id);
        const GLint desc0[4] = { 4, 16, 0, 0 };
        setIVec4(binder.uniform("ulaydesc0"), desc0);
        const GLfloat postr[4] = { 0.5f, 0.5f, -1.f, -1.f };
        setVec4(binder.uniform("udstpostr"), postr);
        // The indices of the first zero block and the first one block, in the order
        // firstZeroAndOneBlocks returns them. Blocks 1 and 3 name the same texel as block 0 and
        // must not draw it again.
        const GLint flind[2] = { 0, 2 };
        setIVec2(binder.uniform("udstdflind"), flind);
        OglStates states;
        // Additive blending turns the number of draws into a value: three zero blocks all drawing
        // texel (0, 0) would leave 0.75 there instead of 0.25.
        states.set(OglStates::Blend, true);
        states.setBlend(GL_ONE, GL_ONE);
        draw(target, 4, states);
    }
    const std::vector<float> px = readRgba(target);
    EXPECT_EQ(px[0], 0.25f); // the zero texel, once for three zero blocks
    EXPECT_EQ(px[4], 0.25f); // the one texel
    for (size_t i = 8; i < px.size(); ++i)
        EXPECT_EQ(px[i], 0.f) << i;
    context->releaseTexture(layout);
    context->releaseTexture(target);
}

TEST_F(BlockGridAddressTest, PackedSourceOutsideItsLayoutReadsTheZeroTexel)
{
    OglProgram* p = program(
        { "UV0" }, "QVX_IN(vec2,vuv0) \nvoid main() \n{ \nQVX_FRAGCOLOR = vec4(floor(vuv0), 0.0, 1.0); \n} \n");
    ASSERT_TRUE(p->isLinked());
    const OglTexture target = floatTarget(8, 8);
    // The source's layout covers grid blocks (2, 2) to (6, 6); every entry is the single texel (5, 3).
    const OglTexture layout = layoutTexture(4, 4, std::vector<uint16_t>(16, 0x0305));
    {
        // In a layout entry the low byte is the texel's column and the high byte its row, so
        // 0x0305 reads as (5, 3).
        OglProgram::Binder binder(*p);
        OglProgram::TextureBinding lay(binder, "usrc0laysmp", layout.id);
        const GLint desc0[4] = { 8, 0, 0, 0 };
        setIVec4(binder.uniform("ulaydesc0"), desc0);
        const GLfloat postr[4] = { 0.25f, 0.25f, -1.f, -1.f };
        setVec4(binder.uniform("udstpostr"), postr);
        const GLfloat desc1[4] = { 16.f, 0.f, 0.f, 0.f };
        setVec4(binder.uniform("ulaydesc1"), desc1);
        // First block covered, then one minus the end. Adding block 5 to 1 - 6 gives 0 and adding
        // block 6 gives 1, so a positive sum marks a position past the layout.
        const GLint roi[4] = { 2, 2, 1 - 6, 1 - 6 };
        setIVec4(binder.uniform("usrc0layroi"), roi);
        const GLfloat src[4] = { 1.f, 1.f, 0.f, 0.f };
        setVec4(binder.uniform("usrc0postr"), src);
        draw(target, 64);
    }
    const std::vector<float> px = readRgba(target);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            // Outside blocks 2 to 5 the address must be (0, 0), the texel kept at zero in packed
            // storage, and not the entry at the nearest edge of the layout.
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_EQ(px[(y * 8 + x) * 4], inside ? 5.f : 0.f) << x << "," << y;
            EXPECT_EQ(px[(y * 8 + x) * 4 + 1], inside ? 3.f : 0.f) << x << "," << y;
        }
    context->releaseTexture(layout);
    context->releaseTexture(target);
}

} // namespace
} // namespace Qvx::PaintEngine

namespace Qvx::PaintEngine {
namespace {

TEST_F(EngineTileCursorTest, TransformsOfPlainSourcesAndOfTheDestination)
{
    auto out = gridSurface(2048, 512, GL_RGBA8); // two tiles of 1024 x 512
    const EngineTilePassDesc desc { out.get(), out->tileRect(1, 0), EngineRect::make(32, 16, 1008, 496), 1 };
    EngineTileWriteCursor cursor(desc);
    // With no source the scale is 0 and the offset -1, so each position lands on (-1, -1), outside
    // the source.
    EXPECT_EQ(sourcePosTransform(EngineRect::empty(), cursor), (std::array<float, 4> { 0.f, 0.f, -1.f, -1.f }));
    // Without blocks the unit square over the destination maps onto the source rectangle (0, 0, 1024, 512).
    EXPECT_EQ(sourcePosTransform(EngineRect::make(0, 0, 1024, 512), cursor),
        (std::array<float, 4> { 976.f / 1024.f, 480.f / 512.f, 32.f / 1024.f, 16.f / 512.f }));
    // The scale is the destination's size over the whole surface. The offset adds the tile's start
    // to the destination's: 1024 + 32 = 1056 of 2048.
    EXPECT_EQ(destinationUvTransform(cursor),
        (std::array<float, 4> { 976.f / 2048.f, 480.f / 512.f, 1056.f / 2048.f, 16.f / 512.f }));
    // With 16-pixel blocks a grid position in blocks maps onto the same frames.
    cursor.blockShift = 4;
    // One block step is 16 pixels of the 512 x 256 source. Block 4 is pixel 64, the source's left
    // edge: 4 * 16/512 - 64/512 = 0.
    EXPECT_EQ(sourcePosTransform(EngineRect::make(64, 32, 576, 288), cursor),
        (std::array<float, 4> { 16.f / 512.f, 16.f / 256.f, -64.f / 512.f, -32.f / 256.f }));
    // Grid positions already count from the tile's corner, so the offset is the tile's start
    // alone, 1024 of 2048, without the destination's 32 and 16.
    EXPECT_EQ(
        destinationUvTransform(cursor), (std::array<float, 4> { 16.f / 2048.f, 16.f / 512.f, 1024.f / 2048.f, 0.f }));
}

} // namespace
} // namespace Qvx::PaintEngine
