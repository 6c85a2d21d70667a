/*
 * Lays copied pixels down under a stroke's stamps and prepares the output tiles that receive them.
 * A single-tile output is drawn in place by the emission. With several tiles the emission goes to
 * the scratch surface first, and copyTile then combines scratch, background and any content the
 * tile keeps, so scratch must be filled before copyTile runs. Background tiles are consumed one by
 * one in the second case and all at once in the first.
 */
#include "paintengine/src/tiles/EngineActionCopyStamps.h"

#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/tiles/EngineActionCopyBlendProgram.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineCopyPremulRenderer.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

namespace Qvx::PaintEngine {

namespace {

std::string joined(const std::vector<std::string>& pieces)
{
    std::string s;
    for (const std::string& p : pieces)
        s += p;
    return s;
}

// Existing but empty tiles do not count as content, and neither does a null surface.
bool holdsContent(const EngineTiledSurface* surface)
{
    if (!surface)
        return false;
    for (const EngineSurfaceRef& tile : surface->tiles())
        if (tile && !tile->isEmpty())
            return true;
    return false;
}

} // namespace

// hasCullRoi is read from the output here, before any stamp is drawn, and stays fixed. It selects
// the program variant, so copyTile has to use the same value when it sets uniforms.
EngineActionCopyBase::DagNodeStamps::TileRenderer::TileRenderer(const EngineTileRendererContext& context,
    DagNodeStamps& node, uint64_t startPosition, const DirtyBoundsSources& bounds)
    : EngineDagNodeStamps::TileRenderer(context, node, startPosition, bounds)
    , dagNode(context.node)
    , hasCullRoi(holdsContent(&output.surface()))
    , background(*context.node, 0)
{
    // Only an output of several tiles goes through copyTile, so a single tile leaves initProgram
    // null.
    if (isMultiTile()) {
        const bool twoComponents = format.count == 2;
        initProgram = renderContext->programs().program(joined(initVertexPieces(background.surface != nullptr)),
            joined(initFragmentPieces(background.surface != nullptr, twoComponents, hasCullRoi)));
    }
}

EngineActionCopyBase::DagNodeStamps::TileRenderer::~TileRenderer() = default;

std::vector<std::string> EngineActionCopyBase::DagNodeStamps::TileRenderer::initVertexPieces(bool bg)
{
    // The work surface is always the second input and there is no mask. Destination coordinates
    // are always requested, as the rectangle tests depend on them.
    return tileVertexPieces(bg, true, false, true);
}

std::vector<std::string> EngineActionCopyBase::DagNodeStamps::TileRenderer::initFragmentPieces(
    bool bg, bool twoComponents, bool cullRoi)
{
    using ProgramText::featureDefine;
    return { ProgramText::kVersionHeader, featureDefine("SRC0", bg), featureDefine("SRC1", true),
        featureDefine("RG", twoComponents), featureDefine("HASCULLROI", cullRoi),
        BlockGridText::fetchFragmentBody() + EngineCopyPremulRenderer::fragmentMain() };
}

void EngineActionCopyBase::DagNodeStamps::TileRenderer::evaluateStamps()
{
    // If the action cannot emit or the background is empty, the position stays at its start value
    // and is still recorded below, so the node's position is set on every path.
    uint64_t position = startPosition;
    if (node->action()->canEmitStamps() && holdsContent(background.surface))
        position = emitStamps(position);
    // A single output tile was drawn in place: the background is read no more.
    if (!isMultiTile())
        background.consumeAllTiles();
    node->setStampPosition(position);
}

void EngineActionCopyBase::DagNodeStamps::TileRenderer::copyTile(
    EngineTileOutputWriter::Tile& t, const EngineRect& rect)
{
    const EngineTileRect tileRect = output.tileRect(t.position);
    // Taken before the tile is made private or drawn to, because both the kept rectangle and
    // commitTile need the state on entry. The slot is tested first, so a missing tile is never
    // dereferenced.
    const bool wasEmpty = !*t.slot || t.slot->get()->isEmpty();
    if (!wasEmpty)
        output.makePrivate(t);
    // Stays empty for a tile without content, even when others have some; the cull map then
    // matches no pixel and nothing is treated as kept.
    EngineRect kept = EngineRect::empty();
    if (hasCullRoi && !wasEmpty) {
        kept = t.slot->get()->bounds();
        // Moves the tile-local bounds into output pixels, the space destinationToRect expects: in
        // row 1 of 128-pixel tiles, a local y of 10 becomes 138.
        kept = EngineRect::make(kept.x0 + tileRect.x * tileRect.width, kept.y0 + tileRect.y * tileRect.height,
            kept.x1 + tileRect.x * tileRect.width, kept.y1 + tileRect.y * tileRect.height);
    }
    {
        // The inner scope closes the pass, its cursors and the scratch reader before commitTile
        // handles the tile.
        EngineSurfaceReader work(&scratch);
        EngineTileReadCursor backgroundCursor(&background, 0);
        EngineTileReadCursor workCursor(&work, 0);
        EngineTileCursorSet set(EngineTilePassDesc { &output.surface(), tileRect, rect,
                                    EngineTilePassDesc::UnpackedOutput | EngineTilePassDesc::Preserve },
            { &backgroundCursor, &workCursor });
        const EngineSurface* drawn = scratch.firstSurface();
        // If the program, the output tile or the scratch surface is unavailable, the draw is
        // skipped, but the tile is committed all the same.
        if (initProgram && initProgram->isLinked() && set.output().tile() && drawn) {
            const OglUtils::OglProgram::Binder binder(*initProgram);
            const std::array<float, 4> d = destinationUvTransform(set.output());
            const float w = float(output.surface().desc().width);
            const float h = float(output.surface().desc().height);
            // The scratch bounds are used without a tile offset, so they are taken as output
            // pixels already, unlike the kept rectangle above.
            const std::array<float, 4> toWork = destinationToRect(drawn->bounds(), d, w, h);
            OglUtils::setVec4(binder.uniform("udst2srcnrm"), toWork.data());
            // The uniform exists only in the variant built with HASCULLROI.
            if (hasCullRoi) {
                const std::array<float, 4> toKept = destinationToRect(kept, d, w, h);
                OglUtils::setVec4(binder.uniform("udst2cullnrm"), toKept.data());
            }
            set.bindAndDraw(binder);
        }
        glUseProgram(0);
    }
    commitTile(t, rect, wasEmpty);
}

void EngineActionCopyBase::DagNodeStamps::TileRenderer::skipTile(EngineTilePosition tile)
{
    // copyTile opens a cursor on the background, whereas a tile without coverage is never read, so
    // it is consumed directly.
    background.consumeTile(tile.column, tile.row);
}

} // namespace Qvx::PaintEngine
