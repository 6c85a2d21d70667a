// Tile passes read back from the GPU: readers, read cursors, the output storage of the write cursor, the
// block-grid programs and the tile copier, and the three-input opener with folds of the test's own.
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/core/EnginePackedLayout.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTernaryPass.h"
#include "paintengine/src/tiles/EngineTileCopier.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"
#include "paintengine/tests/support/GlslValidation.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <gmock/gmock.h>
#include <set>

namespace Qvx::PaintEngine {
namespace {

using namespace OglUtils;
using namespace Test;

class EngineTilePassTest : public TilePassTest
{
protected:
    // Copies tile (x, y) of `from` into a fresh surface and reads it back as a whole tile.
    std::vector<uint8_t> copyBack(EngineTiledSurface& from, int32_t x, int32_t y, const PixelFormat& f)
    {
        auto target = gridSurface(from.desc().width, from.desc().height, f.internalFormat);
        EngineSurfaceReader reader(&from);
        EngineTileCopier copier(target.get(), &reader, context->programs());
        copier.copyTile(from.tileRect(x, y));
        const EngineTileGrid& g = from.grid();
        EXPECT_TRUE(target->tileAt(x, y));
        if (!target->tileAt(x, y))
            return {};
        return readPlainTile(*target->tileAt(x, y), uint32_t(g.tileWidth), uint32_t(g.tileHeight), f);
    }
    // A packed surface of one value over `bounds` (zero outside), in the uniform layout: every block names the
    // same texel, (1, 0) for one, (2, 0) for the colour; the atlas holds the colour's first components in `atlas`.
    EngineSurfaceRef uniformTile(const EngineRect& bounds, const std::array<uint8_t, 4>& colour,
        const PixelFormat& atlas = kRGBA8, EngineVec2i extent = { 256, 256 })
    {
        auto map = std::make_unique<EngineTileMap>(&owner->pool, extent, bounds);
        const bool one = colour == std::array<uint8_t, 4> { 255, 255, 255, 255 };
        map->fill(one ? 1 : 2);
        fillUniformLayout(map->layout(), *map, one ? 1 : 2);
        map->uploadIndexTexture();
        const uint32_t n = atlas.components;
        std::vector<uint8_t> block(16 * 16 * n, 0);
        for (uint32_t c = 0; c < n; ++c) {
            block[n + c] = 255;
            block[2 * n + c] = one ? 0 : colour[c]; // a one layout never reads (2, 0)
        }
        map->atlasTexture().assign(makeTexture(16, 16, atlas.internalFormat, block.data()));
        EngineSurfaceRef s = pool->createSurface();
        s->adoptPacked(std::move(map), bounds, extent, true);
        return s;
    }
};

TEST_F(EngineTilePassTest, CopierCopiesPlainAndPackedTilesExactly)
{
    for (const PixelFormat* f : { &kR8, &kRG8, &kRGBA8 }) {
        for (bool packed : { false, true }) {
            SCOPED_TRACE(testing::Message() << f->name << (packed ? " packed" : " plain"));
            const TileContent t = randomTile(256, 256, f->components, EngineRect::make(16, 32, 240, 192), 7);
            auto surface = gridSurface(256, 256, f->internalFormat);
            surface->tileAt(0, 0) = packed ? packedTile(t, f->internalFormat) : plainTile(t, f->internalFormat);
            ASSERT_TRUE(surface->tileAt(0, 0));
            EXPECT_EQ(surface->tileAt(0, 0)->isPacked(), packed);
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
    const uint32_t wpr = uint32_t(blockRect.width() + 15) / 16;
    for (int32_t y = blockRect.y0; y < blockRect.y1; ++y) {
        for (int32_t x = blockRect.x0; x < blockRect.x1; ++x) {
            const uint32_t d = inputFlag(in[0], x, y);
            const uint32_t s = inputFlag(in[1], x, y);
            const uint32_t m = inputFlag(in[2], x, y);
            uint32_t f = 3;
            if (d == 1 || (s == 1 && m == 1))
                f = 1;
            else if (s == 0 || m == 0)
                f = d;
            const uint32_t lx = uint32_t(x - blockRect.x0);
            flags[uint32_t(y - blockRect.y0) * wpr + lx / 16] |= f << (2 * (lx % 16));
        }
    }
    return 0;
}

enum Form : int
{
    NoTile = 0,
    Plain = 1,
    Packed = 2,
};

struct InputForms
{
    const char* name;
    Form d, s, m;
};

struct OutputOption
{
    const char* name;
    int32_t options;
};

class TilePassOracleTest : public EngineTilePassTest
{
protected:
    void SetUp() override
    {
        EngineTilePassTest::SetUp();
        dir = QDir(testTempDir()).filePath(QStringLiteral("oracle"));
        QDir().mkpath(dir);
    }

    QString save(const QString& name, const std::vector<uint8_t>& pixels)
    {
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(reinterpret_cast<const char*>(pixels.data()), qint64(pixels.size())), qint64(pixels.size()))
            << path.toStdString();
        pendingBytes += pixels.size();
        return path;
    }

    EngineSurfaceRef tileIn(Form form, const TileContent& t, GLenum format)
    {
        if (form == Plain)
            return plainTile(t, format);
        if (form == Packed)
            return packedTile(t, format);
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
                const EngineRect bounds = EngineRect::make(16, 0, g.tileWidth - 32, g.tileHeight - 16);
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
        auto d = inputSurface(forms.d, w, h, f, seed, dc);
        auto s = inputSurface(forms.s, w, h, f, seed + 100, sc);
        auto m = inputSurface(forms.m, w, h, f, seed + 200, mc);
        auto out = gridSurface(w, h, f.internalFormat);
        const EngineTileGrid g = out->grid();
        const EngineRect old = EngineRect::make(0, 0, 96, 96);
        const EngineRect dest = EngineRect::make(32, 16, g.tileWidth - 16, g.tileHeight - 80);
        bool allPacked = true;
        for (int32_t ty = 0; ty < g.rows; ++ty) {
            for (int32_t tx = 0; tx < g.columns; ++tx) {
                const size_t i = size_t(ty * g.columns + tx);
                oc.push_back(randomTile(
                    uint32_t(g.tileWidth), uint32_t(g.tileHeight), f.components, old, seed + 300 + uint32_t(i), 20));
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
                    EngineTileReadCursor cursor(&dr, 0);
                    EngineTileCursorSet set(desc, { &cursor });
                    OglProgram::Binder binder(*blockCopyProgram(context->programs()));
                    set.bindAndDraw(binder);
                }
                allPacked = allPacked && out->tileAt(tx, ty) && out->tileAt(tx, ty)->isPacked();
                const std::vector<uint8_t> got = copyBack(*out, tx, ty, f);
                const QString tag = QStringLiteral("%1-%2-%3").arg(name).arg(tx).arg(ty);
                const QStringList paths = { save(tag + ".d", dc[i].pixels), save(tag + ".s", sc[i].pixels),
                    save(tag + ".m", mc[i].pixels), save(tag + ".old", oc[i].pixels), save(tag + ".got", got) };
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
        if (manifest.isEmpty())
            return;
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(QStringLiteral("manifest.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(manifest.toUtf8());
        file.close();
        QProcess p;
        p.start(
            QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/tile_pass_oracle.py"), path });
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QDir(dir).removeRecursively();
        manifest.clear();
        pendingBytes = 0;
    }

    QString dir;
    QString manifest;
    size_t pendingBytes = 0;
};

const InputForms kForms[] = {
    { "empty", NoTile, NoTile, NoTile },
    { "plain", Plain, Plain, Plain },
    { "packed", Packed, Packed, Packed },
    { "mixed", Packed, Plain, Packed },
};
const OutputOption kOptions[] = {
    { "none", 0 },
    { "preserve", EngineTilePassDesc::Preserve },
    { "grown", EngineTilePassDesc::DrawGrownArea },
    { "unpacked", EngineTilePassDesc::UnpackedOutput },
};

// Every input form against plain and packed outputs under each output option, 1-, 2- and 4-component.
TEST_F(TilePassOracleTest, PassesOverOneTileMatchTheModel)
{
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
                    EXPECT_EQ(packed, packable);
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
                const bool packed = runCase(name, true, 2048, 512, *f, forms, Packed, option, seed += 11);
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

// A packed tile whose every block names one texel is copied as a fill of that texel, whatever the formats and
// sizes (a texel of the target's own format is copied, rows of any width); one that does not (a layout short of
// the tile reads zero outside) per fragment.
TEST_F(EngineTilePassTest, CopierFillsATileWhoseBlocksNameOneTexel)
{
    struct Case
    {
        const char* name;
        uint32_t w, h;
        EngineRect bounds;
        std::array<uint8_t, 4> colour;
        const PixelFormat* atlas;
        const PixelFormat* target;
    };
    const std::array<uint8_t, 4> colour { 12, 200, 99, 180 };
    const Case cases[] = {
        { "colour everywhere", 256, 256, EngineRect::make(0, 0, 256, 256), colour, &kRGBA8, &kRGBA8 },
        { "one everywhere", 256, 256, EngineRect::make(0, 0, 256, 256), { 255, 255, 255, 255 }, &kRGBA8, &kRGBA8 },
        { "colour on part", 256, 256, EngineRect::make(32, 48, 160, 256), colour, &kRGBA8, &kRGBA8 },
        { "two components", 256, 256, EngineRect::make(0, 0, 256, 256), colour, &kRG8, &kRG8 },
        { "one component, wide", 256, 64, EngineRect::make(0, 0, 256, 64), colour, &kR8, &kR8 },
        { "colour everywhere, tall", 64, 256, EngineRect::make(0, 0, 64, 256), colour, &kRGBA8, &kRGBA8 },
        { "atlas of another format", 256, 256, EngineRect::make(0, 0, 256, 256), colour, &kRGBA8, &kRG8 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const uint32_t w = k.w;
        const uint32_t h = k.h;
        const uint32_t n = k.target->components;
        auto surface = gridSurface(w, h, k.target->internalFormat);
        surface->tileAt(0, 0) = uniformTile(k.bounds, k.colour, *k.atlas, { int32_t(w), int32_t(h) });
        std::vector<uint8_t> want(size_t(w) * h * n, 0);
        for (int32_t y = k.bounds.y0; y < k.bounds.y1; ++y)
            for (int32_t x = k.bounds.x0; x < k.bounds.x1; ++x)
                std::copy(k.colour.begin(), k.colour.begin() + n, want.begin() + (ptrdiff_t(y) * w + x) * n);
        EXPECT_EQ(pixelDifference(copyBack(*surface, 0, 0, *k.target), want, w, n), "");
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// Mixed where an input is, else one value (or zero where every input is): sound for max(d, s x m.r).
int32_t singleValueFold(const EngineRect& blockRect, uint32_t* flags, const std::array<EngineTileSourceInfo, 3>& in)
{
    const uint32_t wpr = uint32_t(blockRect.width() + 15) / 16;
    for (int32_t y = blockRect.y0; y < blockRect.y1; ++y)
        for (int32_t x = blockRect.x0; x < blockRect.x1; ++x) {
            const uint32_t d = inputFlag(in[0], x, y);
            const uint32_t s = inputFlag(in[1], x, y);
            const uint32_t m = inputFlag(in[2], x, y);
            const uint32_t f = (d == 3 || s == 3 || m == 3) ? 3u : ((d | s) == 0 ? 0u : 2u);
            const uint32_t lx = uint32_t(x - blockRect.x0);
            flags[uint32_t(y - blockRect.y0) * wpr + lx / 16] |= f << (2 * (lx % 16));
        }
    return 0;
}

// Single-value blocks of a packed pass that read the same input texels share one output texel when the
// pass says its program reads nothing but its inputs: over uniform inputs a handful of texels for the whole
// tile, pixels unchanged, and a second pass reading the shared layout reads every block right.
TEST_F(EngineTilePassTest, BlocksReadingTheSameTexelsShareOneAndKeepTheirValues)
{
    const std::array<uint8_t, 4> dColour { 51, 102, 153, 204 };
    const std::array<uint8_t, 4> sColour { 204, 51, 255, 102 };
    const std::array<uint8_t, 4> mColour { 51, 0, 0, 0 };
    const std::array<uint8_t, 4> s2Colour { 0, 230, 20, 250 };
    const EngineRect dRect = EngineRect::make(0, 0, 256, 192);
    const EngineRect sRect = EngineRect::make(64, 32, 192, 224);
    const EngineRect mOne = EngineRect::make(0, 0, 128, 256);
    const EngineRect mValue = EngineRect::make(128, 0, 256, 256);
    const EngineRect s2Rect = EngineRect::make(32, 128, 96, 256);
    const auto inside
        = [](const EngineRect& r, int32_t x, int32_t y) { return x >= r.x0 && y >= r.y0 && x < r.x1 && y < r.y1; };
    // max(d, s x m.r) in 8 bits, by pixel; the second pass max(first, s2) under a mask of one.
    std::vector<uint8_t> want1(256 * 256 * 4), want2(256 * 256 * 4);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x)
            for (int32_t c = 0; c < 4; ++c) {
                const int d = inside(dRect, x, y) ? dColour[size_t(c)] : 0;
                const int s = inside(sRect, x, y) ? sColour[size_t(c)] : 0;
                const int m = inside(mOne, x, y) ? 255 : (inside(mValue, x, y) ? mColour[0] : 0);
                const int first = std::max(d, int(std::lround(double(s) * double(m) / 255.0)));
                const size_t i = (size_t(y) * 256 + size_t(x)) * 4 + size_t(c);
                want1[i] = uint8_t(first);
                want2[i] = uint8_t(std::max(first, inside(s2Rect, x, y) ? int(s2Colour[size_t(c)]) : 0));
            }
    // Distinct texels named by the single-value blocks of a packed tile.
    const auto singleTexels = [](const EngineSurface& tile) {
        std::set<uint16_t> texels;
        const EngineTileMap& map = *tile.tileMap();
        for (uint32_t y = 0; y < map.rows(); ++y)
            for (uint32_t x = 0; x < map.columns(); ++x)
                if (map.state(x, y) == 2)
                    texels.insert(map.layout().row(y)[x]);
        return texels.size();
    };
    struct Case
    {
        const char* name;
        int32_t options;
        size_t maxTexels1, maxTexels2; // 0: more than the groups
    };
    // Pass one: at most six groups of input texels (d or not, s or not, the mask's two texels; neither d nor
    // s is zero); pass two at most twice as many (s2 or not).
    const Case cases[] = {
        { "not shared", 0, 0, 0 },
        { "shared", EngineTilePassDesc::ShareSingleValues, 6, 12 },
        { "shared, preserve", EngineTilePassDesc::ShareSingleValues | EngineTilePassDesc::Preserve, 6, 12 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto d = gridSurface(256, 256, GL_RGBA8);
        auto s = gridSurface(256, 256, GL_RGBA8);
        auto m = gridSurface(256, 256, GL_RGBA8);
        auto s2 = gridSurface(256, 256, GL_RGBA8);
        d->tileAt(0, 0) = uniformTile(dRect, dColour);
        s->tileAt(0, 0) = uniformTile(sRect, sColour);
        s2->tileAt(0, 0) = uniformTile(s2Rect, s2Colour);
        auto ones = gridSurface(256, 256, GL_RGBA8);
        ones->tileAt(0, 0) = uniformTile(EngineRect::make(0, 0, 256, 256), { 255, 255, 255, 255 });
        // The mask: one on the left half, the value on the right, one packed tile of two shared texels.
        {
            auto left = gridSurface(256, 256, GL_RGBA8);
            left->tileAt(0, 0) = uniformTile(mOne, { 255, 255, 255, 255 });
            auto right = gridSurface(256, 256, GL_RGBA8);
            right->tileAt(0, 0) = uniformTile(mValue, mColour);
            EngineSurfaceReader lr(left.get());
            EngineSurfaceReader rr(right.get());
            EngineSurfaceReader or1(ones.get());
            EngineTernaryPass pass({ &lr, &rr, &or1 });
            beginTernaryPass(pass,
                { m.get(), m->tileRect(0, 0), EngineRect::make(0, 0, 256, 256), EngineTilePassDesc::ShareSingleValues },
                *maxBlendProgram(context->programs()), singleValueFold);
            pass.set->bindAndDraw(*pass.binder);
        }
        ASSERT_TRUE(m->tileAt(0, 0) && m->tileAt(0, 0)->isPacked());
        auto out1 = gridSurface(256, 256, GL_RGBA8);
        auto out2 = gridSurface(256, 256, GL_RGBA8);
        const auto run
            = [&](EngineTiledSurface& out, EngineTiledSurface& a, EngineTiledSurface& b, EngineTiledSurface& c) {
                  EngineSurfaceReader ar(&a);
                  EngineSurfaceReader br(&b);
                  EngineSurfaceReader cr(&c);
                  EngineTernaryPass pass({ &ar, &br, &cr });
                  beginTernaryPass(pass, { &out, out.tileRect(0, 0), EngineRect::make(0, 0, 256, 256), k.options },
                      *maxBlendProgram(context->programs()), singleValueFold);
                  pass.set->bindAndDraw(*pass.binder);
              };
        run(*out1, *d, *s, *m);
        run(*out2, *out1, *s2, *ones);
        for (auto* out : { out1.get(), out2.get() }) {
            ASSERT_TRUE(out->tileAt(0, 0));
            ASSERT_TRUE(out->tileAt(0, 0)->isPacked());
        }
        const size_t t1 = singleTexels(*out1->tileAt(0, 0));
        const size_t t2 = singleTexels(*out2->tileAt(0, 0));
        if (k.maxTexels1 == 0) {
            EXPECT_GT(t1, 6u);
            EXPECT_GT(t2, 12u);
        } else {
            EXPECT_LE(t1, k.maxTexels1);
            EXPECT_LE(t2, k.maxTexels2);
        }
        EXPECT_EQ(pixelDifference(copyBack(*out1, 0, 0, kRGBA8), want1, 256, 4), "");
        EXPECT_EQ(pixelDifference(copyBack(*out2, 0, 0, kRGBA8), want2, 256, 4), "");
    }
}

// Rows of one-value blocks that all read alike (uniform layers) share their first block's texel; rows that
// read two keys are shared block by block, and the upper rows' key goes on in the lower rows' first blocks.
TEST_F(EngineTilePassTest, RowsOfBlocksReadingAlikeShareTheFirstBlocksTexel)
{
    const std::array<uint8_t, 4> dColour { 51, 102, 153, 204 };
    const std::array<uint8_t, 4> sColour { 204, 51, 255, 102 };
    const EngineRect sRect = EngineRect::make(32, 128, 256, 256); // from block 2 of the lower half
    std::vector<uint8_t> want(256 * 256 * 4);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x)
            for (int32_t c = 0; c < 4; ++c) {
                const bool inS = x >= sRect.x0 && y >= sRect.y0;
                want[(size_t(y) * 256 + size_t(x)) * 4 + size_t(c)]
                    = inS ? std::max(dColour[size_t(c)], sColour[size_t(c)]) : dColour[size_t(c)];
            }
    struct Case
    {
        const char* name;
        int32_t options;
    };
    for (const Case& k : { Case { "not shared", 0 }, Case { "shared", EngineTilePassDesc::ShareSingleValues } }) {
        SCOPED_TRACE(k.name);
        auto d = gridSurface(256, 256, GL_RGBA8);
        auto s = gridSurface(256, 256, GL_RGBA8);
        auto ones = gridSurface(256, 256, GL_RGBA8);
        d->tileAt(0, 0) = uniformTile(EngineRect::make(0, 0, 256, 256), dColour);
        s->tileAt(0, 0) = uniformTile(sRect, sColour);
        ones->tileAt(0, 0) = uniformTile(EngineRect::make(0, 0, 256, 256), { 255, 255, 255, 255 });
        auto out = gridSurface(256, 256, GL_RGBA8);
        {
            EngineSurfaceReader dr(d.get());
            EngineSurfaceReader sr(s.get());
            EngineSurfaceReader mr(ones.get());
            EngineTernaryPass pass({ &dr, &sr, &mr });
            beginTernaryPass(pass, { out.get(), out->tileRect(0, 0), EngineRect::make(0, 0, 256, 256), k.options },
                *maxBlendProgram(context->programs()), singleValueFold);
            pass.set->bindAndDraw(*pass.binder);
        }
        ASSERT_TRUE(out->tileAt(0, 0) && out->tileAt(0, 0)->isPacked());
        std::set<uint16_t> texels;
        const EngineTileMap& map = *out->tileAt(0, 0)->tileMap();
        for (uint32_t y = 0; y < map.rows(); ++y)
            for (uint32_t x = 0; x < map.columns(); ++x)
                if (map.state(x, y) == 2)
                    texels.insert(map.layout().row(y)[x]);
        // Two keys: d alone (the upper rows and the bottom rows' first blocks), d with s.
        if (k.options == 0)
            EXPECT_GT(texels.size(), 2u);
        else
            EXPECT_EQ(texels.size(), 2u);
        EXPECT_EQ(pixelDifference(copyBack(*out, 0, 0, kRGBA8), want, 256, 4), "");
    }
}

// Built-in folds come from the three-input renderers; the opener runs the one registered, over the blocks
// of the destination, or writes plain output without one.
TEST_F(EngineTilePassTest, FoldsByModeComeFromTheRegisteredTable)
{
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
    static const std::string fragment = BlockGridText::assemble(
        {}, BlockGridText::fetchFragmentBody() + "void main() \n{ \nQVX_FRAGCOLOR = vec4(1.0); \n} \n");
    OglProgram* program = context->programs().program(vertex, fragment);
    EngineSurfaceReader none(nullptr);
    for (const bool registered : { false, true }) {
        setTernaryFoldByMode(registered ? +allOne : nullptr);
        auto out = gridSurface(256, 256, GL_RGBA8);
        {
            EngineTernaryPass pass({ &none, &none, &none });
            beginTernaryPass(
                pass, { out.get(), out->tileRect(0, 0), EngineRect::make(0, 0, 256, 256), 0 }, *program, uint8_t(7));
            pass.set->bindAndDraw(*pass.binder);
        }
        ASSERT_TRUE(out->tileAt(0, 0));
        EXPECT_EQ(out->tileAt(0, 0)->isPacked(), registered);
        EXPECT_EQ(pixelDifference(copyBack(*out, 0, 0, kRGBA8), std::vector<uint8_t>(256 * 256 * 4, 255), 256, 4), "");
    }
    setTernaryFoldByMode(nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 7);
    EXPECT_EQ(calls[0].second, EngineRect::make(0, 0, 16, 16)); // the whole layout, folded in place
}

} // namespace
} // namespace Qvx::PaintEngine
