/*
 * Tiles are first made as CPU pixels by `randomTile`, then turned by `TilePassTest` into pool
 * surfaces, either as one bounds-sized texture or as an atlas with an index texture. Both forms
 * can be built from the same `TileContent`, so a pass can be run on either and held to the same
 * wanted pixels. `readPlainTile` widens a result back to a whole tile, which `pixelDifference` can
 * compare value by value. The block kinds recorded with the pixels drive the packing, so the two
 * must stay in step.
 */
#pragma once

// Tiled surfaces with plain and packed tiles of known block content, for the tile-pass tests and benchmarks.
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EnginePackedLayout.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/tests/support/SurfaceFixture.h"

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace Qvx::PaintEngine::Test {

struct PixelFormat
{
    GLenum internalFormat;
    GLenum format;
    // Must agree with `format`: `readPlainTile` passes both to the read-back and steps through
    // rows by this count.
    uint32_t components;
    const char* name;
};

inline const PixelFormat kR8 { GL_R8, GL_RED, 1, "R8" };
inline const PixelFormat kRG8 { GL_RG8, GL_RG, 2, "RG8" };
inline const PixelFormat kRGBA8 { GL_RGBA8, GL_RGBA, 4, "RGBA8" };

// A whole tile of pixels (row 0 first) whose content lies in `bounds`, drawn as 16-pixel blocks of four
// kinds: all zero, all one (255 in every component), one value, noise.
struct TileContent
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t components = 4;
    // Half-open: x1 and y1 lie just past the last pixel.
    EngineRect bounds;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> blockKinds; // per 16-pixel block of the tile, row by row

    uint8_t* at(uint32_t x, uint32_t y) { return &pixels[(size_t(y) * width + x) * components]; }
    const uint8_t* at(uint32_t x, uint32_t y) const { return &pixels[(size_t(y) * width + x) * components]; }
    // Block coordinates count from the tile's corner, not from the corner of `bounds`.
    uint8_t kind(uint32_t bx, uint32_t by) const { return blockKinds[by * (width / 16) + bx]; }
    // The pixels inside r, tightly packed.
    std::vector<uint8_t> crop(const EngineRect& r) const
    {
        // `r` must lie inside the tile, as nothing is clamped here.
        std::vector<uint8_t> out(size_t(r.width()) * r.height() * components);
        for (int32_t y = r.y0; y < r.y1; ++y)
            std::memcpy(&out[size_t(y - r.y0) * r.width() * components], at(uint32_t(r.x0), uint32_t(y)),
                size_t(r.width()) * components);
        return out;
    }
};

// The same arguments give the same tile, since every draw comes from one generator seeded with
// `seed`. Noise draws once per component, so tiles that differ only in `components` can also
// differ in their later block kinds.
inline TileContent randomTile(
    uint32_t w, uint32_t h, uint32_t components, const EngineRect& bounds, uint32_t seed, int noisePercent = 35)
{
    TileContent t;
    t.width = w;
    t.height = h;
    t.components = components;
    t.bounds = bounds;
    t.pixels.assign(size_t(w) * h * components, 0);
    // Pixels and kinds both start at zero, so a block skipped below is already a valid kind 0
    // block.
    t.blockKinds.assign(size_t(w / 16) * (h / 16), 0);
    std::mt19937 rng(seed);
    for (uint32_t by = 0; by < h / 16; ++by) {
        for (uint32_t bx = 0; bx < w / 16; ++bx) {
            const int32_t x0 = int32_t(bx * 16);
            const int32_t y0 = int32_t(by * 16);
            // Only blocks wholly inside the bounds are drawn. With bounds.x0 = 8, block column 0
            // stays zero and drawing starts at column 1, pixel 16.
            if (x0 < bounds.x0 || y0 < bounds.y0 || x0 + 16 > bounds.x1 || y0 + 16 > bounds.y1)
                continue;
            const int roll = int(rng() % 100);
            // With the default 35, rolls 0 to 34 give noise (3); the rest go by remainder, so 35
            // gives one value (2), 36 all zero (0) and 37 all 255 (1).
            const uint8_t kind = roll < noisePercent ? 3 : uint8_t(roll % 3);
            t.blockKinds[by * (w / 16) + bx] = kind;
            // Values run from 1 to 254, so a one-value block can never pass for an all-zero or
            // all-255 one.
            uint8_t value[4];
            for (uint8_t& v : value)
                v = uint8_t(1 + rng() % 254);
            for (uint32_t y = 0; y < 16; ++y)
                for (uint32_t x = 0; x < 16; ++x)
                    for (uint32_t c = 0; c < components; ++c)
                        t.at(bx * 16 + x, by * 16 + y)[c]
                            = kind == 0 ? 0 : (kind == 1 ? 255 : (kind == 2 ? value[c] : uint8_t(rng())));
        }
    }
    return t;
}

// Remembers the tiles it is told about, in order.
class RecordingReader : public EngineSurfaceReaderBase
{
public:
    using EngineSurfaceReaderBase::EngineSurfaceReaderBase;
    void tileConsumed(const EngineTileRect& t) override { consumed.push_back({ t.x, t.y }); }
    std::vector<std::pair<int32_t, int32_t>> consumed;
};

// max(destination, source x mask.r) over three block-grid sources.
inline OglUtils::OglProgram* maxBlendProgram(OglUtils::OglProgramCache& cache)
{
    // Both texts are assembled on the first call and kept, so later calls hand the cache identical
    // strings.
    static const std::string vertex = BlockGridText::assemble({ "UV0", "UV1", "UV2" }, BlockGridText::vertexBody());
    static const std::string fragment = BlockGridText::assemble({ "SRC0", "SRC1", "SRC2" },
        BlockGridText::fetchFragmentBody()
            + "void main() \n{ \nQVX_FRAGCOLOR = max(qvxSLFetchSrc0(), qvxSLFetchSrc1() * qvxSLFetchSrc2().r); \n} \n");
    return cache.program(vertex, fragment);
}

// "" when equal, else the number of differing values and the first of them.
inline std::string pixelDifference(
    const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, uint32_t width, uint32_t components)
{
    // The loop below indexes both vectors by the size of `got`, so unequal sizes must return here.
    if (got.size() != want.size())
        return "sizes differ: " + std::to_string(got.size()) + " vs " + std::to_string(want.size());
    size_t count = 0;
    size_t first = 0;
    // `count++` runs only where values differ, so `first` is set once, at the first difference.
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && count++ == 0)
            first = i;
    if (count == 0)
        return {};
    // With width 16 and 4 components, index 70 is pixel 17, reported as x=1 y=1 c=2.
    const size_t px = first / components;
    return std::to_string(count) + " values differ; first at x=" + std::to_string(px % width)
        + " y=" + std::to_string(px / width) + " c=" + std::to_string(first % components) + ": got "
        + std::to_string(got[first]) + " want " + std::to_string(want[first]);
}

class TilePassTest : public SurfaceTest
{
protected:
    static OglUtils::OglTextureDesc descOf(uint32_t w, uint32_t h, GLenum format)
    {
        OglUtils::OglTextureDesc d;
        d.width = w;
        d.height = h;
        d.internalFormat = format;
        return d;
    }
    std::unique_ptr<EngineTiledSurface> gridSurface(uint32_t w, uint32_t h, GLenum format)
    {
        return std::make_unique<EngineTiledSurface>(pool.get(), kTileGridMode, descOf(w, h, format));
    }
    // A plain tile holding the content's bounds.
    EngineSurfaceRef plainTile(const TileContent& t, GLenum format)
    {
        const std::vector<uint8_t> sub = t.crop(t.bounds);
        // The texture is only as large as the bounds; the origin passed with it places it in the
        // tile.
        return surfaceWith(uint32_t(t.bounds.width()), uint32_t(t.bounds.height()), format, sub.data(), 0,
            { t.bounds.x0, t.bounds.y0 }, true);
    }
    // A packed tile of the content: flags from the block kinds, planned, packed from a plain texture.
    EngineSurfaceRef packedTile(const TileContent& t, GLenum format)
    {
        const EngineVec2i extent { int32_t(t.width), int32_t(t.height) };
        auto map = std::make_unique<EngineTileMap>(&owner->pool, extent, t.bounds);
        // States are cleared first because the loop ORs them in. Each block takes two bits,
        // sixteen to a word: column 17 lands in the row's second word, shifted by 2. The map's
        // origin is added because its columns and rows start there, while `kind` counts from the
        // tile's corner.
        map->clearStates();
        for (uint32_t y = 0; y < map->rows(); ++y)
            for (uint32_t x = 0; x < map->columns(); ++x)
                map->states()[y * map->wordsPerRow() + x / 16]
                    |= uint32_t(t.kind(uint32_t(map->originX()) + x, uint32_t(map->originY()) + y)) << (2 * (x % 16));
        // Planning follows the flags, so the states must be complete by now.
        map->computePacking(uint32_t(t.bounds.width() * t.bounds.height()), format);
        EXPECT_TRUE(map->hasLayout()) << "packing refused";
        // The expectation above does not stop the test, so a refused packing leaves here with an
        // empty reference.
        if (!map->hasLayout())
            return {};
        // Uploaded before packing, which is given this texture's name.
        map->uploadIndexTexture();
        const std::vector<uint8_t> sub = t.crop(t.bounds);
        const OglUtils::OglTexture plain
            = makeTexture(uint32_t(t.bounds.width()), uint32_t(t.bounds.height()), format, sub.data());
        // Where the plain texture's corner sits relative to the map's pixel origin: bounds
        // starting at x=24 over a map starting at 16 would give 8.
        const EngineVec2i offset { t.bounds.x0 - map->pixelOrigin().x, t.bounds.y0 - map->pixelOrigin().y };
        const OglUtils::OglTexture atlas = packSurfaceBlocks(*context, plain, offset, *map, map->indexTexture().name());
        // The plain texture served only as packing input and is released here; the atlas goes on
        // to the map.
        context->releaseTexture(plain);
        map->atlasTexture().assign(atlas);
        EngineSurfaceRef s = pool->createSurface();
        // The map is moved away, so its atlas has to be assigned before this and `map` must not be
        // used after it.
        s->adoptPacked(std::move(map), t.bounds, extent, true);
        return s;
    }
    // The tile's texture (plain) read back into a whole tile of zeros.
    std::vector<uint8_t> readPlainTile(const EngineSurface& s, uint32_t w, uint32_t h, const PixelFormat& f)
    {
        // Pixels outside the surface's bounds stay zero, as they do in `randomTile`, so whole
        // tiles compare directly. An empty surface gives all zeros without its texture being
        // touched.
        std::vector<uint8_t> out(size_t(w) * h * f.components, 0);
        if (s.isEmpty())
            return out;
        const OglUtils::OglTexture tex = s.texture().texture();
        const std::vector<uint8_t> px = readPixels<uint8_t>(tex, f.format, GL_UNSIGNED_BYTE, f.components);
        // Rows are taken to be exactly as wide as the bounds, which must fit in the w by h tile.
        // For w=256, four components and bounds starting at (32, 16), the first row goes to byte
        // (16 * 256 + 32) * 4 = 16512.
        const EngineRect b = s.bounds();
        for (int32_t y = 0; y < b.height(); ++y)
            std::memcpy(&out[(size_t(b.y0 + y) * w + uint32_t(b.x0)) * f.components],
                &px[size_t(y) * uint32_t(b.width()) * f.components], size_t(b.width()) * f.components);
        return out;
    }
};

} // namespace Qvx::PaintEngine::Test
