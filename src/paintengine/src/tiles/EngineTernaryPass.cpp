/*
 * Opens the output of a three-input pass and, where the inputs allow it, works out the 2-bit
 * content flags of the output blocks on the CPU beforehand. The cursors are attached and seeked
 * first, because the fold reads their block information; the fold fills an EngineTileMap, and the
 * storage opener receives that map. A null map means the tile is written plain, which is also the
 * fallback when the flags would not fit. The block and row readers at the end decode the same
 * input description that folds are given.
 */
#include "paintengine/src/tiles/EngineTernaryPass.h"

#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTileArithmetic.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineSharedBlocks.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Qvx::PaintEngine {

namespace {

EngineTernaryFoldByMode g_foldByMode = nullptr;

// The temporary flags of a fold that does not cover the whole layout: 4 KiB on the stack.
constexpr uint32_t kScratchWords = 1024;

using FoldCall = std::function<int32_t(const EngineRect&, uint32_t*, const std::array<EngineTileSourceInfo, 3>&)>;

// The layout spans the old tile bounds and the destination together. Blocks inside the destination
// get folded flags; the others keep the previous layout's flags or stay zero.
std::unique_ptr<EngineTileMap> foldLayout(
    EngineTileWriteCursor& out, const FoldCall& fold, const std::array<EngineTileSourceInfo, 3>& infos)
{
    EngineTiledSurface& surface = *out.output();
    const EngineRect old = out.tileBoundsLocal();
    EngineRect dest = out.destRect();
    EngineRect area = old;
    area.unite(dest);
    if (area.isEmpty() || dest.isEmpty())
        return nullptr;
    // The storage opener widens the destination over new area before drawing; the fold must cover it too.
    if (out.has(EngineTileWriteCursor::DrawGrownAreaFlag) && area != old)
        dest.unite(grownAreaBounds(area, old));
    auto layout = std::make_unique<EngineTileMap>(
        &surface.renderContext().texturePool(), EngineVec2i { out.tileRect().width, out.tileRect().height }, area);
    if (!layout->fits())
        return nullptr; // a grid beyond the flag words is written plain
    const uint32_t shift = layout->shift();
    const EngineRect blockRect = toTileRect(shift, dest);
    const EngineRect layoutRect = EngineRect::make(layout->originX(), layout->originY(),
        layout->originX() + int32_t(layout->columns()), layout->originY() + int32_t(layout->rows()));
    // The destination covers the whole layout, so no old flag survives and the fold can write
    // straight into the cleared states.
    if (blockRect == layoutRect) {
        layout->clearStates();
        fold(blockRect, layout->states(), infos);
        return layout;
    }
    const EngineVec2i o { layout->originX(), layout->originY() };
    // A word holds 16 two-bit flags, so a rectangle 20 blocks wide takes (20 + 15) / 16 = 2 words
    // a row, and the scratch array then has room for 512 rows.
    const uint32_t scratchWpr = uint32_t(blockRect.width() + 15) / 16;
    if (uint64_t(scratchWpr) * uint32_t(blockRect.height()) > kScratchWords)
        return nullptr;
    layout->clearStates();
    // The old layout may start elsewhere, so its rectangle is moved into the new layout's frame:
    // an old origin of -2 with a new origin of -3 puts its first column at 1.
    if (EngineSurface* tile = out.tile(); holdsPackedLayout(tile)) {
        const EngineTileMap& previous = *tile->tileMap();
        const EngineRect previousRect = EngineRect::make(previous.originX() - o.x, previous.originY() - o.y,
            previous.originX() + int32_t(previous.columns()) - o.x,
            previous.originY() + int32_t(previous.rows()) - o.y);
        const EngineRect overlap = previousRect.intersected(translate(layoutRect, { -o.x, -o.y }));
        if (!overlap.isEmpty())
            layout->blitStates(overlap, previous.states(), previousRect);
    }
    uint32_t scratch[kScratchWords];
    std::memset(scratch, 0, sizeof(uint32_t) * scratchWpr * uint32_t(blockRect.height()));
    fold(blockRect, scratch, infos);
    // Copied after the old flags, so that the folded ones win inside the destination.
    const EngineRect local = translate(blockRect, { -o.x, -o.y });
    layout->blitStates(local, scratch, local);
    return layout;
}

EngineTileCursorSet& openWith(boost::optional<EngineTileCursorSet>& set, const EngineTilePassDesc& pass,
    const FoldCall* fold, EngineTileReadCursor& destination, EngineTileReadCursor& source, EngineTileReadCursor& mask,
    EngineTileReadCursor* fourth = nullptr)
{
    set.emplace(pass);
    EngineTileCursorSet& s = *set;
    EngineTileWriteCursor& out = s.output();
    if (fourth && !fourth->reader())
        fourth = nullptr;
    for (EngineTileReadCursor* c : { &destination, &source, &mask, fourth }) {
        if (!c)
            continue;
        s.append(c);
        c->seek(pass.tileRect);
        // An unpacked tile with pixels has unknown block content, so one such input, the fourth
        // included, rules out folding and packed output.
        if (c->tile() && !c->readsPacked() && !c->tile()->isEmpty())
            out.setFlag(EngineTileWriteCursor::PackedOutput, false);
    }
    std::unique_ptr<EngineTileMap> layout;
    if (out.packedOutput() && fold) {
        const std::array<EngineTileSourceInfo, 3> infos
            = { destination.sourceInfo(), source.sourceInfo(), mask.sourceInfo() };
        layout = foldLayout(out, *fold, infos);
    }
    out.openStorage(std::move(layout));
    // Without a tile there is nothing to draw, so the set stays unfinished; the caller still gets
    // it back.
    if (out.tile()) {
        s.finish();
        if (pass.options & EngineTilePassDesc::ShareSingleValues)
            shareSingleValueBlocks(s);
    }
    return s;
}

} // namespace

void setTernaryFoldByMode(EngineTernaryFoldByMode fold)
{
    g_foldByMode = fold;
}

EngineTileCursorSet& openTernaryPass(boost::optional<EngineTileCursorSet>& set, const EngineTilePassDesc& pass,
    const EngineTernaryFold& fold, EngineTileReadCursor& destination, EngineTileReadCursor& source,
    EngineTileReadCursor& mask, EngineTileReadCursor* fourth)
{
    // An empty std::function throws when called, so it is passed on as no fold at all.
    return openWith(set, pass, fold ? &fold : nullptr, destination, source, mask, fourth);
}

EngineTileCursorSet& openTernaryPassWithMode(boost::optional<EngineTileCursorSet>& set, const EngineTilePassDesc& pass,
    uint8_t mode, EngineTileReadCursor& destination, EngineTileReadCursor& source, EngineTileReadCursor& mask)
{
    // With no fold registered the pass still opens, only without a computed layout.
    if (!g_foldByMode)
        return openWith(set, pass, nullptr, destination, source, mask);
    const EngineTernaryFoldByMode byMode = g_foldByMode;
    const FoldCall fold
        = [byMode, mode](const EngineRect& r, uint32_t* flags, const std::array<EngineTileSourceInfo, 3>& inputs) {
              return byMode(mode, r, flags, inputs);
          };
    return openWith(set, pass, &fold, destination, source, mask);
}

void beginTernaryPass(EngineTernaryPass& pass, const EngineTilePassDesc& desc, const OglUtils::OglProgram& program,
    const EngineTernaryFold& fold)
{
    openTernaryPass(pass.set, desc, fold, pass.destination, pass.source, pass.mask, &pass.fourth);
    pass.binder.emplace(program);
}

void beginTernaryPass(
    EngineTernaryPass& pass, const EngineTilePassDesc& desc, const OglUtils::OglProgram& program, uint8_t mode)
{
    openTernaryPassWithMode(pass.set, desc, mode, pass.destination, pass.source, pass.mask);
    pass.binder.emplace(program);
}

// Packed inputs are looked up in their flag words. With blockRect.x0 = -1, x = 18 gives lx = 19:
// word 1 of the row, shifted right by 6. An unpacked flag other than 3 holds for any block, even
// outside the rectangle, while 3 holds only inside it.
uint32_t blockContentFlag(const EngineTileSourceInfo& in, int32_t x, int32_t y)
{
    const EngineRect& r = in.blockRect;
    const bool inside = x >= r.x0 && y >= r.y0 && x < r.x1 && y < r.y1;
    if (in.packed) {
        if (!inside)
            return 0;
        const uint32_t wpr = uint32_t(r.width() + 15) / 16;
        const uint32_t lx = uint32_t(x - r.x0);
        return (in.flagWords[uint32_t(y - r.y0) * wpr + lx / 16] >> (2 * (lx % 16))) & 3u;
    }
    if (in.contentFlag != 3)
        return uint32_t(in.contentFlag);
    return inside ? 3u : 0u;
}

void blockContentFlagsOfRow(const EngineTileSourceInfo& in, int32_t y, int32_t x0, int32_t x1, uint8_t* out)
{
    if (x1 <= x0)
        return;
    if (!in.packed && in.contentFlag != 3) {
        std::memset(out, in.contentFlag, std::size_t(x1 - x0));
        return;
    }
    // [a, b): the part of the row inside the input's blocks; zero on either side.
    const EngineRect& r = in.blockRect;
    const bool rowInside = y >= r.y0 && y < r.y1;
    // Both ends are clamped to the requested range: blocks [2, 6) with a request for [0, 4) give a
    // = 2 and b = 4, so two zeros and then two flags. A row outside gives a = b = x1, and the
    // first memset clears it all.
    const int32_t a = rowInside ? std::clamp(r.x0, x0, x1) : x1;
    const int32_t b = rowInside ? std::clamp(r.x1, a, x1) : x1;
    std::memset(out, 0, std::size_t(a - x0));
    if (in.packed) {
        const uint32_t* words = in.flagWords + uint32_t(y - r.y0) * (uint32_t(r.width() + 15) / 16);
        for (int32_t x = a; x < b; ++x) {
            const uint32_t lx = uint32_t(x - r.x0);
            out[x - x0] = uint8_t((words[lx / 16] >> (2 * (lx % 16))) & 3u);
        }
    } else {
        std::memset(out + (a - x0), 3, std::size_t(b - a));
    }
    std::memset(out + (b - x0), 0, std::size_t(x1 - b));
}

} // namespace Qvx::PaintEngine
