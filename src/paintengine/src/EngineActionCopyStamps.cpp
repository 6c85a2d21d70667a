/*
 * Renders the stamps of a copying action over a background, tile by tile. The constructor notes
 * whether the output already holds content and, for outputs of several tiles, builds a program
 * that fills a tile from the work surface, the kept content or the background. evaluateStamps
 * emits the stamps and records the position reached, copyTile runs the fill program for one tile,
 * and skipTile only gives up the background tile. All of them share the one background reader.
 */
#include "paintengine/src/EngineActionCopyStamps.h"

#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/EngineActionCopyBlendProgram.h"
#include "paintengine/src/EngineBlockGridProgram.h"
#include "paintengine/src/EngineProgramText.h"
#include "paintengine/src/EngineRenderContext.h"
#include "paintengine/src/EngineSurface.h"
#include "paintengine/src/EngineSurfaceReader.h"
#include "paintengine/src/EngineTileCursorSet.h"
#include "paintengine/src/EngineTileReadCursor.h"
#include "paintengine/src/EngineTileRenderers.h"

namespace Qvx::PaintEngine {

namespace {

// Inside the work surface's rectangle its texel; elsewhere the content the tile keeps (with a cull
// rectangle) or the background premultiplied by its alpha.
const char* const kInitMain = R"(QVX_IN(vec2,vuvdst)
uniform vec4 udst2srcnrm;
#ifdef QVX_SL_HASCULLROI
uniform vec4 udst2cullnrm;
#endif
bool qvxSLInsideUnit(vec2 p)
{
    return all(greaterThanEqual(p, vec2(0.0))) && all(lessThan(p, vec2(1.0)));
}
void main()
{
    if (qvxSLInsideUnit(vuvdst * udst2srcnrm.xy + udst2srcnrm.zw)) {
        QVX_FRAGCOLOR = qvxSLFetchSrc1();
        return;
    }
#ifdef QVX_SL_HASCULLROI
    if (qvxSLInsideUnit(vuvdst * udst2cullnrm.xy + udst2cullnrm.zw))
        discard;
#endif
    vec4 b = qvxSLFetchSrc0();
#ifdef QVX_SL_RG
    b.r *= b.g;
#else
    b.rgb *= b.a;
#endif
    QVX_FRAGCOLOR = b;
}
)";

// Adds no separators, so a piece followed by a preprocessor directive must end with its own
// newline.
std::string joined(const std::vector<std::string>& pieces)
{
    std::string s;
    for (const std::string& p : pieces)
        s += p;
    return s;
}

// A null surface, null tiles and empty tiles all count as no content; the first tile with content
// ends the search.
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

EngineActionCopyBase::DagNodeStamps::TileRenderer::TileRenderer(const EngineTileRendererContext& context,
    DagNodeStamps& node, uint64_t startPosition, const DirtyBoundsSources& bounds)
    : EngineDagNodeStamps::TileRenderer(context, node, startPosition, bounds)
    , dagNode(context.node)
    , hasCullRoi(holdsContent(&output.surface()))
    , background(*context.node, 0)
{
    // The shader variant is fixed here, from the output as it stood at construction. copyTile
    // tests the same hasCullRoi before it sets the cull uniform, which exists only in that
    // variant.
    if (isMultiTile()) {
        const bool twoComponents = format.count == 2;
        initProgram = renderContext->programs().program(joined(initVertexPieces(background.surface != nullptr)),
            joined(initFragmentPieces(background.surface != nullptr, twoComponents, hasCullRoi)));
    }
}

EngineActionCopyBase::DagNodeStamps::TileRenderer::~TileRenderer() = default;

std::vector<std::string> EngineActionCopyBase::DagNodeStamps::TileRenderer::initVertexPieces(bool bg)
{
    return tileVertexPieces(bg, true, false, true);
}

// The background flag must match the one given to initVertexPieces, as both stages are linked
// together. The work surface is source 1 and is always present.
std::vector<std::string> EngineActionCopyBase::DagNodeStamps::TileRenderer::initFragmentPieces(
    bool bg, bool twoComponents, bool cullRoi)
{
    using ProgramText::featureDefine;
    // GLSL wants the version line first, and the defines have to precede the body that tests them.
    return { ProgramText::kVersionHeader, featureDefine("SRC0", bg), featureDefine("SRC1", true),
        featureDefine("RG", twoComponents), featureDefine("HASCULLROI", cullRoi),
        BlockGridText::fetchFragmentBody() + kInitMain };
}

void EngineActionCopyBase::DagNodeStamps::TileRenderer::evaluateStamps()
{
    uint64_t position = startPosition;
    // Without permission to emit, or with a background that holds nothing, no stamps are drawn and
    // the start position is recorded unchanged.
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
    // Taken before the pass, because drawing can give the tile content and commitTile is told the
    // earlier state.
    const bool wasEmpty = !*t.slot || t.slot->get()->isEmpty();
    if (!wasEmpty)
        output.makePrivate(t);
    EngineRect kept = EngineRect::empty();
    if (hasCullRoi && !wasEmpty) {
        // The bounds are local to the tile and are moved into surface coordinates: in column 2 of
        // 256-pixel tiles, a local x0 of 10 becomes 10 + 2 * 256 = 522.
        kept = t.slot->get()->bounds();
        kept = EngineRect::make(kept.x0 + tileRect.x * tileRect.width, kept.y0 + tileRect.y * tileRect.height,
            kept.x1 + tileRect.x * tileRect.width, kept.y1 + tileRect.y * tileRect.height);
    }
    {
        // This scope ends the pass: the cursors and their set are destroyed before commitTile
        // runs.
        EngineSurfaceReader work(&scratch);
        EngineTileReadCursor backgroundCursor(&background, 0);
        EngineTileReadCursor workCursor(&work, 0);
        // Preserve goes with the shader's discard: pixels inside the kept rectangle are not
        // written and must still hold their old content afterwards.
        EngineTileCursorSet set(EngineTilePassDesc { &output.surface(), tileRect, rect,
                                    EngineTilePassDesc::UnpackedOutput | EngineTilePassDesc::Preserve },
            { &backgroundCursor, &workCursor });
        const EngineSurface* drawn = scratch.firstSurface();
        // With no linked program, output tile or work surface the draw is left out, but the tile
        // is still committed.
        if (initProgram && initProgram->isLinked() && set.output().tile() && drawn) {
            const OglUtils::OglProgram::Binder binder(*initProgram);
            const std::array<float, 4> d = destinationUvTransform(set.output());
            const float w = float(output.surface().desc().width);
            const float h = float(output.surface().desc().height);
            // Maps the work surface's bounds to the unit square the shader tests. With bounds from
            // 100 to 300, x = 200 gives 0.5 and reads the work surface, while x = 300 gives 1.0
            // and falls outside, the upper edge being exclusive.
            const std::array<float, 4> toWork = destinationToRect(drawn->bounds(), d, w, h);
            OglUtils::setVec4(binder.uniform("udst2srcnrm"), toWork.data());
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

// Nothing is drawn for the tile, yet its background tile is marked consumed because no later read
// will come for it.
void EngineActionCopyBase::DagNodeStamps::TileRenderer::skipTile(EngineTilePosition tile)
{
    background.consumeTile(tile.column, tile.row);
}

} // namespace Qvx::PaintEngine
