/*
 * Draws the copy blend node's output tile by tile. The constructor decides from the inputs,
 * stencil and opacity whether the background can be ignored, and fetches a program for exactly
 * that case. drawTile must follow the same decision: it governs how the background cursor is
 * opened, which block rule runs and which uniforms are set. Each tile is one three-input pass that
 * computes block classes on the CPU and pixels on the GPU.
 */
#include "paintengine/src/tiles/EngineActionCopyBlendRenderer.h"

#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/tiles/EngineActionCopyBlendProgram.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineTernaryPass.h"

#include <boost/optional.hpp>

namespace Qvx::PaintEngine {

namespace {

constexpr uint32_t kNormalChannel = 0x400000;

std::string joined(const std::vector<std::string>& pieces)
{
    std::string s;
    for (const std::string& p : pieces)
        s += p;
    return s;
}

// Bounds are tile-local, so a whole tile spans from 0, 0 to the grid's tile size. One missing or
// partly filled tile is enough to return false.
bool everyTileWhole(const EngineTiledSurface* surface)
{
    if (!surface)
        return false;
    const EngineTileGrid& g = surface->grid();
    for (const EngineSurfaceRef& tile : surface->tiles())
        if (!tile || tile->bounds() != EngineRect::make(0, 0, g.tileWidth, g.tileHeight))
            return false;
    return true;
}

} // namespace

void EngineActionCopyBase::DagNodeBlend::createTileRenderer(EngineNodeRenderContext& context)
{
    auto renderer
        = std::make_unique<EngineTileRendererImpl<TileRendererBase>>(tileRendererContext(context, *this), *this);
    // Without a queue the renderer is destroyed on return, after its constructor has run.
    if (context.queue)
        context.queue->addOwned(std::move(renderer));
}

EngineActionCopyBase::DagNodeBlend::TileRendererBase::TileRendererBase(
    const EngineTileRendererContext& context, const DagNodeBlend& node)
    : EngineActionBrushBase::TileRendererBase(context)
{
    sourceComplete = everyTileWhole(input1.surface);
    // A complete copy is required because the source-only shader has no rectangle test and would
    // write texels outside the copied area. The opacity must equal 1 exactly, since that shader
    // has no weight either.
    sourceOnly = sourceComplete && !input2.surface && !stencilActive && effectiveOpacity() == 1.0f;
    EngineCopyBlendProgramKey key;
    key.stencil = stencilActive;
    key.stencilPositions = bool(stencilPositions);
    key.background = input0.surface != nullptr;
    key.copy = input1.surface != nullptr;
    key.mask = input2.surface != nullptr;
    key.sourceOnly = sourceOnly;
    // The component count comes from the output's format, not from the inputs; it selects the R,
    // RG or four-component variant.
    key.components = OglUtils::internalFormatInfo(output.surface().desc().internalFormat).count;
    key.normal = node.channel() == kNormalChannel;
    program
        = renderContext->programs().program(joined(copyBlendVertexPieces(key)), joined(copyBlendFragmentPieces(key)));
}

void EngineActionCopyBase::DagNodeBlend::TileRendererBase::drawTile(
    EngineTilePosition tile, const EngineTileRect& tileRect, const EngineRect& rect)
{
    // Nothing can be drawn without a program, yet the tile is still consumed on all three inputs,
    // so their accounting goes on as for a drawn tile.
    if (!program) {
        input0.consumeTile(tile.column, tile.row);
        input1.consumeTile(tile.column, tile.row);
        input2.consumeTile(tile.column, tile.row);
        return;
    }
    StencilBinding stencil(*this);
    EngineTileReadCursor background(&input0, sourceOnly ? uint32_t(EngineTileReadCursor::Skip) : 0u);
    EngineTileReadCursor copy(&input1, 0);
    // A mask tile that does not exist counts as one, the neutral factor in the weight.
    EngineTileReadCursor mask(&input2, EngineTileReadCursor::MissingIsOne);
    boost::optional<EngineTileCursorSet> set;
    const bool only = sourceOnly;
    // The block rule below takes no account of the stencil, so a pass with one asks for unpacked
    // output.
    const int32_t options = stencilActive ? EngineTilePassDesc::UnpackedOutput : 0;
    openTernaryPass(
        set, { &output.surface(), tileRect, rect, options },
        [only](const EngineRect& blockRect, uint32_t* flags, const std::array<EngineTileSourceInfo, 3>& in) {
            // Each block takes two bits, 16 to a 32-bit word, with rows rounded up to whole words:
            // a width of 20 blocks needs 2 words.
            const uint32_t wpr = uint32_t(blockRect.width() + 15) / 16;
            for (int32_t y = blockRect.y0; y < blockRect.y1; ++y)
                for (int32_t x = blockRect.x0; x < blockRect.x1; ++x) {
                    const uint32_t f = copyBlendCellState(only, blockContentFlag(in[0], x, y),
                        blockContentFlag(in[1], x, y), blockContentFlag(in[2], x, y));
                    const uint32_t lx = uint32_t(x - blockRect.x0);
                    // Block 18 of a row lands in word 1 at bit 4. The OR only adds bits, so the
                    // words have to start at zero.
                    flags[uint32_t(y - blockRect.y0) * wpr + lx / 16] |= f << (2 * (lx % 16));
                }
            return 0;
        },
        background, copy, mask);
    {
        const OglUtils::OglProgram::Binder binder(*program);
        // The source-only variant declares neither of these uniforms.
        if (!sourceOnly) {
            OglUtils::setFloat(binder.uniform("uopacity"), effectiveOpacity());
            // The copy tile's content in output pixels; outside it the background stays.
            EngineRect c = EngineRect::empty();
            // Without copied content c stays empty, and destinationToRect then yields the map that
            // keeps the background everywhere.
            if (copy.tile() && !copy.tile()->isEmpty()) {
                const EngineRect b = copy.tile()->bounds();
                const int32_t ox = tileRect.x * tileRect.width;
                const int32_t oy = tileRect.y * tileRect.height;
                // Tile-local bounds are shifted into output pixels: in column 2 of 128-pixel
                // tiles, a local x of 16 becomes 272.
                c = EngineRect::make(b.x0 + ox, b.y0 + oy, b.x1 + ox, b.y1 + oy);
            }
            const std::array<float, 4> toCopy = destinationToRect(c, destinationUvTransform(set->output()),
                float(output.surface().desc().width), float(output.surface().desc().height));
            OglUtils::setVec4(binder.uniform("udst2srcnrm"), toCopy.data());
        }
        stencil.bind(binder, *set, tile);
        set->bindAndDraw(binder);
    }
    glUseProgram(0);
    // Closes the pass explicitly once the program is unbound, while the cursors and the stencil
    // binding are still alive.
    set.reset();
}

} // namespace Qvx::PaintEngine
