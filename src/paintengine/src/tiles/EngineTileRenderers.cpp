/*
 * Takes an output tile from the writer's beginTile to its endTile with as little drawing as
 * possible, and builds the GLSL programs the draws use. A filter tile is first tested for having
 * nothing to update, then for having no effect, in which case it can share input 0's surface, and
 * only then is it drawn. Each of these exits ends the tile once, and those that skip the draw must
 * consume the inputs themselves. The program helpers turn the set of present inputs into define
 * text, so the same readers decide both the vertex and the fragment variant.
 */
#include "paintengine/src/tiles/EngineTileRenderers.h"

#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"

#include <climits>

namespace Qvx::PaintEngine {

// The stray blanks are part of the texts: equal texts are what makes the program cache hit.
const std::array<const char*, 8> kTileInputDefines = {
    "",
    "#define QVX_SL_SRC0 1 \n",
    "#define QVX_SL_SRC1 1 \n",
    "#define QVX_SL_SRC1 1 \n #define QVX_SL_SRC0 1 \n",
    "#define QVX_SL_SRC2 1 \n",
    "#define QVX_SL_SRC2 1 \n#define QVX_SL_SRC0 1 \n",
    "#define QVX_SL_SRC2 1 \n #define QVX_SL_SRC1 1 \n",
    "#define QVX_SL_SRC2 1 \n #define QVX_SL_SRC1 1 \n #define QVX_SL_SRC0 1 \n",
};

namespace {

// GLSL accepts nothing but blanks and comments before #version, so this has to stay the first
// piece of a stage.
const char* const kPrelude = "#version 330\n#define QVX_SL_330 1 \n";

// No separator is added, so a piece that ends in a directive must bring its own newline.
std::string joined(const std::vector<std::string>& pieces)
{
    std::string s;
    for (const std::string& p : pieces)
        s += p;
    return s;
}

} // namespace

std::vector<std::string> tileVertexPieces(bool uv0, bool uv1, bool uv2, bool destinationCoordinates, bool uv3)
{
    std::vector<std::string> pieces { kPrelude, uv0 ? "#define QVX_SL_UV0 \n" : "\n",
        uv1 ? "#define QVX_SL_UV1 \n" : "\n", uv2 ? "#define QVX_SL_UV2 \n" : "\n",
        destinationCoordinates ? "#define QVX_SL_UVDST \n" : "\n", BlockGridText::vertexBody() };
    // Index 4 is the UVDST piece, so the insertion lands directly after UV2. When off, no blank
    // piece is added, which leaves the text for three inputs unchanged.
    if (uv3)
        pieces.insert(pieces.begin() + 4, "#define QVX_SL_UV3 \n");
    return pieces;
}

EngineTileRendererWriterBase::EngineTileRendererWriterBase(const EngineTileRendererContext& context)
    : renderContext(context.renderContext)
    , output(context)
{
}

EngineRect EngineTileRendererWriterBase::outputTileRect() const
{
    const EngineTileGrid& g = output.grid();
    return EngineRect::make(0, 0, g.tileWidth, g.tileHeight);
}

// The readers are built from *context.node, so the node must not be null.
EngineTileRendererBinaryBase::EngineTileRendererBinaryBase(const EngineTileRendererContext& context)
    : EngineTileRendererWriterBase(context)
    , input0(*context.node, 0)
    , input2(*context.node, 2)
{
}

EngineSurfaceRef EngineTileRendererBinaryBase::newOutputSurface() const
{
    return output.pool()->createSurface();
}

void EngineTileRendererBinaryBase::consumeInputs(EngineTilePosition tile)
{
    input0.consumeTile(tile.column, tile.row);
    input2.consumeTile(tile.column, tile.row);
}

bool EngineTileRendererBinaryBase::endUnchangedTile(EngineTileOutputWriter::Tile& t, EngineTilePosition tile)
{
    // An empty update alone is not enough: a tile that has no surface yet is still rendered unless
    // the output is clipped to the update.
    const bool nothingToUpdate = output.incremental && t.update.isEmpty() && (*t.slot || output.clipToUpdate);
    if (!nothingToUpdate)
        return false;
    consumeInputs(tile);
    if (!*t.slot)
        *t.slot = newOutputSurface();
    output.endTile(t);
    return true;
}

void EngineTileRendererBinaryBase::renderFilterTile(
    EngineTilePosition tile, bool onlyInputData, const std::function<void(const EngineTilePassDesc&)>& draw)
{
    EngineTileOutputWriter::Tile t = output.beginTile(tile);
    const EngineTileRect tr = output.tileRect(tile);
    const EngineRect all = outputTileRect();
    const EngineRect update = output.incremental ? t.update : all;
    if (endUnchangedTile(t, tile))
        return;
    const EngineRect data = input0.tileBounds(tr);
    // Example with a 256 pixel wide tile, input data at x 32 to 128 and mask data at 0 to 64: the
    // effect spans 32 to 64 with onlyInputData, otherwise 0 to 64.
    EngineRect effect = onlyInputData ? data : all;
    if (input2.surface)
        effect = effect.intersected(input2.tileBounds(tr));
    // The input's surface becomes the output's tile as it is, without conversion, hence the test
    // on both mode and internal format.
    if (effect.isEmpty() && input0.surface && input0.surface->mode() == output.surface().mode()
        && input0.surface->desc().internalFormat == output.surface().desc().internalFormat) {
        const EngineSurfaceRef& below = input0.surface->tileAt(tile.column, tile.row);
        // The old content disappears as well, so its bounds count as changed: new data at x 0 to
        // 32 over an old tile filled from 16 to 64 reports 0 to 64, cut to the update.
        EngineRect changed = data;
        if (t.surface)
            changed.unite(t.surface->bounds());
        *t.slot = below ? below : newOutputSurface();
        consumeInputs(tile);
        output.reportChanged(t, changed.intersected(update));
        output.endTile(t);
        return;
    }
    // Input data outside the effect has to be carried over too. In the example above without
    // onlyInputData, 0 to 64 united with 32 to 128 gives 0 to 128, and an update of 100 to 256
    // leaves 100 to 128 to draw.
    EngineRect r = effect;
    r.unite(data);
    if (output.incremental)
        r = r.intersected(update);
    if (r.isEmpty()) {
        if (!*t.slot)
            *t.slot = newOutputSurface();
        consumeInputs(tile);
        output.endTile(t);
        return;
    }
    // The slot may hold input 0's own surface from an earlier pass through the sharing branch, so
    // this must come before the draw writes to it.
    if (*t.slot)
        output.makePrivate(t);
    // The pass's read cursors report the input tiles consumed.
    draw({ &output.surface(), tr, r, 0 });
    output.reportChanged(t, r);
    output.endTile(t);
}

EngineTileRendererTernaryBase::EngineTileRendererTernaryBase(const EngineTileRendererContext& context)
    : EngineTileRendererBinaryBase(context)
    , input1(*context.node, 1)
{
}

EngineRect EngineTileRendererTernaryBase::input1Bounds(EngineTilePosition tile) const
{
    if (!input1.surface)
        return EngineRect::empty();
    // The tile's rectangle is taken from input 1's own grid, not from the output's.
    return input1.tileBounds(input1.surface->tileRect(tile.column, tile.row));
}

const char* EngineTileRendererTernaryBase::inputDefines() const
{
    // Inputs 0 and 2 without input 1 give 1 + 4 = 5, the entry that defines SRC2 and SRC0.
    const int index = (input0.surface ? 1 : 0) + (input1.surface ? 2 : 0) + (input2.surface ? 4 : 0);
    return kTileInputDefines[size_t(index)];
}

OglUtils::OglProgram* EngineTileRendererTernaryBase::buildTileProgram(
    const std::vector<std::string>& fragment, bool destinationCoordinates, bool fourthInput) const
{
    const std::string vertex
        = joined(tileVertexPieces(input0.surface, input1.surface, input2.surface, destinationCoordinates, fourthInput));
    return renderContext->programs().program(vertex, joined(fragment));
}

// Draws only when both the set and the binder exist, so a pass abandoned before that point is just
// released. Both are empty afterwards, which makes a second call harmless.
void EngineFinishTileDraw::finishTileDraw(EngineTernaryPass& pass)
{
    if (pass.set && pass.binder)
        pass.set->bindAndDraw(*pass.binder);
    pass.binder.reset();
    pass.set.reset();
}

} // namespace Qvx::PaintEngine
