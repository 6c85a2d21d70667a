/*
 * Builds one shader program that joins up to four sources, then draws the output with it tile by
 * tile. The constructor fixes the shader's shape from the sources and the flip choice. Each
 * renderTile call puts four read cursors on its stack, hands them to a cursor set along with a
 * description of the output tile, and draws with the shared program. The output and source
 * pointers are kept as given, so they must outlive the merger.
 */
#include "paintengine/src/tiles/EngineTileMerger.h"

#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/tiles/EngineBlockGridProgram.h"
#include "paintengine/src/tiles/EngineConversionText.h"
#include "paintengine/src/tiles/EngineTileCursorSet.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"

#include <string>

namespace Qvx::PaintEngine {

using namespace OglUtils;

EngineTileMerger::EngineTileMerger(EngineTiledSurface* out, EngineSurfaceReaderBase* s0, EngineSurfaceReaderBase* s1,
    EngineSurfaceReaderBase* s2, EngineSurfaceReaderBase* s3, bool flip)
    : output(out)
    , sources { s0, s1, s2, s3 }
{
    // Decided once, here: the same flag sets UV3 in the vertex text and SRC3 in the fragment text,
    // so the two stages agree. A reader without a surface counts as no fourth source.
    const bool fourth = s3 && s3->surface;
    const std::string vertex[6] = { ProgramText::kVersionHeader, ProgramText::kFeatureUV0, ProgramText::kFeatureUV1,
        ProgramText::kFeatureUV2, ProgramText::featureDefine("UV3", fourth), BlockGridText::vertexBody() };
    const std::string fragment[7] = { ProgramText::kVersionHeader, ProgramText::featureDefine("SRC0", true),
        ProgramText::featureDefine("SRC1", true), ProgramText::featureDefine("SRC2", true),
        ProgramText::featureDefine("SRC3", fourth), ProgramText::featureDefine("VFLIP", flip),
        ConversionText::mergeBody() };
    // These are views into the string arrays above, which stay alive until the program call has
    // returned.
    const char* vt[6];
    const char* ft[7];
    for (int i = 0; i < 6; ++i)
        vt[i] = vertex[i].c_str();
    for (int i = 0; i < 7; ++i)
        ft[i] = fragment[i].c_str();
    program = output->renderContext().programs().program(OglShaderSource(vt, 6), OglShaderSource(ft, 7));
}

EngineTileGrid EngineTileMerger::tileGrid() const
{
    return output->grid();
}

void EngineTileMerger::renderTile(EngineTilePosition tile)
{
    const EngineTileGrid& g = output->grid();
    // The first two values are the grid column and row, not pixels; seek uses them as tile
    // indices.
    const EngineTileRect rect { tile.column, tile.row, g.tileWidth, g.tileHeight };
    // Plain reads: a flipped coordinate means nothing in a packed layout.
    EngineTileReadCursor c0(sources[0], EngineTileReadCursor::UnpackedRead);
    EngineTileReadCursor c1(sources[1], EngineTileReadCursor::UnpackedRead);
    EngineTileReadCursor c2(sources[2], EngineTileReadCursor::UnpackedRead);
    EngineTileReadCursor c3(sources[3], EngineTileReadCursor::UnpackedRead);
    if (!program)
        return;
    EngineTilePassDesc desc;
    desc.output = output;
    desc.tileRect = rect;
    // The drawn area is local to the tile, so it starts at 0, 0 whatever the column and row.
    desc.destRect = EngineRect::make(0, 0, rect.width, rect.height);
    desc.options = EngineTilePassDesc::UnpackedOutput;
    {
        // The set and the binder end with this block, before the program is unbound; the cursors
        // the set points to live until the method returns.
        EngineTileCursorSet set(desc, { &c0, &c1, &c2, &c3 });
        OglProgram::Binder binder(*program);
        set.bindAndDraw(binder);
    }
    glUseProgram(0);
}

} // namespace Qvx::PaintEngine
