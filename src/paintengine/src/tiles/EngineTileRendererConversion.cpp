/*
 * Runs a conversion whose result goes into a newly made surface. The two constructors differ in
 * who owns that surface, a holder of the caller or a source cache entry, but both set up the
 * conversion, attach the output and build the program in that order. renderTile then passes tiles
 * to the conversion one at a time.
 */
#include "paintengine/src/tiles/EngineTileRendererConversion.h"

#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTiledSurface.h"

namespace Qvx::PaintEngine {

EngineTileRendererConversion::EngineTileRendererConversion(const EngineConversionContext& context,
    std::unique_ptr<EngineTiledSurface>& holder, EngineSurfaceReaderBase* input, EngineSurfaceReaderBase* alphaInput,
    const ConversionParams& params, uint8_t flags)
{
    // Setup comes first because the descriptor of the new surface is asked from the conversion.
    conversion.setupNew(context, input, alphaInput, params, flags);
    // The old surface is released before the new one is made, so the two are not held together.
    holder.reset();
    holder = std::make_unique<EngineTiledSurface>(context.pool, 0, conversion.newSurfaceDescriptor());
    conversion.output = holder.get();
    conversion.buildProgram();
}

EngineTileRendererConversion::EngineTileRendererConversion(const EngineConversionContext& context,
    const EngineConversionCacheTarget& target, EngineSurfaceReaderBase* input, EngineSurfaceReaderBase* alphaInput,
    const ConversionParams& params, uint8_t flags)
{
    conversion.setupNew(context, input, alphaInput, params, flags);
    EngineSourceRenderCache::Entry* entry
        = target.cache->insert(0, conversion.newSurfaceDescriptor(), *target.description);
    if (target.entry)
        *target.entry = entry;
    // The entry owns this surface; the conversion just points to it, so the entry must stay in the
    // cache while tiles are rendered.
    conversion.output = &entry->surface;
    conversion.buildProgram();
}

EngineTileRendererConversion::~EngineTileRendererConversion() = default;

EngineTileGrid EngineTileRendererConversion::tileGrid() const
{
    // Falls back to the output's grid when there is no input surface, and to a default grid when
    // there is no output either.
    if (conversion.input && conversion.input->surface)
        return conversion.input->surface->grid();
    return conversion.output ? conversion.output->grid() : EngineTileGrid {};
}

void EngineTileRendererConversion::renderTile(EngineTilePosition tile)
{
    if (!conversion.output)
        return;
    const EngineTileGrid& g = conversion.output->grid();
    conversion.renderRect(EngineTileRect { tile.column, tile.row, g.tileWidth, g.tileHeight });
}

} // namespace Qvx::PaintEngine
