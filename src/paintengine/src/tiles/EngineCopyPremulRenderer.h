#pragma once

// Fills an opened draw target with the premultiplied source, tile by tile over the source's grid: where the
// previous output covers a fragment its texel (already premultiplied) is written unchanged; elsewhere inside
// the cull rectangle (what the target held before it was opened) the fragment is left alone; elsewhere the
// source is premultiplied (rgb by alpha, or value by coverage on two components). Tiles outside the target's
// destination rectangle are only reported consumed. Used by the copy consumers before stamps are drawn, and
// by the clone consumer to build its premultiplied clone source.
//
// Made, run over every tile of its grid and destroyed within one opening of a target; engine thread only.

#include "oglutils/src/OglProgram.h"
#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineTileRendererBase.h"

#include <string>
#include <vector>

namespace Qvx::PaintEngine {

class EngineRenderContext;
class EngineTileWriteCursor;

class EngineCopyPremulRenderer : public EngineTileRendererBase
{
public:
    // `previousOutput` may be null; `cullRect` (output pixels) may be empty.
    EngineCopyPremulRenderer(EngineRenderContext* renderContext, EngineTileWriteCursor* output,
        EngineSurfaceReaderBase* sourceReader, const EngineRect& cullRect, EngineTiledSurface* previousOutput);
    ~EngineCopyPremulRenderer() override;

    EngineTileGrid tileGrid() const override;
    void renderTile(EngineTilePosition tile) override;
    // Every tile of the grid, row by row.
    void renderAll();

    // The program's pieces (exposed for the reference compiler).
    static std::vector<std::string> vertexPieces(bool source, bool previous, bool cullRoi);
    static std::vector<std::string> fragmentPieces(bool source, bool previous, bool twoComponents, bool cullRoi);
    // The fragment body shared with the copy stamps renderer's tile preparation.
    static const char* fragmentMain();

    EngineTileWriteCursor* output;
    EngineRect cullRect;
    EngineRenderContext* renderContext;
    EngineSurfaceReaderBase* sourceReader;
    EngineSurfaceReader previousReader;
    bool hasCullRoi;
    OglUtils::OglProgram* program = nullptr;
};

} // namespace Qvx::PaintEngine
