#pragma once

// The tile renderer that post-processes an output's source image with one program assembled from feature
// defines: alpha premultiplication or matting against a background colour, padding outside the UV islands,
// dilation across UV seams by the advection map (texels outside the islands take the colour of the edge texel
// they point to; edge texels mix up to four taps of the composite table, or take their nearest triangle
// neighbour in UV space), green flip, and the tile indices printed for UV tiles. Lives on the resolving
// output's stack and is queued as shared. Engine thread only, engine context current.

#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineTileRendererBase.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine {

// The advection map and composite table of the frame's texture set: the frame's own when given, otherwise
// the texture set's mesh cache's; null without either.
EngineMeshMaps* postProcessMeshMaps(const EngineOutputFrameContext& frame);
// The UV coverage mask of the frame's texture set, or null.
EngineSurface* postProcessCoverageMask(const EngineOutputFrameContext& frame);

class EngineOutput::PostProcessRenderer : public EngineTileRendererBase
{
public:
    // `format` is the source's pixel format. Builds the program and the optional inputs.
    PostProcessRenderer(const EngineOutputFrameContext& args, EngineTiledSurface* target, std::array<int32_t, 2> uvTile,
        EngineSurfaceReaderBase* sourceReader, const PostProcessSettings& settings,
        const OglUtils::OglFormatInfo& format, int32_t channelType, const EngineDirtyTileGrid* dirtyGrid);

    EngineTileGrid tileGrid() const override;
    void renderTile(EngineTilePosition tile) override;

    // The five vertex pieces and the thirteen fragment pieces of a feature combination, in program order.
    static std::vector<std::string> vertexPieces(const PostProcessSettings& settings, bool needsMask);
    // `normalMap`: the output is a normal map, whose texels without alpha hold the flat normal.
    static std::vector<std::string> fragmentPieces(const PostProcessSettings& settings, uint32_t components,
        bool uvSpaceAdvectionUsed, std::array<int32_t, 2> uvTile, bool normalMap = false);
    // Every distinct (vertex, fragment) text over the settings' combinations, for the reference compiler.
    static std::vector<std::pair<std::string, std::string>> allStageTexts();

    EngineOutputFrameContext args;
    EngineSurfaceReaderBase* sourceReader;
    EngineTiledSurface* target;
    std::array<int32_t, 2> uvTile;
    const EngineDirtyTileGrid* dirtyGrid;
    OglUtils::OglProgram* program = nullptr;
    std::array<float, 4> usize {};
    std::optional<EngineTiledSurface> mask;
    std::optional<EngineTiledSurface> advection;
    std::optional<std::array<float, 4>> backColor;
    std::optional<float> advectionDistance;
    bool uvSpaceAdvection = false;
    bool uvSpaceAdvectionUsed = false;

private:
    EngineSurface* compositeTable_ = nullptr;
};

using EnginePostProcessRenderer = EngineOutput::PostProcessRenderer;

} // namespace Qvx::PaintEngine
