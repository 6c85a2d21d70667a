/*
 * Copies one tile from a surface reader into a tiled output surface. The constructor fetches three
 * programs, and copyTile picks one by how the source cursor reads: a plain block copy for an
 * unpacked source, a single-colour fill when a packed source is uniform over the tile, and a grid
 * lookup for other packed sources.
 */
#include "paintengine/src/EngineTileCopier.h"

#include "oglutils/src/OglContextData.h"
#include "paintengine/src/EngineBlockGridProgram.h"
#include "paintengine/src/EngineRenderContext.h"
#include "paintengine/src/EngineTileArithmetic.h"
#include "paintengine/src/EngineTileCursorSet.h"
#include "paintengine/src/EngineTileMap.h"
#include "paintengine/src/EngineTileReadCursor.h"
#include "paintengine/src/EngineTiledSurface.h"

namespace Qvx::PaintEngine {

EngineTileCopier::EngineTileCopier(
    EngineTiledSurface* output, EngineSurfaceReaderBase* reader, OglUtils::OglProgramCache& programs)
    : output(output)
    , reader(reader)
    , program(blockCopyProgram(programs))
    , packedProgram(gridCopyProgram(programs))
    , fillProgram(texelFillProgram(programs))
{
}

void EngineTileCopier::copyTile(const EngineTileRect& tile)
{
    EngineTileReadCursor cursor(reader, 0);
    {
        EngineTilePassDesc desc;
        desc.output = output;
        desc.tileRect = tile;
        // The destination is relative to the tile, so it starts at 0, 0 whatever the position of
        // the tile in the surface.
        desc.destRect = EngineRect::make(0, 0, tile.width, tile.height);
        desc.options = EngineTilePassDesc::UnpackedOutput;
        EngineTileCursorSet set(desc, { &cursor });
        EngineTileWriteCursor& out = set.output();
        if (!out.tile())
            return;
        if (!cursor.readsPacked()) {
            OglUtils::OglProgram::Binder binder(*program);
            set.bindAndDraw(binder);
            return;
        }
        EngineRenderContext& rc = output->renderContext();
        // The target binding and the viewport are gathered in this object and handed over by
        // setStates, so both packed branches below must call it before they draw.
        OglUtils::OglStates states;
        rc.bindRenderTarget(out.targetTexture(), states);
        out.setViewport(states);
        EngineTileMap& map = *cursor.packedLayout();
        // The map is addressed in blocks, so the destination rectangle is converted with the map's
        // own shift before the uniformity test.
        const EngineRect cells = toTileRect(map.shift(), out.destRect());
        if (const auto texel = uniformSourceTexel(map, cells)) {
            // Every block reads one texel (a uniform layer): a fill of that texel's colour.
            OglUtils::OglProgram::Binder binder(*fillProgram);
            OglUtils::OglProgram::TextureBinding source(binder, "usrc0smp", map.atlasTexture().name());
            setIVec2(binder.uniform("usrc0texel"), texel->data());
            rc.glState()->setStates(states);
            rc.drawTriangle();
            return;
        }
        // A packed source: one triangle, each fragment looking up its block, rather than a quad per block
        // (a software rasteriser sets every quad up on one thread).
        OglUtils::OglProgram::Binder binder(*packedProgram);
        set.bindUniforms(binder);
        rc.glState()->setStates(states);
        rc.drawTriangle();
    }
}

} // namespace Qvx::PaintEngine
