// Tile passes read back from the GPU: readers, read cursors, the output storage of the write cursor, the
// block-grid programs and the tile copier, and the three-input opener with folds of the test's own.
#include "GlslValidation.h"
#include "TilePassFixture.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/EngineBlockGridProgram.h"
#include "paintengine/src/EngineSurfaceReader.h"
#include "paintengine/src/EngineTernaryPass.h"
#include "paintengine/src/EngineTileCopier.h"
#include "paintengine/src/EngineTileCursorSet.h"
#include "paintengine/src/EngineTileReadCursor.h"
#include "paintengine/src/EngineTileWriteCursor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gmock/gmock.h>

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using namespace Test;

// Adds a readback that goes through the tile copier, so a tile can be compared as plain pixels
// whether it is stored plain or packed. The tests below therefore depend on the copier being
// exact, which the first of them checks by itself.
class EngineTilePassTest : public TilePassTest
{
protected:
    // Copies tile (x, y) of `from` into a fresh surface and reads it back as a whole tile.
    std::vector<uint8_t> copyBack(EngineTiledSurface& from, int32_t x, int32_t y, const PixelFormat& f)
    {
        // The target has the source's size and format, so tile (x, y) covers the same pixels in
        // both surfaces.
        auto target = gridSurface(from.desc().width, from.desc().height, f.internalFormat);
        EngineSurfaceReader reader(&from);
        EngineTileCopier copier(target.get(), &reader, context->programs());
        copier.copyTile(from.tileRect(x, y));
        const EngineTileGrid& g = from.grid();
        // A fatal assertion cannot be used in a function that returns a value, so a missing tile
        // is recorded here and an empty vector returned, which then fails the caller's comparison.
        EXPECT_TRUE(target->tileAt(x, y));
        if (!target->tileAt(x, y))
            return {};
        return readPlainTile(*target->tileAt(x, y), uint32_t(g.tileWidth), uint32_t(g.tileHeight), f);
    }
};

TEST_F(EngineTilePassTest, CopierCopiesPlainAndPackedTilesExactly)
{
    for (const PixelFormat* f : { &kR8, &kRG8, &kRGBA8 }) {
        for (bool packed : { false, true }) {
            SCOPED_TRACE(testing::Message() << f->name << (packed ? " packed" : " plain"));
            // The content rectangle's edges are multiples of 16, the block size in pixels, and
            // leave a margin around it, so the tile holds both empty and filled blocks.
            const TileContent t = randomTile(256, 256, f->components, EngineRect::make(16, 32, 240, 192), 7);
            auto surface = gridSurface(256, 256, f->internalFormat);
            surface->tileAt(0, 0) = packed ? packedTile(t, f->internalFormat) : plainTile(t, f->internalFormat);
            ASSERT_TRUE(surface->tileAt(0, 0));
            // Confirms that the fixture built the wanted form; otherwise the packed round could
            // quietly repeat the plain one.
            EXPECT_EQ(surface->tileAt(0, 0)->isPacked(), packed);
            // pixelDifference returns an empty string when the pixels agree, so a failure prints
            // its description of the mismatch.
            EXPECT_EQ(pixelDifference(copyBack(*surface, 0, 0, *f), t.pixels, 256, f->components), "");
        }
    }
}

} // namespace
} // namespace Qvx::PaintEngine

namespace Qvx::PaintEngine {
namespace {

// Every stage text of the block-grid pieces, checked by the reference GLSL compiler.
TEST(EngineBlockGridProgramTest, ReferenceCompilerAcceptsEveryAssembledStage)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/glslangValidator")))
        GTEST_SKIP() << "no glslangValidator";
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test;
    // GLSL wants #version ahead of all other code.
    for (const auto& [kind, text] : BlockGridText::allStageTexts())
        EXPECT_EQ(text.rfind("#version 330\n#define QVX_SL_330 1 \n", 0), 0u) << text;
    expectStagesCompile(BlockGridText::allStageTexts(), "grid");
}

} // namespace
} // namespace Qvx::PaintEngine

namespace Qvx::PaintEngine {
namespace {

// 2-bit flag of block (x, y) (tile frame) of an input, as the fold sees it.
uint32_t inputFlag(const EngineTileSourceInfo& in, int32_t x, int32_t y)
{
    return blockContentFlag(in, x, y);
}

// The test's fold for max(destination, source x mask.r): a block is one, zero or one value only when the
// inputs make it so; anything else is mixed.
int32_t maxBlendFold(const EngineRect& blockRect, uint32_t* flags, const std::array<EngineTileSourceInfo, 3>& in)
{
    // Sixteen 2-bit flags fit in a 32-bit word and each row starts on a new word: a width of 16
    // blocks takes one word, 17 take two.
    const uint32_t wpr = uint32_t(blockRect.width() + 15) / 16;
    for (int32_t y = blockRect.y0; y < blockRect.y1; ++y) {
        for (int32_t x = blockRect.x0; x < blockRect.x1; ++x) {
            // Inputs are looked up by the block's position in the tile, while the result below is
            // stored relative to the corner of blockRect.
            const uint32_t d = inputFlag(in[0], x, y);
            const uint32_t s = inputFlag(in[1], x, y);
            const uint32_t m = inputFlag(in[2], x, y);
            // Starts as mixed (3), which is right for any content, and is narrowed only where the
            // flags prove the result.
            uint32_t f = 3;
            // Pixel values do not exceed one, so a destination of one stays one under max, and a
            // source and mask both at one give a product of one.
            if (d == 1 || (s == 1 && m == 1))
                f = 1;
            else if (s == 0 || m == 0)
                f = d;
            const uint32_t lx = uint32_t(x - blockRect.x0);
            // The flag is OR-ed in, so its bits must be zero beforehand. Block 18 of a row, for
            // example, lands in word 1 at bit 4.
            flags[uint32_t(y - blockRect.y0) * wpr + lx / 16] |= f << (2 * (lx % 16));
        }
    }
    return 0;
}

// How a tile is stored before a pass: absent, as plain pixels, or packed.
enum Form : int
{
    NoTile = 0,
    Plain = 1,
    Packed = 2,
};

// Storage forms of the destination, source and mask inputs of max(d, s x m); the name becomes part
// of the case's file names.
struct InputForms
{
    const char* name;
    Form d, s, m;
};

// A set of EngineTilePassDesc option bits, with the name used for it in traces and file names.
struct OutputOption
{
    const char* name;
    int32_t options;
};

// Checks passes against a model in a Python script. runCase draws, saves the inputs, old content
// and result as raw files and adds a manifest line per tile; checkWithOracle hands the manifest to
// the script and clears the batch. A test has to end with checkWithOracle, or the lines still
// pending are never compared.
class TilePassOracleTest : public EngineTilePassTest
{
protected:
    void SetUp() override
    {
        EngineTilePassTest::SetUp();
        // A subfolder of its own, because checkWithOracle deletes the whole folder after each
        // batch.
        dir = QDir(testTempDir()).filePath(QStringLiteral("oracle"));
        QDir().mkpath(dir);
    }

    QString save(const QString& name, const std::vector<uint8_t>& pixels)
    {
        // Created again on each save, since a batch check in between may have removed it.
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(reinterpret_cast<const char*>(pixels.data()), qint64(pixels.size())), qint64(pixels.size()))
            << path.toStdString();
        // Five 256 x 256 RGBA8 images add 1310720 bytes per case, so the 8 MiB limit in runCase is
        // passed by the seventh such case.
        pendingBytes += pixels.size();
        return path;
    }

    EngineSurfaceRef tileIn(Form form, const TileContent& t, GLenum format)
    {
        if (form == Plain)
            return plainTile(t, format);
        if (form == Packed)
            return packedTile(t, format);
        // NoTile gives an empty reference, which leaves the grid cell without a tile.
        return {};
    }

    // One surface per input, tiles of random content in the given form; the content (zeros without a tile)
    // goes to `contents`, one per tile.
    std::unique_ptr<EngineTiledSurface> inputSurface(
        Form form, uint32_t w, uint32_t h, const PixelFormat& f, uint32_t seed, std::vector<TileContent>& contents)
    {
        auto s = gridSurface(w, h, f.internalFormat);
        const EngineTileGrid& g = s->grid();
        for (int32_t y = 0; y < g.rows; ++y) {
            for (int32_t x = 0; x < g.columns; ++x) {
                // Content stops short of some tile edges, so empty blocks lie beside filled ones
                // and the folds meet both.
                const EngineRect bounds = EngineRect::make(16, 0, g.tileWidth - 32, g.tileHeight - 16);
                // The seed advances per tile, so neighbouring tiles differ. Without a tile the
                // content rectangle is empty and the recorded pixels are zeros, the value the
                // model must use for an absent input.
                TileContent t = randomTile(uint32_t(g.tileWidth), uint32_t(g.tileHeight), f.components,
                    form == NoTile ? EngineRect::empty() : bounds, seed++, 20);
                s->tileAt(x, y) = tileIn(form, t, f.internalFormat);
                contents.push_back(std::move(t));
            }
        }
        return s;
    }

    // Runs max(d, s x m) or a copy of d over every tile of a fresh output whose tiles held `oldForm` content
    // in (0, 0, 96, 96); writes the manifest lines. Returns whether every tile came out packed.
    bool runCase(const QString& name, bool blend, uint32_t w, uint32_t h, const PixelFormat& f, const InputForms& forms,
        Form oldForm, const OutputOption& option, uint32_t seed)
    {
        std::vector<TileContent> dc, sc, mc, oc;
        // Offsets of 100 keep the random content of d, s, m and the old tiles apart within a case,
        // as long as a surface has fewer than 100 tiles.
        auto d = inputSurface(forms.d, w, h, f, seed, dc);
        auto s = inputSurface(forms.s, w, h, f, seed + 100, sc);
        auto m = inputSurface(forms.m, w, h, f, seed + 200, mc);
        auto out = gridSurface(w, h, f.internalFormat);
        const EngineTileGrid g = out->grid();
        const EngineRect old = EngineRect::make(0, 0, 96, 96);
        // Overlaps the old content only in part: on a 256 x 256 tile it runs from (32, 16) to
        // (240, 176) while the old content spans (0, 0) to (96, 96). Old pixels thus lie both
        // inside and outside the area drawn, where the output options can make a difference.
        const EngineRect dest = EngineRect::make(32, 16, g.tileWidth - 16, g.tileHeight - 80);
        bool allPacked = true;
        for (int32_t ty = 0; ty < g.rows; ++ty) {
            for (int32_t tx = 0; tx < g.columns; ++tx) {
                // Row-major, the order in which inputSurface filled dc, sc and mc.
                const size_t i = size_t(ty * g.columns + tx);
                oc.push_back(randomTile(
                    uint32_t(g.tileWidth), uint32_t(g.tileHeight), f.components, old, seed + 300 + uint32_t(i), 20));
                // The output tile exists before the pass, so its storage form and pixels are part
                // of what is tested.
                out->tileAt(tx, ty) = tileIn(oldForm, oc.back(), f.internalFormat);
                EngineSurfaceReader dr(d.get());
                EngineSurfaceReader sr(s.get());
                EngineSurfaceReader mr(m.get());
                const EngineTilePassDesc desc { out.get(), out->tileRect(tx, ty), dest, option.options };
                if (blend) {
                    EngineTernaryPass pass({ &dr, &sr, &mr });
                    beginTernaryPass(pass, desc, *maxBlendProgram(context->programs()), maxBlendFold);
                    pass.set->bindAndDraw(*pass.binder);
                } else {
                    // The copy reads d alone through a single cursor and gives no fold, unlike the
                    // blend above.
                    EngineTileReadCursor cursor(&dr, 0);
                    EngineTileCursorSet set(desc, { &cursor });
                    OglProgram::Binder binder(*blockCopyProgram(context->programs()));
                    set.bindAndDraw(binder);
                }
                allPacked = allPacked && out->tileAt(tx, ty) && out->tileAt(tx, ty)->isPacked();
                // The result may be plain or packed here; copyBack turns either into plain pixels
                // for the script.
                const std::vector<uint8_t> got = copyBack(*out, tx, ty, f);
                const QString tag = QStringLiteral("%1-%2-%3").arg(name).arg(tx).arg(ty);
                const QStringList paths = { save(tag + ".d", dc[i].pixels), save(tag + ".s", sc[i].pixels),
                    save(tag + ".m", mc[i].pixels), save(tag + ".old", oc[i].pixels), save(tag + ".got", got) };
                // One line of 20 fields separated by spaces: tag, operation, tile size,
                // components, destination rectangle, two option bits, old rectangle and five
                // paths. The old rectangle is written as zeros when there was no tile. A path
                // containing a space would shift the fields.
                manifest += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 ")
                                .arg(tag, blend ? QStringLiteral("blend") : QStringLiteral("copy"))
                                .arg(g.tileWidth)
                                .arg(g.tileHeight)
                                .arg(f.components)
                                .arg(dest.x0)
                                .arg(dest.y0)
                                .arg(dest.x1)
                                .arg(dest.y1)
                    + QStringLiteral("%1 %2 %3 %4 %5 %6 ")
                          .arg((option.options & EngineTilePassDesc::Preserve) ? 1 : 0)
                          .arg((option.options & EngineTilePassDesc::DrawGrownArea) ? 1 : 0)
                          .arg(oldForm == NoTile ? 0 : old.x0)
                          .arg(oldForm == NoTile ? 0 : old.y0)
                          .arg(oldForm == NoTile ? 0 : old.x1)
                          .arg(oldForm == NoTile ? 0 : old.y1)
                    + paths.join(QLatin1Char(' ')) + QLatin1Char('\n');
            }
        }
        // Checked in batches, so that little lies on disk at a time.
        if (pendingBytes > (size_t(8) << 20))
            checkWithOracle();
        return allPacked;
    }

    void checkWithOracle()
    {
        // Nothing is pending when a batch check has just run, so the closing call in a test may
        // come at any point.
        if (manifest.isEmpty())
            return;
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(QStringLiteral("manifest.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(manifest.toUtf8());
        // Closed before the script starts, so that the manifest is complete on disk when it is
        // read.
        file.close();
        QProcess p;
        p.start(
            QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/tile_pass_oracle.py"), path });
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // Files go even after a mismatch, as the exit code check does not stop the function; the
        // script's error text is what remains for diagnosis.
        QDir(dir).removeRecursively();
        manifest.clear();
        pendingBytes = 0;
    }

    QString dir;
    QString manifest;
    size_t pendingBytes = 0;
};

// The wide test picks rows 1 and 2 by index, so reordering this table changes what it covers.
const InputForms kForms[] = {
    { "empty", NoTile, NoTile, NoTile },
    { "plain", Plain, Plain, Plain },
    { "packed", Packed, Packed, Packed },
    { "mixed", Packed, Plain, Packed },
};
// Entries 0 and 2 are also picked by index in the wide test.
const OutputOption kOptions[] = {
    { "none", 0 },
    { "preserve", EngineTilePassDesc::Preserve },
    { "grown", EngineTilePassDesc::DrawGrownArea },
    { "unpacked", EngineTilePassDesc::UnpackedOutput },
};

// Every input form against plain and packed outputs under each output option, 1-, 2- and 4-component.
TEST_F(TilePassOracleTest, PassesOverOneTileMatchTheModel)
{
    // Seeds run from a fixed start, so a failing case gets the same pixels on every run.
    uint32_t seed = 1000;
    for (const PixelFormat* f : { &kR8, &kRG8, &kRGBA8 }) {
        for (const InputForms& forms : kForms) {
            for (Form oldForm : { Plain, Packed }) {
                for (const OutputOption& option : kOptions) {
                    const QString name = QStringLiteral("%1-%2-%3-%4")
                                             .arg(QLatin1String(f->name), QLatin1String(forms.name),
                                                 oldForm == Plain ? QStringLiteral("plain") : QStringLiteral("packed"),
                                                 QLatin1String(option.name));
                    SCOPED_TRACE(name.toStdString());
                    const bool packed = runCase(name, true, 256, 256, *f, forms, oldForm, option, seed += 7);
                    // Packed output survives while no input is plain and the old content was packed.
                    const bool packable = forms.s != Plain && oldForm == Packed
                        && !(option.options & EngineTilePassDesc::UnpackedOutput);
                    // Looking at s alone is enough: both rows of kForms with a plain input have a
                    // plain source. Absent tiles do not prevent packing.
                    EXPECT_EQ(packed, packable);
                    // The copy runs once per format, form and old storage; its pixels are checked
                    // by the script and its packed state is ignored.
                    if (option.options == 0)
                        runCase(name + "-copy", false, 256, 256, *f, forms, oldForm, option, seed += 7);
                }
            }
        }
    }
    checkWithOracle();
}

// The same on a 2048 x 512 surface of two 1024 x 512 tiles, for the packed forms.
TEST_F(TilePassOracleTest, PassesOverATwoTileSurfaceMatchTheModel)
{
    uint32_t seed = 5000;
    for (const PixelFormat* f : { &kR8, &kRGBA8 }) {
        for (const InputForms& forms : { kForms[1], kForms[2] }) {
            for (const OutputOption& option : { kOptions[0], kOptions[2] }) {
                const QString name
                    = QStringLiteral("wide-%1-%2-%3")
                          .arg(QLatin1String(f->name), QLatin1String(forms.name), QLatin1String(option.name));
                SCOPED_TRACE(name.toStdString());
                // Both tiles must come out packed for this to be true, as runCase combines them.
                const bool packed = runCase(name, true, 2048, 512, *f, forms, Packed, option, seed += 11);
                // The source's form decides alone here, because the old tiles are always packed
                // and neither chosen option asks for unpacked output.
                EXPECT_EQ(packed, forms.s == Packed);
            }
        }
    }
    checkWithOracle();
}

} // namespace
} // namespace Qvx::PaintEngine

namespace Qvx::PaintEngine {
namespace {

// Built-in folds come from the three-input renderers; the opener runs the one registered, over the blocks
// of the destination, or writes plain output without one.
TEST_F(EngineTilePassTest, FoldsByModeComeFromTheRegisteredTable)
{
    // Static, because the fold has to be a capture-free lambda to become a function pointer;
    // cleared next in case the test is repeated in one process.
    static std::vector<std::pair<uint8_t, EngineRect>> calls;
    calls.clear();
    const auto allOne = [](uint8_t mode, const EngineRect& r, uint32_t* flags,
                            const std::array<EngineTileSourceInfo, 3>&) -> int32_t {
        calls.emplace_back(mode, r);
        const uint32_t wpr = uint32_t(r.width() + 15) / 16;
        for (int32_t y = 0; y < r.height(); ++y)
            for (int32_t x = 0; x < r.width(); ++x)
                flags[uint32_t(y) * wpr + uint32_t(x) / 16] |= 1u << (2 * (uint32_t(x) % 16));
        return 0;
    };
    static const std::string vertex = BlockGridText::assemble({}, BlockGridText::vertexBody());
    // Paints every pixel white, which agrees with a fold that flags every block as one. If they
    // disagreed, a packed tile would read back different from what was drawn.
    static const std::string fragment = BlockGridText::assemble(
        {}, BlockGridText::fetchFragmentBody() + "void main() \n{ \nQVX_FRAGCOLOR = vec4(1.0); \n} \n");
    OglProgram* program = context->programs().program(vertex, fragment);
    // A reader without a surface stands for an input with no tiles; the shader reads none of them.
    EngineSurfaceReader none(nullptr);
    for (const bool registered : { false, true }) {
        // The unary plus turns the lambda into a plain function pointer, so both branches of the
        // conditional have a pointer type. The table is global and is cleared after the loop for
        // the tests that follow.
        setTernaryFoldByMode(registered ? +allOne : nullptr);
        auto out = gridSurface(256, 256, GL_RGBA8);
        {
            EngineTernaryPass pass({ &none, &none, &none });
            // The uint8_t argument selects the overload that looks a fold up by mode, where the
            // oracle tests pass a fold directly.
            beginTernaryPass(
                pass, { out.get(), out->tileRect(0, 0), EngineRect::make(0, 0, 256, 256), 0 }, *program, uint8_t(7));
            pass.set->bindAndDraw(*pass.binder);
        }
        ASSERT_TRUE(out->tileAt(0, 0));
        EXPECT_EQ(out->tileAt(0, 0)->isPacked(), registered);
        // White is 255 in each of the four channels, and it must read back the same from plain and
        // from packed storage.
        EXPECT_EQ(pixelDifference(copyBack(*out, 0, 0, kRGBA8), std::vector<uint8_t>(256 * 256 * 4, 255), 256, 4), "");
    }
    setTernaryFoldByMode(nullptr);
    // Two passes ran but one had a fold registered, and that one calls it once for the whole tile.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 7);
    // The rectangle counts blocks, not pixels: 256 pixels in 16-pixel blocks make 16 per side.
    EXPECT_EQ(calls[0].second, EngineRect::make(0, 0, 16, 16)); // the whole layout, folded in place
}

} // namespace
} // namespace Qvx::PaintEngine
