/*
 * Prepares one output tile's storage for a drawing pass, then draws the pass's cells into it.
 * Construction takes the tile's slot, decides whether the old surface survives and pins the one in
 * use. openStorage then settles the covered area, copies surviving pixels into a new texture if
 * the current one cannot be reused, and hands that texture to the tile. Only after that do
 * targetTexture, setViewport and draw describe the storage the pass writes. These steps share
 * tile_, destRect_ and flags_, and a null tile_ turns the later calls into no-ops.
 */
#include "paintengine/src/tiles/EngineTileWriteCursor.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "paintengine/src/core/EnginePackedLayout.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"

namespace Qvx::PaintEngine {

using namespace OglUtils;

namespace {

// Clearing the two low bits rounds toward negative infinity, so 5 gives 4 and -1 gives -4; a
// division by 4 would send -1 to 0 and shrink the rectangle.
int32_t floorTo4(int32_t v)
{
    return v & ~3;
}

// Values already on a multiple of 4 stay put: 8 gives 8, 9 gives 12, and -5 gives -4.
int32_t ceilTo4(int32_t v)
{
    return (v + 3) & ~3;
}

EngineRect toBlocks(uint32_t shift, const EngineRect& r)
{
    return r.isEmpty() ? EngineRect::empty() : toTileRect(shift, r);
}

// With shift 3, blocks (1, 0)-(3, 2) become pixels (8, 0)-(24, 16). Empty input returns the
// canonical empty rectangle, so its coordinates are never shifted.
EngineRect blocksToPixels(uint32_t shift, const EngineRect& r)
{
    return r.isEmpty() ? EngineRect::empty()
                       : EngineRect::make(r.x0 << shift, r.y0 << shift, r.x1 << shift, r.y1 << shift);
}

int32_t cellCount(const EngineRect& r)
{
    return r.isEmpty() ? 0 : r.width() * r.height();
}

// Each cell takes six vertices, two triangles, so a 3 x 2 cell rectangle draws 36 vertices. An
// empty rectangle counts as 0 and draws nothing.
void drawCells(EngineRenderContext& rc, OglStates& states, const EngineRect& cells)
{
    rc.glState()->setStates(states);
    glBindVertexArray(rc.glState()->vertexArray());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(6 * cellCount(cells)));
}

} // namespace

// The result is a strip only when `inner` spans `r` fully in one direction. For r (0, 0)-(16, 8)
// and inner (4, 0)-(16, 8) it is the left strip (0, 0)-(4, 8). If area is left over on both sides
// of `inner`, or in both directions, the box also takes in pixels of `inner`, so callers must
// expect an overlap with the old content.
EngineRect grownAreaBounds(const EngineRect& r, const EngineRect& inner)
{
    if (inner.isEmpty())
        return r;
    const bool coverX = inner.x0 <= r.x0 && inner.x1 >= r.x1;
    const bool coverY = inner.y0 <= r.y0 && inner.y1 >= r.y1;
    if (coverX && coverY)
        return EngineRect::empty();
    if (coverY) // columns left and right of the inner box, full height
        return EngineRect::make(inner.x0 > r.x0 ? r.x0 : inner.x1, r.y0, inner.x1 < r.x1 ? r.x1 : inner.x0, r.y1);
    if (coverX)
        return EngineRect::make(r.x0, inner.y0 > r.y0 ? r.y0 : inner.y1, r.x1, inner.y1 < r.y1 ? r.y1 : inner.y0);
    return r;
}

EngineTileWriteCursor::EngineTileWriteCursor(const EngineTilePassDesc& d)
    : output_(d.output)
    , tileRect_(d.tileRect)
    , destRect_(d.destRect)
{
    // A grid output has one surface per tile, addressed by column and row. In the other modes the
    // whole output lives in slot (0, 0), and frameOffset converts between its frame and the
    // tile's.
    const bool grid = output_->mode() == kTileGridMode;
    slot_ = grid ? &output_->tileAt(d.tileRect.x, d.tileRect.y) : &output_->tileAt(0, 0);
    uint8_t f = 0;
    if (d.options & EngineTilePassDesc::Preserve)
        f |= PreserveFlag;
    if (d.options & EngineTilePassDesc::DrawGrownArea)
        f |= DrawGrownAreaFlag;
    if (!(d.options & EngineTilePassDesc::UnpackedOutput))
        f |= PackedOutput;
    if (d.options & EngineTilePassDesc::Sparse)
        f |= SparseFlag;
    if (output_->desc().flags & OglTextureDesc::Mipmaps)
        f |= Mipmapped;
    if (d.tileRect.width != output_->grid().tileWidth || d.tileRect.height != output_->grid().tileHeight)
        f |= ForeignTileSize;
    flags_ = f;
    // Growable storage stays aligned to 4 pixels.
    if (output_->mode() != 0 && !destRect_.isEmpty())
        destRect_ = EngineRect::make(
            floorTo4(destRect_.x0), floorTo4(destRect_.y0), ceilTo4(destRect_.x1), ceilTo4(destRect_.y1));

    EngineSurfacePool* pool = output_->pool();
    pool->pumpReadback();
    if (EngineSurface* s = slot_->get()) {
        if (!s->isEmpty()) {
            // Surface bounds are moved into the tile's frame before they are compared with
            // destRect_, which is already aligned at this point. The old surface is kept if the
            // caller asked for that, if the tile size differs from the grid's, or if it has pixels
            // beyond the destination that the pass will not redraw.
            const EngineRect b = translate(s->bounds(), { -frameOffset().x, -frameOffset().y });
            const bool outside
                = b.x0 < destRect_.x0 || b.y0 < destRect_.y0 || b.x1 > destRect_.x1 || b.y1 > destRect_.y1;
            if (has(PreserveFlag) || has(ForeignTileSize) || outside) {
                // A surface with other holders must not be drawn into. The flag only records this;
                // the replacement is made in copyOnWriteSwap, once the old pixels have been
                // copied.
                if (s->refCount() > 1)
                    flags_ |= CopyOnWrite;
            } else {
                slot_->reset(); // the pass redraws everything it held
            }
        } else if (s->refCount() > 1) {
            // An empty shared surface has no pixels to copy, so the slot simply lets go of it and
            // gets its own below.
            slot_->reset();
        }
    }
    if (!*slot_)
        *slot_ = pool->createSurface();
    tile_ = slot_->get();
    // This pin is given back exactly once: by the destructor, by openStorage when nothing is left
    // to draw, or by copyOnWriteSwap, which pins the replacement in its stead.
    tile_->pinInPlace();
    // Packed output needs a grid output whose tile is empty or already holds a packed layout;
    // otherwise the request is dropped here, and a layout passed to openStorage is destroyed.
    if (!(grid && (tile_->isEmpty() || holdsPackedLayout(tile_))))
        setFlag(PackedOutput, false);
}

// The texture binding is released before the tile is unpinned. tile_ is null if openStorage
// already gave the pin back.
EngineTileWriteCursor::~EngineTileWriteCursor()
{
    layoutBinding.reset();
    if (tile_)
        tile_->unpin();
}

// Adding this offset to a rectangle in the tile's frame gives the surface's frame, and subtracting
// it goes back. It is zero for a grid output, where both frames coincide.
EngineVec2i EngineTileWriteCursor::frameOffset() const
{
    return output_->mode() == kTileGridMode ? EngineVec2i {} : tileRect_.pixelOrigin();
}

EngineRect EngineTileWriteCursor::tileBoundsLocal() const
{
    return tile_ ? translateIfNonEmpty(tile_->bounds(), { -frameOffset().x, -frameOffset().y }) : EngineRect::empty();
}

// Both the flag and the tile's state are checked. Until openStorage has run, a tile that was
// packed earlier still returns its earlier layout here.
EngineTileMap* EngineTileWriteCursor::outputLayout() const
{
    return packedOutput() && tile_ && tile_->isPacked() ? tile_->tileMap() : nullptr;
}

EngineVec2i EngineTileWriteCursor::packedOrigin() const
{
    const EngineTileMap* map = outputLayout();
    return map ? EngineVec2i { map->originX(), map->originY() } : EngineVec2i {};
}

// Call this only after the old content has been copied, because copyPlain, copyPacked and relayout
// read it through tile_. The raw pointer stays valid after the slot is reassigned, since the flag
// is set only when another holder exists. The new surface is pinned before the shared one is
// unpinned.
void EngineTileWriteCursor::copyOnWriteSwap()
{
    if (!has(CopyOnWrite))
        return;
    EngineSurface* shared = tile_;
    *slot_ = output_->pool()->createSurface(); // the other holders keep the shared surface
    tile_ = slot_->get();
    tile_->pinInPlace();
    shared->unpin();
    setFlag(CopyOnWrite, false);
}

// Works in the tile's frame throughout: `old` is the area the tile holds now and `r` the area the
// storage must cover. Three outcomes follow: nothing to draw, a packed atlas, or a plain texture
// that is either reused or replaced.
void EngineTileWriteCursor::openStorage(std::unique_ptr<EngineTileMap> layout)
{
    if (!tile_)
        return;
    const EngineRect old = tileBoundsLocal();
    const EngineVec2i fo = frameOffset();
    const bool drawGrown = has(DrawGrownAreaFlag);
    EngineRect r;
    if (output_->mode() == 0) {
        r = translate(
            EngineRect::make(0, 0, int32_t(output_->desc().width), int32_t(output_->desc().height)), { -fo.x, -fo.y });
    } else if (has(ForeignTileSize)) {
        // With a foreign tile size the storage keeps its present area and does not grow to the
        // destination.
        r = old;
    } else {
        // Storage grows to the box around old and new. With old (0, 0)-(8, 8) and destination (8,
        // 0)-(16, 8), `r` is (0, 0)-(16, 8). When the pass draws grown area, destRect_ also takes
        // in the box of everything new, since the copy leaves those pixels unwritten.
        r = destRect_;
        r.unite(old);
        if (drawGrown && r != old)
            destRect_.unite(grownAreaBounds(r, old));
    }

    if (layout && packedOutput() && !r.isEmpty()) {
        const EngineBlockBounds content
            = layout->computePacking(uint32_t(r.width()) * uint32_t(r.height()), output_->desc().internalFormat);
        if (!layout->hasLayout()) {
            layout.reset();
        } else if (!drawGrown) {
            // Packed storage can be smaller than the destination: only blocks with content, plus
            // the old area, need drawing. The content bounds count from the layout's origin, so
            // the origin is added before they become pixels. The trimmed destination is then put
            // back on block boundaries, because packed output is drawn in whole blocks.
            EngineRect used = content.isEmpty()
                ? EngineRect::empty()
                : blocksToPixels(layout->shift(),
                    EngineRect::make(int32_t(content.x0) + layout->originX(), int32_t(content.y0) + layout->originY(),
                        int32_t(content.x1) + layout->originX(), int32_t(content.y1) + layout->originY()));
            used.unite(old);
            destRect_ = used.intersected(destRect_);
            if (!destRect_.isEmpty())
                destRect_ = blocksToPixels(layout->shift(), toBlocks(layout->shift(), destRect_));
            r = destRect_;
            r.unite(old);
        }
    } else {
        layout.reset();
    }
    // Whether no layout came, it was refused or packing did not pay, the flag must agree with the
    // plain path taken below.
    if (!layout)
        setFlag(PackedOutput, false);

    tile_->ensureResident(has(ForeignTileSize) ? 1 : 0);
    // Nothing is left to write, so the pin is released early. The null tile_ keeps the destructor
    // from unpinning twice and makes the drawing calls return at once.
    if (destRect_.isEmpty()) {
        tile_->unpin();
        tile_ = nullptr;
        return;
    }

    EngineRenderContext& rc = output_->renderContext();
    const EngineVec2i extent = output_->mode() == kTileGridMode
        ? EngineVec2i { tileRect_.width, tileRect_.height }
        : EngineVec2i { int32_t(output_->desc().width), int32_t(output_->desc().height) };
    const bool invalidate = glCapabilities().invalidateTexImage;
    if (layout) {
        layout->uploadIndexTexture();
        OglTextureDesc desc;
        desc.width = layout->layout().packedWidth() * layout->blockSize();
        desc.height = layout->layout().packedHeight() * layout->blockSize();
        desc.internalFormat = output_->desc().internalFormat;
        desc.flags = invalidate ? uint32_t(OglTextureDesc::Immutable) : 0u;
        // The new atlas is filled while the tile still owns its old storage, which relayout reads.
        // Only then may the surface be swapped and the layout moved into the tile; blockShift is
        // read before that move leaves `layout` null.
        const OglTexture packed = rc.acquireTexture(desc);
        if (!old.isEmpty())
            relayout(packed, *layout, old);
        copyOnWriteSwap();
        blockShift = int32_t(layout->shift());
        layout->atlasTexture().assign(packed);
        tile_->adoptPacked(std::move(layout), translate(r, fo), extent, true);
        return;
    }

    const GLenum format = output_->desc().internalFormat;
    // The texture is drawn in place only if it is unshared, resident, covers exactly `r` and
    // matches in format and mipmaps. SparseFlag is not compared, so it affects newly acquired
    // textures only.
    if (!has(CopyOnWrite) && tile_->isResident() && old == r && tile_->texture().desc().internalFormat == format
        && tile_->texture().desc().hasMipmaps() == has(Mipmapped)) {
        tile_->discardPacked();
        return;
    }
    OglTextureDesc desc;
    desc.width = uint32_t(r.width());
    desc.height = uint32_t(r.height());
    desc.internalFormat = format;
    desc.flags = (has(Mipmapped) ? uint32_t(OglTextureDesc::Mipmaps) : 0u)
        | (invalidate ? uint32_t(OglTextureDesc::Immutable) : 0u)
        | (has(SparseFlag) ? uint32_t(OglTextureDesc::Sparse | OglTextureDesc::Immutable) : 0u);
    const OglTexture fresh = rc.acquireTexture(desc);
    if (tile_->isResident() && tile_->hasTexture())
        copyPlain(fresh, r, old);
    else if (tile_->isPacked())
        copyPacked(fresh, r, old);
    copyOnWriteSwap();
    // The origin goes back to the surface's frame by adding the frame offset. Storage that is
    // fixed in size, or whose grown area the pass draws, is also marked as refusing to be packed.
    const bool fixed = drawGrown || output_->mode() == 0;
    tile_->reset(fresh, { r.x0 + fo.x, r.y0 + fo.y }, extent, !fixed);
    if (fixed)
        tile_->setPackRefused(true);
}

void EngineTileWriteCursor::copyPlain(const OglTexture& target, const EngineRect& r, const EngineRect& old)
{
    EngineRenderContext& rc = output_->renderContext();
    OglProgram::Binder binder(*transformedCopyProgram(rc.programs()));
    OglProgram::TextureBinding src(
        binder, "usrcsmp", tile_->texture().name(), nearestBorderSampler(), nearestBorderSampler() + 5);
    OglStates states;
    rc.bindRenderTarget(target, states);
    std::array<float, 4> uvtr { 1.f, 1.f, 0.f, 0.f };
    if (has(DrawGrownAreaFlag)) {
        // The old pixels land where they were; the new area is left to the pass.
        states.viewport = { old.x0 - r.x0, old.y0 - r.y0, old.width(), old.height() };
    } else {
        // The new area reads the transparent border: it starts transparent.
        const float ow = float(old.width());
        const float oh = float(old.height());
        // Scale and offset from target to old texture coordinates. For r (0, 0)-(16, 8) and old
        // (8, 0)-(16, 8), x gets scale 2 and offset -1: the target's left half falls below 0 and
        // reads the border, and its right half maps to 0..1.
        uvtr = { float(r.width()) / ow, float(r.height()) / oh, float(r.x0 - old.x0) / ow, float(r.y0 - old.y0) / oh };
    }
    setVec4(binder.uniform("uuvtr0"), uvtr.data());
    rc.glState()->setStates(states);
    rc.drawTriangle();
}

// Unpacks the old blocks into a plain texture. The clear must come first, because the grown area's
// box can overlap the old pixels, which the unpacking then writes again. It uses its own copy of
// the states, so the scissor does not cut off the unpacking.
void EngineTileWriteCursor::copyPacked(const OglTexture& target, const EngineRect& r, const EngineRect& old)
{
    EngineRenderContext& rc = output_->renderContext();
    OglStates states;
    rc.bindRenderTarget(target, states);
    if (!has(DrawGrownAreaFlag)) {
        const EngineRect area = grownAreaBounds(r, old);
        if (!area.isEmpty()) {
            OglStates clearing = states;
            clearing.set(OglStates::ScissorTest, true);
            clearing.scissor = { area.x0 - r.x0, area.y0 - r.y0, area.width(), area.height() };
            rc.glState()->setStates(clearing);
            rc.glState()->clear({ 0.f, 0.f, 0.f, 0.f }, 1.f, GL_COLOR_BUFFER_BIT);
        }
    }
    const EngineTileMap& map = *tile_->tileMap();
    states.viewport = { old.x0 - r.x0, old.y0 - r.y0, old.width(), old.height() };
    const EngineVec2i g = map.pixelOrigin();
    unpackSurfaceBlocks(rc, states, map.atlasTexture().name(), map.indexTexture().name(), map,
        translate(tile_->bounds(), { -g.x, -g.y }));
}

// Moves old content into the new packed atlas, from either a packed or a plain source. Cells are
// counted from the new layout's origin, so the old area and a previous layout's grid are both
// shifted by it.
void EngineTileWriteCursor::relayout(const OglTexture& target, const EngineTileMap& layout, const EngineRect& old)
{
    EngineRenderContext& rc = output_->renderContext();
    const uint32_t shift = layout.shift();
    const float s = float(layout.blockSize());
    const EngineVec2i o { layout.originX(), layout.originY() };
    const EngineRect e = translate(toBlocks(shift, old), { -o.x, -o.y });
    OglProgram::Binder binder(*relayoutProgram(rc.programs()));
    bindPackedDestination(
        binder, *this, layout, target.desc, e, { float(e.x0), float(e.y0), float(e.x1), float(e.y1) });
    boost::optional<OglProgram::TextureBinding> sampler;
    boost::optional<OglProgram::TextureBinding> layoutTexture;
    std::array<float, 4> blockSizes { 0.f, 0.f, 0.f, 0.f };
    if (tile_->isPacked()) {
        EngineTileMap& previous = *tile_->tileMap();
        const EngineRect roi = EngineRect::make(previous.originX() - o.x, previous.originY() - o.y,
            previous.originX() + int32_t(previous.columns()) - o.x,
            previous.originY() + int32_t(previous.rows()) - o.y);
        bindPackedSourceLayout(binder, 0, previous, sampler, layoutTexture, roi);
        sampler.reset();
        // The relayout's fragment program samples "usrcsmp".
        sampler.emplace(
            binder, "usrcsmp", previous.atlasTexture().name(), nearestBorderSampler(), nearestBorderSampler() + 5);
        // The block size is passed only for a packed source; for a plain one the uniform stays all
        // zero.
        blockSizes[0] = s;
    } else {
        sampler.emplace(binder, "usrcsmp", tile_->texture().name(), nearestBorderSampler(), nearestBorderSampler() + 5);
        const EngineRect b = tileBoundsLocal();
        const float w = float(b.width());
        const float h = float(b.height());
        // Maps a cell to the old texture's coordinates. With block size 8, origin 1, bounds
        // starting at 8 and width 64, the scale is 0.125 and the offset 0: cell 3 is block 4,
        // pixel 32, which lies 24 pixels into the texture, or 0.375.
        const float postr[4] = { s / w, s / h, (s * float(o.x) - float(b.x0)) / w, (s * float(o.y) - float(b.y0)) / h };
        setVec4(binder.uniform("usrc0postr"), postr);
    }
    setVec4(binder.uniform("ulaydesc1"), blockSizes.data());
    OglStates states;
    rc.bindRenderTarget(target, states);
    drawCells(rc, states, e);
    // bindPackedDestination was given this cursor, so the binding and cell rectangle are cleared
    // to let the pass set up its own.
    layoutBinding.reset();
    cellRect = EngineRect::empty();
}

OglTexture EngineTileWriteCursor::targetTexture() const
{
    if (!tile_)
        return {};
    if (const EngineTileMap* map = outputLayout())
        return map->atlasTexture().texture();
    return tile_->texture().texture();
}

// The plain viewport is the destination relative to the storage's corner: bounds from (0, 0) and
// destination (8, 0)-(16, 8) give offset (8, 0), size 8 x 8. Packed output leaves the states'
// viewport untouched.
void EngineTileWriteCursor::setViewport(OglStates& states) const
{
    if (!tile_ || outputLayout())
        return;
    const EngineRect b = tileBoundsLocal();
    states.viewport = { destRect_.x0 - b.x0, destRect_.y0 - b.y0, destRect_.width(), destRect_.height() };
}

// The target must already be attached, as drawToTarget does, because the clear at the end writes
// to it too. The caller fills cellRect, or drawRuns to send only some cells.
void EngineTileWriteCursor::draw(OglStates& states)
{
    if (!tile_)
        return;
    EngineRenderContext& rc = output_->renderContext();
    if (drawRuns.empty()) {
        drawCells(rc, states, cellRect);
    } else {
        rc.glState()->setStates(states);
        glBindVertexArray(rc.glState()->vertexArray());
        glMultiDrawArrays(
            GL_TRIANGLES, drawRuns.firsts.data(), drawRuns.counts.data(), GLsizei(drawRuns.firsts.size()));
    }
    const EngineTileMap* map = outputLayout();
    if (!map || has(ZeroBlockDrawn))
        return;
    // Every zero block shares texel (0, 0); the pass did not write it, so it may hold anything.
    const bool coversSurface = int32_t(map->columns() * map->blockSize()) == tileRect_.width
        && int32_t(map->rows() * map->blockSize()) == tileRect_.height;
    const bool hasZero = firstZeroAndOneBlocks(map->states(), map->wordsPerRow(),
                             EngineRect::make(0, 0, int32_t(map->columns()), int32_t(map->rows())))
                             .first
        >= 0;
    // The clear can be skipped only if the layout's grid spans the whole tile and has no zero
    // block. Seven columns of 32 pixels span 224 of a 256 pixel tile, so the clear is then needed
    // even without a zero block.
    if (coversSurface && !hasZero)
        return;
    OglStates clearing = states;
    clearing.viewport = { 0, 0, 4, 4 };
    clearing.set(OglStates::ScissorTest, true);
    // The scissor confines the clear to the one shared texel, since glClear ignores the viewport;
    // without it the pass's result would be wiped.
    clearing.scissor = { 0, 0, 1, 1 };
    rc.glState()->setStates(clearing);
    rc.glState()->clear({ 0.f, 0.f, 0.f, 0.f }, 1.f, GL_COLOR_BUFFER_BIT);
}

void EngineTileWriteCursor::drawToTarget(OglStates& states)
{
    if (!tile_)
        return;
    EngineRenderContext& rc = output_->renderContext();
    rc.bindRenderTarget(targetTexture(), states);
    setViewport(states);
    draw(states);
}

} // namespace Qvx::PaintEngine
