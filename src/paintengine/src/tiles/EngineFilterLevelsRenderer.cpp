/*
 * Turns an action's levels record into parameters once, in the constructor, then passes each tile
 * to the shared filter path with a callback that draws through that stored state.
 */
#include "paintengine/src/tiles/EngineFilterLevelsRenderer.h"

#include "paintdata/src/DataActions.h"
#include "paintengine/src/mirrors/EngineActionFilterBase.h"

namespace Qvx::PaintEngine {

namespace {

const PaintData::DataLevels* levelsOf(const EngineActionFilterBase& action)
{
    // A snapshot that is null or of another type fails the cast and gives null, as does an empty
    // levels pointer.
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
    renderFilterTile(tile, state.zeroPreserving, [this](const EngineTilePassDesc& job) { state.render(job); });
}

} // namespace Qvx::PaintEngine
