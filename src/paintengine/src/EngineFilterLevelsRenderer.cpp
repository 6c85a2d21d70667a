/*
 * Renders a levels filter tile by tile and keeps the pass to the pixels it can affect. A tile that
 * is not ended early as unchanged either takes over the input's tile surface, is left without
 * drawing, or is drawn over a rectangle; in each case the inputs are consumed before the tile is
 * ended.
 */
#include "paintengine/src/EngineFilterLevelsRenderer.h"

#include "paintdata/src/DataActions.h"
#include "paintengine/src/EngineActionFilterBase.h"
#include "paintengine/src/EngineSurface.h"
#include "paintengine/src/EngineTiledSurface.h"

namespace Qvx::PaintEngine {

namespace {

// Null when the snapshot is not a levels filter or holds no levels; fromDocument receives that
// null.
const PaintData::DataLevels* levelsOf(const EngineActionFilterBase& action)
{
    const auto* filter = dynamic_cast<const PaintData::DataActionFilterLevels*>(action.snapshot());
    return filter ? filter->levels.get() : nullptr;
}

} // namespace

EngineFilterLevelsRenderer::EngineFilterLevelsRenderer(
    const EngineTileRendererContext& context, const EngineActionFilterBase& action)
    : EngineTileRendererBinaryBase(context)
    , state(&output.surface(), &input0, &input2, EngineLevelsParams::fromDocument(levelsOf(action)), LevelsAlpha {})
{
}

void EngineFilterLevelsRenderer::renderTileImpl(EngineTilePosition tile)
{
    EngineTileOutputWriter::Tile t = output.beginTile(tile);
    const EngineTileRect tr = output.tileRect(tile);
    const EngineRect all = outputTileRect();
    const EngineRect update = output.incremental ? t.update : all;
    if (endUnchangedTile(t, tile))
        return;
    const EngineRect data = input0.tileBounds(tr);
    // Levels that keep zero at zero cannot change pixels outside the input's data, so its bounds
    // are enough; other levels can turn empty pixels into visible ones and need the whole tile.
    EngineRect effect = state.zeroPreserving ? data : all;
    if (input2.surface)
        effect = effect.intersected(input2.tileBounds(tr));
    if (effect.isEmpty() && input0.surface && input0.surface->mode() == output.surface().mode()
        && input0.surface->desc().internalFormat == output.surface().desc().internalFormat) {
        // With no pixel to filter the result equals the input, so the slot shares the input's
        // surface instead of copying it. That needs the same mode and internal format on both
        // sides.
        const EngineSurfaceRef& below = input0.surface->tileAt(tile.column, tile.row);
        // The old surface's bounds count too: where old content covered more than the new, the
        // uncovered part has changed as well.
        EngineRect changed = data;
        if (t.surface)
            changed.unite(t.surface->bounds());
        *t.slot = below ? below : newOutputSurface();
        consumeInputs(tile);
        output.reportChanged(t, changed.intersected(update));
        output.endTile(t);
        return;
    }
    // Input pixels outside the effect still have to reach the output, so the pass covers them too.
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
    // The slot may hold a surface shared with an input by the branch above; drawing into it
    // without this would alter that input.
    if (*t.slot)
        output.makePrivate(t);
    // The pass's read cursors report both input tiles consumed.
    state.render({ &output.surface(), tr, r, 0 });
    output.reportChanged(t, r);
    output.endTile(t);
}

} // namespace Qvx::PaintEngine
