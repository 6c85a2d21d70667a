/*
 * A texture's way into a packed atlas and back is tested step by step. Classification gives each
 * block a two-bit flag: 0 for all zero, 1 for all one, 2 for another single value, 3 for mixed.
 * The counts of these flags drive the planning of a layout, which is uploaded as an index texture
 * and read by packing and unpacking. Planning is checked on plain words without a texture;
 * classification and the width table are compared with the output of Python scripts. The final
 * test runs the whole chain and expects the original bytes back.
 */
#include "oglutils/src/PixelStoreGuard.h"
#include "paintengine/src/core/EngineBlockClassification.h"
#include "paintengine/src/core/EnginePackedLayout.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/tests/support/PaintEngineFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <random>

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using Test::PaintEngineGlTest;

QString tempPath(const QString& name)
{
    return QDir(testTempDir()).filePath(name);
}

bool writeFile(const QString& path, const void* data, size_t bytes)
{
    QFile f(path);
    // A short write counts as failure. The file is closed when f goes out of scope, so another
    // process can read it once this returns.
    return f.open(QIODevice::WriteOnly) && f.write(static_cast<const char*>(data), qint64(bytes)) == qint64(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, which the callers catch by checking the size.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool runPython(const QStringList& args, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    // The wait fails if the interpreter cannot start as well as after two minutes. In the first
    // case there is no error output, so the message stays empty.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// A grid of blocks at `origin` (pixels) over a surface of the given size at `surfaceOrigin`.
std::unique_ptr<EngineTileMap> gridFor(EngineVec2i extent, EngineRect bounds, OglTexturePool* pool = nullptr)
{
    // Planning and classification work with a null pool; the round trip passes one because it
    // uploads an index texture.
    return std::make_unique<EngineTileMap>(pool, extent, bounds);
}

class PackedLayoutGlTest : public PaintEngineGlTest
{
protected:
    void TearDown() override
    {
        // The switch is not part of the fixture object and would carry over into later tests.
        // TearDown also runs after a failed ASSERT, so it is put back in that case too.
        setClassificationComputeAllowed(true);
        PaintEngineGlTest::TearDown();
    }

    // A float RGBA image whose 16-pixel blocks are, at random, zero, one, another single value or noise.
    static std::vector<float> blockImage(uint32_t w, uint32_t h, uint32_t seed, uint32_t bs = 16)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> kind(0, 3);
        std::uniform_real_distribution<float> u(0.f, 1.f);
        std::vector<float> img(size_t(w) * h * 4);
        // Rounded up so that a partial block counts: a width of 200 gives 13 blocks, the last 8
        // pixels wide.
        const uint32_t bw = (w + bs - 1) / bs;
        const uint32_t bh = (h + bs - 1) / bs;
        for (uint32_t by = 0; by < bh; ++by)
            for (uint32_t bx = 0; bx < bw; ++bx) {
                const int k = kind(rng);
                // One colour for the whole block, used by kind 2; noise draws a new number for
                // each channel of each pixel instead.
                const float value[4] = { u(rng), u(rng), u(rng), u(rng) };
                for (uint32_t y = by * bs; y < std::min(h, by * bs + bs); ++y)
                    for (uint32_t x = bx * bs; x < std::min(w, bx * bs + bs); ++x)
                        for (int c = 0; c < 4; ++c)
                            img[(size_t(y) * w + x) * 4 + c]
                                = k == 0 ? 0.f : (k == 1 ? 1.f : (k == 2 ? value[c] : u(rng)));
            }
        return img;
    }

    std::vector<uint32_t> readWords(const OglTexture& t)
    {
        std::vector<uint32_t> words(size_t(t.desc.width) * t.desc.height);
        // Texels are 4 bytes wide, so an alignment of 4 leaves no gaps between rows and the vector
        // is filled exactly.
        const PixelStoreGuard pack(PixelStoreGuard::Pack, 4, 0);
        glBindTexture(GL_TEXTURE_2D, t.id);
        // Integer textures have to be read with an integer format; plain GL_RED would be an error.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED_INTEGER, GL_UNSIGNED_INT, words.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return words;
    }

    // Classifies with the engine, then with the model, and compares word by word.
    void expectClassification(
        const OglTexture& source, uint32_t channels, EngineVec2i surfaceOrigin, EngineVec2i extent, const char* variant)
    {
        const EngineRect bounds = EngineRect::make(surfaceOrigin.x, surfaceOrigin.y,
            surfaceOrigin.x + int32_t(source.desc.width), surfaceOrigin.y + int32_t(source.desc.height));
        auto grid = gridFor(extent, bounds);
        // Where the texture starts relative to the first block. A surface at (21, 7) on 16-pixel
        // blocks has its grid origin at (16, 0), so the offset is (5, 7).
        const EngineVec2i offset { surfaceOrigin.x - grid->pixelOrigin().x, surfaceOrigin.y - grid->pixelOrigin().y };
        const OglTexture words = classifyBlocks(*context, source, offset, *grid);
        const std::vector<uint32_t> got = readWords(words);
        // Released before the first ASSERT, which could leave this function early.
        context->releaseTexture(words);

        // The model gets the pixels as read back from the texture, four channels each, so the real
        // channel count is passed to it separately.
        const std::vector<float> pixels = readRgba(source);
        const QString in = tempPath(QStringLiteral("classify-in.f32"));
        const QString out = tempPath(QStringLiteral("classify-out.u32"));
        ASSERT_TRUE(writeFile(in, pixels.data(), pixels.size() * 4));
        QString error;
        // The script takes its arguments by position: input, size, channels, offset, grid, block
        // size, variant, output.
        ASSERT_TRUE(runPython(
            { QStringLiteral(LIMNEX_TEST_DATA_DIR "/classify_blocks.py"), in, QString::number(source.desc.width),
                QString::number(source.desc.height), QString::number(channels), QString::number(offset.x),
                QString::number(offset.y), QString::number(grid->columns()), QString::number(grid->rows()),
                QString::number(grid->blockSize()), QString::fromLatin1(variant), out },
            &error))
            << error.toStdString();
        const QByteArray expected = readFile(out);
        // Also guards the loop below against a missing or truncated output file.
        ASSERT_EQ(size_t(expected.size()), got.size() * 4);
        const uint32_t* e = reinterpret_cast<const uint32_t*>(expected.constData());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], e[i]) << variant << " word " << i << " of " << got.size();
    }
};

TEST(PackedLayoutTest, WidthTableEqualsABruteForceTable)
{
    const QString path = tempPath(QStringLiteral("packed-width.bin"));
    QString error;
    ASSERT_TRUE(runPython({ QStringLiteral(LIMNEX_TEST_DATA_DIR "/packed_width_table.py"), path }, &error))
        << error.toStdString();
    const QByteArray table = readFile(path);
    // One byte for each of 9 classes and 16384 block counts. Counts start at 1, hence the n - 1 in
    // the index.
    ASSERT_EQ(table.size(), 9 * 16384);
    for (uint32_t j = 0; j < 9; ++j)
        for (uint32_t n = 1; n <= 16384; ++n)
            ASSERT_EQ(packedWidthTable(j, n), uint8_t(table[int(j * 16384 + n - 1)])) << j << " " << n;
    // The last two calls reach both ends of the nine classes, 0 and 8.
    EXPECT_EQ(packedWidthClass(4, GL_RGBA8), 6u);
    EXPECT_EQ(packedWidthClass(6, GL_RGBA32F), 0u);
    EXPECT_EQ(packedWidthClass(4, GL_R8), 8u);
}

// Flags in a grid of `columns` x `rows` blocks, set from a per-block list.
std::vector<uint32_t> flagWords(const EngineTileMap& grid, const std::vector<uint32_t>& flags)
{
    // Blocks beyond the end of the list stay 0. With 17 columns and two words a row, entry 33 is
    // column 16 of row 1 and goes to the lowest two bits of word 3.
    std::vector<uint32_t> words(size_t(grid.wordsPerRow()) * grid.rows(), 0);
    for (size_t i = 0; i < flags.size(); ++i) {
        const uint32_t x = uint32_t(i % grid.columns());
        const uint32_t y = uint32_t(i / grid.columns());
        words[y * grid.wordsPerRow() + x / 16] |= flags[i] << (2 * (x % 16));
    }
    return words;
}

TEST(PackedLayoutTest, PlanningCases)
{
    // Only zero and one blocks: S = 1, no block, one packed block of texels.
    {
        auto grid = gridFor({ 64, 64 }, EngineRect::make(0, 0, 64, 64));
        const std::vector<uint32_t> words = flagWords(*grid, { 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 });
        PackedLayoutMap map;
        const EngineBlockBounds r
            = planPackedLayout(map, words.data(), *grid, GL_RGBA8, countContentFlags(words.data(), *grid));
        EXPECT_EQ(map.slotCount(), 1u);
        EXPECT_EQ(map.packedWidth(), 1u);
        EXPECT_EQ(map.packedHeight(), 1u);
        EXPECT_EQ(map.rowStride, 4u);
        // Zero and one blocks store their flag as the entry, which points at texel 0 or 1 of the
        // slot.
        EXPECT_EQ(map.row(0)[1], 1u);
        EXPECT_EQ(map.row(3)[3], 1u);
        EXPECT_EQ(map.row(3)[2], 0u);
        // The result encloses the blocks that are not zero. Column 0 is in it through row 1 alone,
        // and row 3 through the very last flag.
        EXPECT_EQ(r, (EngineBlockBounds { 0, 0, 4, 4 }));
    }
    // blockSize^2 - 2 uniform blocks fill one slot; one more needs a second.
    for (uint32_t uniform : { 254u, 255u }) {
        auto grid = gridFor({ 512, 512 }, EngineRect::make(0, 0, 512, 512)); // 32 x 32 blocks
        std::vector<uint32_t> flags(uniform, 2);
        const std::vector<uint32_t> words = flagWords(*grid, flags);
        PackedLayoutMap map;
        planPackedLayout(map, words.data(), *grid, GL_RGBA8, countContentFlags(words.data(), *grid));
        EXPECT_EQ(map.slotCount(), uniform == 254 ? 1u : 2u);
        const LayoutEntry first = layoutEntry(map, 0, 0);
        EXPECT_EQ(first.x, 2u) << "texel 2 is the first free one";
        EXPECT_FALSE(first.isBlock);
        const uint32_t last = uniform - 1;
        const LayoutEntry e = layoutEntry(map, last % 32, last / 32);
        // The 254th value lands on texel 255, which is (15, 15). One more would be texel 256, the
        // first of the slot to the right, so x = 16 and y = 0.
        EXPECT_EQ(e.x, uniform == 254 ? 15u : 16u);
        EXPECT_EQ(e.y, uniform == 254 ? 15u : 0u);
    }
    // S = 20 with 16-pixel blocks: 16 slots on row 0, 4 on row 1; mixed blocks start at column 16 of row 0.
    {
        auto grid = gridFor({ 2048, 2048 }, EngineRect::make(0, 0, 2048, 2048)); // 128 x 128 blocks
        // 20 * 256 - 2 single values and the two fixed texels fill exactly 20 slots. The 4000
        // mixed blocks follow directly in grid order.
        std::vector<uint32_t> flags(20 * 256 - 2, 2);
        flags.resize(flags.size() + 4000, 3);
        const std::vector<uint32_t> words = flagWords(*grid, flags);
        PackedLayoutMap map;
        const ContentCounts counts = countContentFlags(words.data(), *grid);
        EXPECT_EQ(counts.uniform, 20u * 256 - 2);
        EXPECT_EQ(counts.mixed, 4000u);
        planPackedLayout(map, words.data(), *grid, GL_RGBA8, counts);
        EXPECT_EQ(map.slotCount(), 20u);
        // Row 0 needs room beside its 16 slots; otherwise no mixed block would start there and the
        // subtraction below would not give its count.
        ASSERT_GT(map.packedWidth(), 16u);
        const uint32_t firstMixed = 20 * 256 - 2;
        const LayoutEntry m = layoutEntry(map, firstMixed % 128, firstMixed / 128);
        EXPECT_TRUE(m.isBlock);
        EXPECT_EQ(m.x, 16u);
        EXPECT_EQ(m.y, 0u);
        // Row 1 holds 4 slots, so its mixed blocks start at column 4.
        const uint32_t fromRow1 = firstMixed + (map.packedWidth() - 16);
        const LayoutEntry n = layoutEntry(map, fromRow1 % 128, fromRow1 / 128);
        EXPECT_EQ(n.x, 4u);
        EXPECT_EQ(n.y, 1u);
        // The atlas has to hold the mixed blocks and the slots together.
        EXPECT_GE(map.packedWidth() * map.packedHeight(), 4000u + 20u);
    }
    // 17 blocks per row: a single one block in the second word of the last row still counts.
    {
        auto grid = gridFor({ 272, 32 }, EngineRect::make(0, 0, 272, 32)); // 17 x 2
        std::vector<uint32_t> flags(34, 0);
        // Entry 33 is the last block of the grid. The result must shrink to it alone, which fails
        // if the second word of a row is skipped.
        flags[33] = 1;
        const std::vector<uint32_t> words = flagWords(*grid, flags);
        EXPECT_EQ(words.size(), 4u);
        PackedLayoutMap map;
        const EngineBlockBounds r
            = planPackedLayout(map, words.data(), *grid, GL_RGBA8, countContentFlags(words.data(), *grid));
        EXPECT_EQ(map.row(1)[16], 1u);
        EXPECT_EQ(r, (EngineBlockBounds { 16, 1, 17, 2 }));
    }
}

// Random flags, single-value and mixed blocks interleaved within words: every such block gets a place of its
// own, mixed blocks whole blocks in packing order, single values texels of the slot area, nothing shared.
TEST(PackedLayoutTest, InterleavedClassesGetDistinctPlacesInGridOrder)
{
    auto grid = gridFor({ 2048, 2048 }, EngineRect::make(0, 0, 2048, 2048)); // 128 x 128 blocks
    std::mt19937 rng(7);
    std::vector<uint32_t> flags(128 * 128);
    for (uint32_t& f : flags)
        f = rng() % 4;
    const std::vector<uint32_t> words = flagWords(*grid, flags);
    PackedLayoutMap map;
    planPackedLayout(map, words.data(), *grid, GL_RGBA8, countContentFlags(words.data(), *grid));
    const uint32_t W = map.packedWidth();
    std::set<uint32_t> blocks, texels;
    // Lies below every possible place, so the first mixed block passes the comparison.
    int64_t lastBlock = -1;
    for (uint32_t i = 0; i < flags.size(); ++i) {
        const LayoutEntry e = layoutEntry(map, i % 128, i / 128);
        // Zero and one blocks share texels 0 and 1 by design, so they stay out of the sets that
        // look for shared places.
        if (flags[i] < 2) {
            EXPECT_EQ(map.row(i / 128)[i % 128], flags[i]) << i;
            continue;
        }
        EXPECT_EQ(e.isBlock, flags[i] == 3) << i;
        if (e.isBlock) {
            // A place counts blocks row by row across the atlas; strictly rising places mean that
            // packing keeps the grid's order.
            const int64_t place = int64_t(e.y) * W + e.x;
            EXPECT_GT(place, lastBlock) << "mixed blocks in grid order, block " << i;
            lastBlock = place;
            EXPECT_TRUE(blocks.insert(uint32_t(place)).second);
        } else {
            // Here x and y are in texels. The factor only has to exceed the largest x for each
            // position to get its own key.
            EXPECT_TRUE(texels.insert(e.y * 4096 + e.x).second) << "texel shared, block " << i;
        }
    }
    // The sets drop duplicates, so equal totals mean that no two blocks share a place.
    EXPECT_EQ(blocks.size() + texels.size(),
        size_t(std::count_if(flags.begin(), flags.end(), [](uint32_t f) { return f >= 2; })));
}

TEST(PackedLayoutTest, UniformLayouts)
{
    auto grid = gridFor({ 80, 48 }, EngineRect::make(0, 0, 80, 48)); // 5 x 3, row stride 6
    for (uint32_t kind : { 0u, 1u, 2u }) {
        PackedLayoutMap map;
        fillUniformLayout(map, *grid, kind);
        EXPECT_EQ(map.packedWidth(), 1u);
        EXPECT_EQ(map.packedHeight(), 1u);
        EXPECT_EQ(map.slotCount(), 1u);
        // Runs to 6 rather than 5 because the padding entry at the end of each row is filled too.
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 6; ++x)
                EXPECT_EQ(map.row(y)[x], kind);
    }
}

TEST_F(PackedLayoutGlTest, UploadRestoresAnUnpackAlignmentItChanged)
{
    // Five 16-bit entries are 10 bytes, while a stored row has 6 entries or 12 bytes. Not all the
    // alignments below lead to that step, so the upload has to cope with each and then put the
    // caller's value back.
    auto grid = gridFor({ 80, 48 }, EngineRect::make(0, 0, 80, 48)); // 5 x 3: odd width
    PackedLayoutMap map;
    fillUniformLayout(map, *grid, 2);
    // Marks the last block. Its top bit is set, so the full 16 bits must survive the upload.
    map.row(2)[4] = 0x8123;
    for (GLint alignment : { 1, 2, 4, 8 }) {
        const OglTexture t = context->acquireTexture(layoutTextureDesc(*grid));
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        uploadLayout(t.id, *grid, map);
        GLint after = 0;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &after);
        EXPECT_EQ(after, alignment);
        std::vector<uint16_t> back(15);
        // Alignment 2 keeps the 10-byte rows tight. With 4 they would be padded to 12 bytes and
        // run past the 15 entries.
        const PixelStoreGuard pack(PixelStoreGuard::Pack, 2, 0);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED_INTEGER, GL_UNSIGNED_SHORT, back.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // Index 14 is row 2, column 4 (2 * 5 + 4); index 5 is the start of row 1. A wrong row step
        // in the upload would move the marker.
        EXPECT_EQ(back[14], 0x8123) << alignment;
        EXPECT_EQ(back[5], 2u) << alignment;
        context->releaseTexture(t);
    }
    // Back to OpenGL's initial value, since the loop leaves 8 behind.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TEST_F(PackedLayoutGlTest, ClassificationMatchesTheModelInBothVariants)
{
    struct Row
    {
        uint32_t w, h;
        GLenum format;
        uint32_t channels;
        EngineVec2i origin;
        EngineVec2i extent;
    };
    // The extent selects the block size, and the origin decides how the texture lies on the grid.
    // In the third row 200 pixels start 5 pixels into a block, so they touch (205 + 15) / 16 = 13
    // columns.
    const Row rows[] = {
        { 256, 128, GL_RGBA32F, 4, { 0, 0 }, { 256, 128 } }, // aligned: no out-of-bounds handling
        { 272, 40, GL_RGBA32F, 4, { 0, 0 }, { 272, 40 } }, // 17 blocks per row, a partial row
        { 200, 100, GL_RGBA32F, 4, { 21, 7 }, { 2048, 2048 } }, // offset from the grid
        { 300, 64, GL_RG32F, 2, { 5, 40 }, { 300, 64 } }, { 128, 96, GL_R32F, 1, { 0, 3 }, { 128, 96 } },
        { 320, 320, GL_RGBA32F, 4, { 40, 0 }, { 4096, 4096 } }, // 32-pixel blocks
        { 200, 200, GL_RGBA32F, 4, { 0, 70 }, { 8192, 8192 } }, // 64-pixel blocks
    };
    for (bool compute : { true, false }) {
        setClassificationComputeAllowed(compute);
        // Without compute support this round is skipped rather than failed; the fragment round
        // still runs.
        if (compute && !classificationUsesCompute())
            continue;
        // Starts again for each variant, so both classify the same images.
        uint32_t seed = 1;
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << " format " << row.format);
            // The image's blocks count from the texture's corner. With an offset or larger grid
            // blocks, one grid block covers parts of several of them, which tests the joins.
            std::vector<float> rgba = blockImage(row.w, row.h, seed++);
            // Keeps the first one, two or four channels of each pixel, as the format stores them.
            std::vector<float> pixels(size_t(row.w) * row.h * row.channels);
            for (size_t i = 0; i < size_t(row.w) * row.h; ++i)
                for (uint32_t c = 0; c < row.channels; ++c)
                    pixels[i * row.channels + c] = rgba[i * 4 + c];
            const OglTexture source = makeTexture(row.w, row.h, row.format, pixels.data());
            expectClassification(source, row.channels, row.origin, row.extent, compute ? "compute" : "fragment");
            context->releaseTexture(source);
        }
    }
}

// The OpenGL layer knows no three-channel format, so the variants' difference on black three-channel blocks
// cannot be shown; opaque black in four channels is another single value in both.
TEST_F(PackedLayoutGlTest, OpaqueBlackIsASingleValueInBothVariants)
{
    auto grid = gridFor({ 32, 16 }, EngineRect::make(0, 0, 32, 16));
    std::vector<uint8_t> opaque(32 * 16 * 4, 0);
    for (size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    // Alpha is 1 while the colour is 0, so a block is neither all zero nor all one.
    const OglTexture four = makeTexture(32, 16, GL_RGBA8, opaque.data());
    for (bool compute : { false, true }) {
        setClassificationComputeAllowed(compute);
        if (compute && !classificationUsesCompute())
            continue;
        const OglTexture words = classifyBlocks(*context, four, { 0, 0 }, *grid);
        // Two blocks with flag 2 give binary 10 10, which is 0xA.
        EXPECT_EQ(readWords(words)[0], 0xAu) << compute;
        context->releaseTexture(words);
    }
    context->releaseTexture(four);
}

TEST_F(PackedLayoutGlTest, PackAndUnpackGiveBackTheTextureExactly)
{
    struct Row
    {
        uint32_t w, h;
        EngineVec2i origin;
        EngineVec2i extent;
    };
    const Row rows[] = {
        { 256, 256, { 0, 0 }, { 256, 256 } },
        { 250, 170, { 0, 0 }, { 250, 170 } }, // partial blocks at the right and bottom edges
        { 300, 200, { 37, 9 }, { 2048, 2048 } }, // offset from the grid origin
        { 333, 129, { 65, 200 }, { 4096, 4096 } }, // 32-pixel blocks
    };
    const QString a = tempPath(QStringLiteral("packed-a.pam"));
    const QString b = tempPath(QStringLiteral("packed-b.pam"));
    // The external comparison is an extra: where the tool is missing, the byte comparison still
    // decides.
    const bool haveCompare = QFile::exists(QStringLiteral("/usr/bin/compare"));
    uint32_t seed = 40;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.w << "x" << row.h << " at " << row.origin.x << "," << row.origin.y);
        std::vector<float> rgba = blockImage(row.w, row.h, seed++, 16);
        std::vector<uint8_t> bytes(rgba.size());
        // 0 and 1 become exactly 0 and 255, so blocks of zeros and ones keep their class in 8
        // bits.
        for (size_t i = 0; i < rgba.size(); ++i)
            bytes[i] = uint8_t(std::lround(rgba[i] * 255.f));
        const OglTexture source = makeTexture(row.w, row.h, GL_RGBA8, bytes.data());
        const EngineRect bounds = EngineRect::make(
            row.origin.x, row.origin.y, row.origin.x + int32_t(row.w), row.origin.y + int32_t(row.h));
        auto grid = gridFor(row.extent, bounds, &owner->pool);
        // A texture at (37, 9) on 16-pixel blocks starts at (5, 9) in the grid. Packing takes this
        // offset, and unpacking uses it again for its region.
        const EngineVec2i offset { row.origin.x - grid->pixelOrigin().x, row.origin.y - grid->pixelOrigin().y };
        const OglTexture words = classifyBlocks(*context, source, offset, *grid);
        const std::vector<uint32_t> w = readWords(words);
        context->releaseTexture(words);
        // The flags go into the grid's own states, from which the counting and planning below
        // read.
        std::copy(w.begin(), w.end(), grid->states());
        const ContentCounts counts = countContentFlags(grid->states(), *grid);
        planPackedLayout(grid->layout(), grid->states(), *grid, GL_RGBA8, counts);
        // Has to follow planning and come before packing: it turns the finished layout into the
        // texture whose name both packing and unpacking are given.
        grid->uploadIndexTexture();
        const OglTexture packed = packSurfaceBlocks(*context, source, offset, *grid, grid->indexTexture().name());
        // The layout counts its width in blocks and the texture in pixels.
        EXPECT_EQ(packed.desc.width, grid->layout().packedWidth() * grid->blockSize());

        const OglTexture restored = context->acquireTexture(source.desc);
        OglStates states;
        // Unpacking draws into the bound target, so this comes first and shares its state object
        // with the draw.
        context->bindRenderTarget(restored, states);
        // The region is in pixels from the grid's origin and has the texture's size, so partial
        // blocks at the edges are cut off as in the source.
        const EngineRect region
            = EngineRect::make(offset.x, offset.y, offset.x + int32_t(row.w), offset.y + int32_t(row.h));
        unpackSurfaceBlocks(*context, states, packed.id, grid->indexTexture().name(), *grid, region);
        const std::vector<uint8_t> back = readBytes(restored);
        EXPECT_EQ(back, bytes);
        if (haveCompare) {
            // Writes a PAM image: a short text header followed by the raw RGBA bytes, with no
            // conversion that could hide a difference.
            const auto pam = [&](const QString& path, const std::vector<uint8_t>& px) {
                const QByteArray header
                    = QStringLiteral("P7\nWIDTH %1\nHEIGHT %2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n")
                          .arg(row.w)
                          .arg(row.h)
                          .toLatin1();
                QByteArray all = header + QByteArray(reinterpret_cast<const char*>(px.data()), int(px.size()));
                return writeFile(path, all.constData(), size_t(all.size()));
            };
            ASSERT_TRUE(pam(a, bytes));
            ASSERT_TRUE(pam(b, back));
            QProcess p;
            // The AE metric counts differing pixels and prints the number to standard error, so
            // "0" means equal. "null:" discards the difference image.
            p.start(QStringLiteral("/usr/bin/compare"),
                { QStringLiteral("-metric"), QStringLiteral("AE"), a, b, QStringLiteral("null:") });
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(QString::fromLatin1(p.readAllStandardError()).trimmed(), QStringLiteral("0"));
        }
        context->releaseTexture(restored);
        context->releaseTexture(packed);
        context->releaseTexture(source);
    }
}

} // namespace
} // namespace Qvx::PaintEngine
