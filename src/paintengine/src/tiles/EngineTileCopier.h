#pragma once

// Copies the tiles of one tiled surface into another, plain or packed sources, plain output: a plain source
// through the block copy program, a packed one per fragment through its layout, a packed one whose blocks all
// name one texel as a fill of that texel (by texture copies where the formats match). Built once per owning renderer;
// output, reader and program belong to that renderer.

#include "paintengine/src/core/EngineTileRect.h"

namespace Qvx::OglUtils {
class OglProgram;
class OglProgramCache;
} // namespace Qvx::OglUtils

namespace Qvx::PaintEngine {

class EngineSurfaceReaderBase;
class EngineTiledSurface;

class EngineTileCopier
{
public:
    EngineTileCopier(EngineTiledSurface* output, EngineSurfaceReaderBase* reader, OglUtils::OglProgramCache& programs);

    // The reader's tile at that rectangle into the output's tile; the input tile is reported consumed.
    void copyTile(const EngineTileRect& tile);

    EngineTiledSurface* output;
    EngineSurfaceReaderBase* reader;
    OglUtils::OglProgram* program;
    OglUtils::OglProgram* packedProgram; // packed sources: one full-screen triangle
    OglUtils::OglProgram* fillProgram; // packed sources of one texel over the tile that a copy would not reproduce
};

} // namespace Qvx::PaintEngine
