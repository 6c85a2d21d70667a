#pragma once

// The colour selection filter's tile renderer: for every texel it looks up the source bitmap at the same UV,
// measures the distance to each picked colour and paints the output colour over the image below (input 0)
// with the best picked colour's coverage, under the action's selection (input 2). Coverage is 1 up to
// tolerance x hardness and falls linearly to 0 at the tolerance. Without picked colours or a source image the
// coverage is 0. Everything is read from the action's document copy when the renderer is built; the picked
// colours travel as one row of a float texture owned by the renderer. Engine thread, engine context current.

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/mirrors/EngineBitmapCacheEntry.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {

class EngineActionFilterBase;
class EngineTiledSurface;

// What the program is assembled from: the output's component count, the inputs present, and whether the
// source is compared in colour (four components) or in grey.
struct EngineColorSelectionKey
{
    uint32_t outputComponents = 4;
    bool input0 = false;
    bool source = false;
    bool mask = false;
    bool rgbaSource = false;
};
std::vector<std::string> colorSelectionVertexPieces(const EngineColorSelectionKey& key);
std::vector<std::string> colorSelectionFragmentPieces(const EngineColorSelectionKey& key);

// The uniform values of the settings: the distance scale (the largest float where the fall-off has no
// width), its offset, and the output colour for the output's component count (the mean first with fewer
// than four).
struct EngineColorSelectionUniforms
{
    float distanceMultiplier = 0.0f;
    float distanceOffset = 0.0f;
    std::array<float, 3> outputColor { 0.f, 0.f, 0.f };
};
EngineColorSelectionUniforms colorSelectionUniforms(
    const std::array<float, 3>& outputColor, float tolerance, float hardness, uint32_t outputComponents);
// The picked colours' texels, padded with zeros to a multiple of 4: (r, g, b, 0) each in colour, the mean in
// grey.
std::vector<float> colorSelectionTexels(const std::vector<std::array<float, 3>>& colors, bool rgba);

class EngineRendererColorSelection : public EngineTileRendererBinaryBase
{
public:
    using UniqueTexture
        = OglUtils::OglSmartTexture<OglUtils::OglSmartCreationDefaultPolicy, OglUtils::OglSmartCopyDisabledPolicy>;

    EngineRendererColorSelection(const EngineTileRendererContext& context, const EngineActionFilterBase& action);
    ~EngineRendererColorSelection() override;

    // The source image, when there is one (a cached or decoded bitmap).
    const EngineTiledSurface* sourceSurface() const;

    EngineColorSelectionKey key;
    OglUtils::OglProgram* program = nullptr;
    UniqueTexture colorTexture;
    uint32_t colorCount = 0;
    float uinustep = 0.0f;
    EngineColorSelectionUniforms values;

protected:
    void renderTileImpl(EngineTilePosition tile);

private:
    void draw(const EngineTilePassDesc& job);

    // Keeps the source image alive for the renderer's lifetime.
    EngineBitmapEntryHandle sourceHold_;
    const EngineTiledSurface* source_ = nullptr;
};

} // namespace Qvx::PaintEngine
