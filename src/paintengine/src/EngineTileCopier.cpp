#include "paintengine/src/EngineTileCopier.h"

#include "paintengine/src/EngineBlockGridProgram.h"
#include "paintengine/src/EngineTileCursorSet.h"
#include "paintengine/src/EngineTileReadCursor.h"

namespace Qvx::PaintEngine {

EngineTileCopier::EngineTileCopier(
    EngineTiledSurface* output, EngineSurfaceReaderBase* reader, OglUtils::OglProgramCache& programs)
    : output(output)
    , reader(reader)
    , program(blockCopyProgram(programs))
{
}

void EngineTileCopier::copyTile(const EngineTileRect& tile)
{
    EngineTileReadCursor cursor(reader, 0);
    {
        EngineTilePassDesc desc;
        desc.output = output;
        desc.tileRect = tile;
        desc.destRect = EngineRect::make(0, 0, tile.width, tile.height);
        desc.options = EngineTilePassDesc::UnpackedOutput;
        EngineTileCursorSet set(desc, { &cursor });
        OglUtils::OglProgram::Binder binder(*program);
        set.bindAndDraw(binder);
    }
}

} // namespace Qvx::PaintEngine
