/*
 * Carries a brush blend from the action's settings to finished tiles. Construction resolves the
 * stencil to one of three states: none, a uniform value folded into the opacity, or an image
 * sampled by the program. For each tile, the bounds of background, stamps and mask then decide
 * whether the background's surface is shared, the tile is cleared, or a draw is made. A draw pins
 * the stencil's surfaces, classifies the output blocks from the input blocks and sets the
 * uniforms. Paths that do not draw must still mark the inputs as consumed and end the tile.
 */
#include "paintengine/src/tiles/EngineBrushTileRenderer.h"

#include "oglutils/src/OglCapabilities.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSamplingCost.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineSourceFactoryBase.h"

#include <array>

namespace Qvx::PaintEngine {

namespace {

constexpr int32_t kViewType3D = 1;
constexpr GLint kStencilAnisotropy = 4;

} // namespace

// The tests run in order and the first match decides, so later ones rely on the cases already
// excluded.
uint32_t brushBlockClass(const EngineBrushBlockRule& rule, uint32_t d, uint32_t s, uint32_t m)
{
    // A block under a sampled stencil is never uniform, wherever the stamps reach it.
    if (rule.stencilActive)
        return (s == 0 || m == 0) ? d : 3;
    // No input is all zeros or all ones here: 2, 2, 2 blends to one value, while a single varying
    // input makes the block vary.
    if (d >= 2 && s >= 2 && m >= 2)
        return (d == 3 || s == 3 || m == 3) ? 3 : 2;
    // Must come before the general cases, which would class a full stamp over a background of
    // zeros as 2 rather than 1.
    if (rule.opaqueStampIsOne && s == 1 && m == 1)
        return 1;
    // Nothing is laid down where the stamps or the mask are zero, so the background's class
    // stands.
    if (s == 0 || m == 0)
        return d;
    if (m == 3) {
        // Only a class that names its value (zero, one) tells that stamps and background are equal.
        const bool equal = rule.stampIsColour && s == d && d < 2;
        // Ones over ones stay ones under a varying mask. Two blocks of class 2 may hold different
        // values, so they count as varying.
        return equal ? d : 3;
    }
    // The mask is uniform by now, so only background and stamps matter: 0 under 1 with a mask of 2
    // gives 2.
    return (d == 3 || s == 3) ? 3 : 2;
}

constexpr EngineSourceRequest EngineActionBrushBase::TileRendererBase::kStencilRequest;

// The cast yields null when the node's owner is not a brush action; the stencil then stays
// inactive and the opacity is 1.
EngineActionBrushBase::TileRendererBase::TileRendererBase(const EngineTileRendererContext& context)
    : EngineTileRendererTernaryBase(context)
    , action(dynamic_cast<EngineActionBrushBase*>(context.node->owner()))
{
    if (action)
        setUpStencil(context);
}

EngineActionBrushBase::TileRendererBase::~TileRendererBase()
{
    stencilPositions = EngineSurfaceRef();
    stencilRenderer.reset();
}

void EngineActionBrushBase::TileRendererBase::setUpStencil(const EngineTileRendererContext& context)
{
    EngineSourceFactoryBase* stencil = action->stencilSource();
    if (!stencil || !action->stencilAfterBlending())
        return;
    EngineSourceRendererBase* renderer = stencil->getRenderer(kStencilRequest);
    if (!renderer)
        return;
    // The render is kept even if the stencil turns out inactive, because effectiveOpacity() reads
    // its colour.
    stencilRenderer = renderer->render(renderContext, EngineSourceVariation {}, {});
    const PaintData::DataActionBrushBase& doc = action->actionData();
    // Requiring a stroke also makes the access to strokes[0] below valid.
    stencilActive = doc.strokes.size() != 0 && stencilRenderer && stencilRenderer->surface() != nullptr;
    if (!stencilActive)
        return;
    // This matrix alone serves a first stroke that is not of the 3D view type, and no positions
    // map is fetched for it.
    stencilMatrix = action->projectionMatrix4();
    const PaintData::DataStroke* first = doc.strokes[0];
    if (!first || int32_t(first->viewType) != kViewType3D)
        return;
    // The first stroke's view stands for the whole action; later strokes are not consulted.
    stencilMatrix = stencilMatrix * first->projectionMatrix * first->viewMatrix;
    EngineTextureSetContext* paint = action->frameTextureSet(renderContext);
    EngineMeshCache* mesh = paint ? EngineMeshCache::acquire(*paint) : nullptr;
    // Without a mesh or a pool the reference stays empty: the stencil remains active, but the
    // program is built without the positions define.
    if (mesh && context.pool)
        stencilPositions = mesh->meshMap(
            *renderContext, *context.pool, EngineMeshCache::PositionMap, context.widthLog2, context.heightLog2);
}

// Opacity 0.8 with a uniform stencil alpha of 0.5 gives 0.4. A sampled stencil is left out because
// the program multiplies it in itself, and it would otherwise count twice.
float EngineActionBrushBase::TileRendererBase::effectiveOpacity() const
{
    const float opacity = action ? action->actionData().opacity : 1.0f;
    if (stencilRenderer && !stencilActive)
        return opacity * stencilRenderer->color[3];
    return opacity;
}

// An axis that does not repeat clamps to the border, which bind() sets to transparent, so the
// stencil does not smear beyond its edge.
std::pair<GLenum, GLenum> EngineActionBrushBase::TileRendererBase::samplingWrapModes(int32_t projSamplingWrap)
{
    switch (projSamplingWrap) {
    case 1:
        return { GL_REPEAT, GL_CLAMP_TO_BORDER };
    case 2:
        return { GL_CLAMP_TO_BORDER, GL_REPEAT };
    case 3:
        return { GL_REPEAT, GL_REPEAT };
    default:
        return { GL_CLAMP_TO_BORDER, GL_CLAMP_TO_BORDER };
    }
}

uint32_t EngineActionBrushBase::TileRendererBase::blockClass(uint32_t d, uint32_t s, uint32_t m, uint32_t) const
{
    return brushBlockClass(blockRule(), d, s, m);
}

const char* EngineActionBrushBase::TileRendererBase::stencilPiece() const
{
    return stencilActive ? "#define QVX_SL_STENCIL \n" : "\n";
}

const char* EngineActionBrushBase::TileRendererBase::stencilProjectionPiece() const
{
    return stencilPositions ? "#define QVX_SL_STENCILPROJW \n" : "\n";
}

// On leaving, the slot has to hold a surface and the inputs must have been consumed. The paths
// without a draw do this here, while drawTile() takes it over for the rest. Throughout, `d`
// gathers the area whose pixels may differ from before.
void EngineActionBrushBase::TileRendererBase::renderTileImpl(EngineTilePosition tile)
{
    EngineTileOutputWriter::Tile t = output.beginTile(tile);
    const EngineTileRect tr = output.tileRect(tile);
    const auto consumeInputs = [&] {
        input0.consumeTile(tile.column, tile.row);
        input2.consumeTile(tile.column, tile.row);
        consumeOtherInputs(tile);
    };
    const EngineRect r = output.incremental ? t.update : outputTileRect();
    // An empty update can be skipped only if the slot already has a surface or output is clipped
    // to the update; otherwise a first render still has to fill the tile.
    if (output.incremental && r.isEmpty() && (*t.slot || output.clipToUpdate)) {
        output.reportChanged(t, EngineRect::empty());
        consumeInputs();
        if (!*t.slot)
            *t.slot = newOutputSurface();
        output.endTile(t);
        return;
    }

    const EngineRect b = input0.tileBounds(tr);
    EngineRect s = input1Bounds(tile);
    // Stamps outside the selection's bounds add nothing, so they do not enlarge the area to draw.
    if (input2.surface)
        s = s.intersected(input2.tileBounds(tr));
    EngineRect u = b;
    u.unite(s);

    EngineRect d = EngineRect::empty();
    const EngineSurfaceRef* background = input0.surface ? &input0.surface->tileAt(tile.column, tile.row) : nullptr;
    // With no stamps in reach the result equals the background, so the tile can refer to the same
    // surface instead of copying it, provided both surfaces have the same mode.
    if (s.isEmpty() && background && *background && input0.surface->mode() == output.surface().mode()) {
        // The slot already shares this surface, so only the updated area can have changed.
        if (t.slot->get() == background->get()) {
            d = r;
        } else {
            // The old surface's bounds are included because its pixels disappear with the swap,
            // even where the new background is empty.
            d = u;
            if (t.surface)
                d.unite(t.surface->bounds());
            *t.slot = *background;
        }
        // Comes after the assignment above, since `background` points into input 0 and the slot
        // needs its own reference first.
        consumeInputs();
        touchSurfaceRef(*t.slot);
    } else {
        if (u.isEmpty()) {
            if (*t.slot && !t.slot->get()->isEmpty()) {
                // Another holder of the old surface keeps its pixels: the tile starts over on a fresh one.
                d = t.slot->get()->bounds();
                *t.slot = newOutputSurface();
            }
        } else {
            d = u;
            if (*t.slot) {
                // The slot may still share a background surface from an earlier pass, and drawing
                // into that would change the input's pixels. The old bounds are added so that
                // leftovers outside the new content are overwritten.
                output.makePrivate(t);
                d.unite(t.slot->get()->bounds());
            }
            if (output.clipToUpdate)
                d = d.intersected(r);
        }
        // Reached when nothing was or is there, or when clipping left no area; the slot still gets
        // a surface.
        if (d.isEmpty()) {
            if (!*t.slot)
                *t.slot = newOutputSurface();
            consumeInputs();
        } else {
            drawTile(tile, tr, d);
        }
    }
    // Reports only what lies within the update: a change across x 0 to 256 with an update of 64 to
    // 128 is reported as 64 to 128.
    output.reportChanged(t, d.intersected(r));
    output.endTile(t);
}

void EngineActionBrushBase::TileRendererBase::drawTile(
    EngineTilePosition tile, const EngineTileRect& tileRect, const EngineRect& rect)
{
    if (!program) {
        // The program cache logged why; the tile keeps what it held.
        input0.consumeTile(tile.column, tile.row);
        input2.consumeTile(tile.column, tile.row);
        consumeOtherInputs(tile);
        return;
    }
    // Declared before the pass and the draw, and so destroyed after them, which keeps the
    // stencil's surfaces pinned until both have ended.
    StencilBinding stencil(*this);
    EngineTernaryPass pass(passReaders());
    // The stencil's destination coordinates count blocks of the tile itself, not of a packed layout.
    const int32_t options = stencilActive ? EngineTilePassDesc::UnpackedOutput : 0;
    beginTernaryPass(pass, { &output.surface(), tileRect, rect, options }, *program,
        [this, &pass](const EngineRect& blockRect, uint32_t* flags, const std::array<EngineTileSourceInfo, 3>& in) {
            // Each block takes 2 bits, so a word holds 16 and a row is rounded up to whole words:
            // 20 blocks need 2.
            const uint32_t wpr = uint32_t(blockRect.width() + 15) / 16;
            const EngineTileSourceInfo fourth = pass.fourth.sourceInfo();
            for (int32_t y = blockRect.y0; y < blockRect.y1; ++y)
                for (int32_t x = blockRect.x0; x < blockRect.x1; ++x) {
                    const uint32_t f = blockClass(blockContentFlag(in[0], x, y), blockContentFlag(in[1], x, y),
                        blockContentFlag(in[2], x, y), blockContentFlag(fourth, x, y));
                    const uint32_t lx = uint32_t(x - blockRect.x0);
                    // Block 18 of a row lands in word 1 at bit 4. The class is merged with OR, so
                    // the words have to be zero on entry.
                    flags[uint32_t(y - blockRect.y0) * wpr + lx / 16] |= f << (2 * (lx % 16));
                }
            return 0;
        });
    // Being declared last, this ends first, while the pass and the stencil binding still exist and
    // after the uniforms below are set.
    EngineFinishTileDraw draw(pass);
    if (!pass.binder)
        return;
    OglUtils::setFloat(pass.binder->uniform("uopacity"), effectiveOpacity());
    setExtraUniforms(*pass.binder);
    // The cursor set supplies the block size from which the stencil coordinates are scaled.
    if (pass.set)
        stencil.bind(*pass.binder, *pass.set, tile);
}

EngineActionBrushBase::TileRendererBase::StencilBinding::StencilBinding(TileRendererBase& r)
    : renderer(r)
{
    if (!renderer.stencilActive)
        return;
    const EngineTiledSurface* image = renderer.stencilRenderer ? renderer.stencilRenderer->surface() : nullptr;
    // Only the first tile of the stencil render is sampled.
    stencilSurface = image ? image->tileAt(0, 0).get() : nullptr;
    // A pointer is kept only for a surface that was pinned, so the destructor's null tests match
    // the pins taken here.
    if (stencilSurface && !stencilSurface->isEmpty())
        stencilSurface->pin();
    else
        stencilSurface = nullptr;
    positionsSurface = renderer.stencilPositions.get();
    if (positionsSurface)
        positionsSurface->pin();
    if (!stencilSurface) {
        // The program samples the stencil whether or not the render holds an image now.
        OglUtils::OglTextureDesc desc;
        desc.width = 1;
        desc.height = 1;
        desc.internalFormat = GL_RGBA8;
        transparent_ = renderer.renderContext->acquireTexture(desc);
        const std::array<uint8_t, 4> clear { 0, 0, 0, 0 };
        transparent_.setData(clear.data(), GL_RGBA);
    }
}

EngineActionBrushBase::TileRendererBase::StencilBinding::~StencilBinding()
{
    positionsTexture.reset();
    stencilTexture.reset();
    if (positionsSurface)
        positionsSurface->unpin();
    if (stencilSurface)
        stencilSurface->unpin();
    if (transparent_.id)
        renderer.renderContext->releaseTexture(transparent_);
}

void EngineActionBrushBase::TileRendererBase::StencilBinding::bind(
    const OglUtils::OglProgram::Binder& binder, const EngineTileCursorSet& set, EngineTilePosition tile)
{
    if (!renderer.stencilActive)
        return;
    const auto [wrapS, wrapT] = samplingWrapModes(int32_t(renderer.action->actionData().projSamplingWrap));
    // Sized for the largest case, four fixed parameters and anisotropy; `n` counts those filled,
    // so a skipped one leaves no gap.
    std::array<OglUtils::OglSamplerParam, 5> params {};
    size_t n = 0;
    params[n++] = { GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR, {} };
    params[n++] = { GL_TEXTURE_WRAP_S, GLint(wrapS), {} };
    params[n++] = { GL_TEXTURE_WRAP_T, GLint(wrapT), {} };
    if (OglUtils::glCapabilities().textureFilterAnisotropic && engineAffordsAnisotropy())
        params[n++] = { GL_TEXTURE_MAX_ANISOTROPY_EXT, kStencilAnisotropy, {} };
    // This is what the clamped axes read outside the image.
    params[n++] = { GL_TEXTURE_BORDER_COLOR, 0, { 0.f, 0.f, 0.f, 0.f } };
    // These values fit the 1 by 1 texture bound when there is no stencil image.
    float width = 1.f;
    float height = 1.f;
    if (stencilSurface) {
        const OglUtils::OglTextureDesc& desc = renderer.stencilRenderer->surface()->desc();
        width = float(desc.width);
        height = float(desc.height);
        stencilTexture.emplace(
            binder, "ustencilsmp", stencilSurface->texture().name(), params.data(), params.data() + n);
    } else {
        // The one texel is all zeros, so the wrap modes and border colour chosen above are not
        // needed.
        const OglUtils::OglSamplerParam nearest[1] = { { GL_TEXTURE_MIN_FILTER, GL_NEAREST, {} } };
        stencilTexture.emplace(binder, "ustencilsmp", transparent_.id, nearest, nearest + 1);
    }
    const float size[4] = { width, height, 1.f / width, 1.f / height };
    OglUtils::setVec2(binder.uniform("ustencilsize"), size);
    OglUtils::setMat4(binder.uniform("uprojmat"), renderer.stencilMatrix.data());

    // vuvdst counts output blocks of the tile (the whole tile when the pass has no blocks).
    const EngineTileGrid& grid = renderer.output.grid();
    const float outputWidth = float(grid.tileWidth * grid.columns);
    const float outputHeight = float(grid.tileHeight * grid.rows);
    // A negative shift means the pass has no blocks, and the whole tile then counts as one cell.
    const int32_t shift = set.output().blockShift;
    const float cellWidth = shift >= 0 ? float(1 << shift) : float(grid.tileWidth);
    const float cellHeight = shift >= 0 ? float(1 << shift) : float(grid.tileHeight);
    // The first two values scale a block index to a fraction of the output, the last two place the
    // tile. With tiles 256 wide in 4 columns and blocks of 16, the scale is 16 / 1024; column 2
    // starts at 0.5, so its block 8 lies at 0.625.
    const float postr[4] = { cellWidth / outputWidth, cellHeight / outputHeight,
        float(tile.column * grid.tileWidth) / outputWidth, float(tile.row * grid.tileHeight) / outputHeight };
    OglUtils::setVec4(binder.uniform("ustencilpostr"), postr);
    // Follows the same reference that switches on the positions define, so the sampler is bound
    // when the program was built to use it.
    if (positionsSurface) {
        const OglUtils::OglSamplerParam nearest[1] = { { GL_TEXTURE_MIN_FILTER, GL_NEAREST, {} } };
        positionsTexture.emplace(binder, "uposwsmp", positionsSurface->texture().name(), nearest, nearest + 1);
    }
}

} // namespace Qvx::PaintEngine
