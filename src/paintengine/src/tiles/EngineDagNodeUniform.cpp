/*
 * Turns one constant colour into output tiles without drawing per tile. The node hands a copy of
 * its colour to a tile renderer, whose UniformTileFill reduces it to the components the output
 * format holds and sorts it into zero, one or some other colour. The first tile rendered builds
 * the shared surface, and later tiles of the same renderer only point their slots at it. That
 * surface spans a single tile, so it fits whichever slot refers to it.
 */
#include "paintengine/src/tiles/EngineDagNodeUniform.h"

#include "paintengine/src/core/EnginePackedLayout.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTileMap.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"

#include <memory>

namespace Qvx::PaintEngine {

UniformTileFill::UniformTileFill(EngineTiledSurface* s, const std::array<float, 4>& colour)
    : surface(s)
    , color(colour)
{
    isZero = colour[0] == 0.0f && colour[1] == 0.0f && colour[2] == 0.0f && colour[3] == 0.0f;
    if (isZero)
        return;
    // Only the first n components count from here on: (1, 1, 1, 0.5) becomes grey 1 and alpha 0.5,
    // which is one in a single-component format but not in a two-component format.
    const uint32_t n = OglUtils::internalFormatInfo(surface->desc().internalFormat).count;
    if (n != 4) {
        color[0] = (colour[0] + colour[1] + colour[2]) / 3.0f;
        color[1] = colour[3];
    }
    // A format without components starts false, so a loop that never runs cannot report one.
    isOne = n > 0;
    for (uint32_t i = 0; i < n && i < 4; ++i)
        isOne = isOne && color[i] == 1.0f;
}

void UniformTileFill::buildShared(EngineRenderContext& context)
{
    shared = surface->pool()->createSurface();
    if (isZero)
        return; // an empty surface reads as transparent black
    const EngineTileGrid& g = surface->grid();
    const EngineVec2i extent { g.tileWidth, g.tileHeight };
    auto map
        = std::make_unique<EngineTileMap>(&context.texturePool(), extent, EngineRect::make(0, 0, extent.x, extent.y));
    map->fill(isOne ? 1 : 2);
    fillUniformLayout(map->layout(), *map, isOne ? 1 : 2);
    map->uploadIndexTexture();
    // One block: texel (0, 0) is the shared zero, (1, 0) the shared one, (2, 0) the colour.
    OglUtils::OglTextureDesc desc;
    desc.width = map->blockSize();
    desc.height = map->blockSize();
    desc.internalFormat = surface->desc().internalFormat;
    // The fill covers the whole block, so it has to come before the two default texels are
    // written; the other way round it would erase them.
    const OglUtils::OglTexture block = context.fillTexture(desc, color);
    const float defaults[8] = { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    glBindTexture(GL_TEXTURE_2D, block.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 1, GL_RGBA, GL_FLOAT, defaults);
    glBindTexture(GL_TEXTURE_2D, 0);
    map->atlasTexture().assign(block);
    // Moves the map away, so the index upload and the atlas assignment have to be done before it.
    shared->adoptPacked(std::move(map), EngineRect::make(0, 0, extent.x, extent.y), extent, false);
}

void UniformTileFill::apply(EngineSurfaceRef& slot, EngineRenderContext& context)
{
    if (!shared)
        buildShared(context);
    if (slot.get() != shared.get())
        slot = shared;
}

EngineDagNodeUniform::EngineDagNodeUniform(EngineCompositingBase* owner, uint32_t channel)
    : EngineDagNodeBase(owner, channel)
{
}

uint32_t EngineDagNodeUniform::jobTraits() const
{
    return channel() == 0 ? 0x800000u : 0u;
}

void EngineDagNodeUniform::createTileRenderer(EngineNodeRenderContext& context)
{
    auto renderer = std::make_unique<TileRenderer>(tileRendererContext(context, *this), value);
    if (context.queue)
        context.queue->addOwned(std::move(renderer));
}

EngineDagNodeUniform::TileRenderer::TileRenderer(
    const EngineTileRendererContext& context, const std::array<float, 4>& colour)
    : EngineTileRendererWriterBase(context)
    , fill(&output.surface(), colour)
{
}

void EngineDagNodeUniform::TileRenderer::renderTile(EngineTilePosition tile)
{
    EngineTileOutputWriter::Tile t = output.beginTile(tile);
    fill.apply(*t.slot, *renderContext);
    output.reportChanged(t, outputTileRect());
    output.endTile(t);
}

} // namespace Qvx::PaintEngine
