#pragma once

// The levels transform of one channel on the GPU: input range to output range with gamma, optional input
// clamping, an optional mask, and two alpha treatments (extract the alpha as colour, or matte the colour over
// a background). Everything but the per-draw uniforms is decided at construction, as one program; the owner
// builds a new renderer when the levels or the inputs change. It serves the levels filter's tile renderer and,
// through EngineTileRendererLevels, the conversions that read another layer's channel with levels.
// Engine thread, engine context current.

#include "oglutils/src/OglProgram.h"
#include "paintengine/src/tiles/EngineTileReadCursor.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Qvx::PaintData {
class DataLevels;
}

namespace Qvx::PaintEngine {

class EngineSurfaceReaderBase;
class EngineTiledSurface;

// The document's levels settings as the renderer keeps them (red, green, blue per vector).
struct EngineLevelsParams
{
    enum Clamp : int32_t
    {
        ClampNone = 0,
        ClampInputSaturate = 1,
    };

    std::array<float, 3> inputMinimum { 0.f, 0.f, 0.f };
    std::array<float, 3> inputMaximum { 1.f, 1.f, 1.f };
    std::array<float, 3> gamma { 1.f, 1.f, 1.f };
    std::array<float, 3> outputMinimum { 0.f, 0.f, 0.f };
    std::array<float, 3> outputMaximum { 1.f, 1.f, 1.f };
    int32_t clamp = ClampNone;

    // The settings of a document object; without one, the neutral settings above (inputs 0 to 1, gamma 1,
    // outputs 0 to 1, no clamp), so that a channel without levels is shown unchanged.
    static EngineLevelsParams fromDocument(const PaintData::DataLevels* levels);
};

// The alpha treatment a creator asks for: mode 0 none, 1 extract the alpha, 2 matte over `background`.
struct LevelsAlpha
{
    enum Mode : int32_t
    {
        None = 0,
        Extract = 1,
        Matte = 2,
    };
    int32_t mode = None;
    std::array<float, 4> background { 0.f, 0.f, 0.f, 0.f };
};

// The values the program reads, per component with four, as means of r, g and b with fewer (index 0 then).
// A component whose input range is empty is a step at its input minimum (`inputStep` 1, `inputInvDiff` 0).
struct EngineLevelsUniforms
{
    std::array<float, 3> inputMinimum {};
    std::array<float, 3> inputInvDiff {};
    std::array<float, 3> inputStep {};
    std::array<float, 3> outputMinimum {};
    std::array<float, 3> outputDiff {};
    std::array<float, 3> gamma {};
};

class EngineRendererLevels
{
public:
    // Either reader may be null or hold no surface: the content then reads transparent black and the mask is
    // off. The output's format gives the component count (1, 2 or 4).
    EngineRendererLevels(EngineTiledSurface* output, EngineSurfaceReaderBase* source, EngineSurfaceReaderBase* mask,
        const EngineLevelsParams& levels, const LevelsAlpha& alpha);

    // Draws job.destRect of one output tile from the same tile of the inputs; where every input tile's block
    // content is known without reading pixels the output's block classes are folded first (mergeBlockCode).
    void render(const EngineTilePassDesc& job) const;

    // The class (0 zero, 1 one, 2 one other value, 3 varying) of an output block from the content's (c0) and
    // the mask's (c1, 1 without a mask).
    uint32_t mergeBlockCode(uint32_t c0, uint32_t c1) const;
    EngineLevelsUniforms uniforms() const;

    // The two stages' pieces, in the order they are joined.
    std::vector<std::string> vertexPieces() const;
    std::vector<std::string> fragmentPieces() const;
    static const std::string& fragmentBody();

    EngineTiledSurface* output;
    EngineSurfaceReaderBase* source;
    EngineSurfaceReaderBase* mask;
    EngineLevelsParams levels;
    bool zeroPreserving = false;
    LevelsAlpha alpha; // as adjusted for the component count
    uint32_t components = 4;
    bool hasGamma = false;
    OglUtils::OglProgram* program = nullptr;

private:
    bool sourcePresent() const;
    bool maskPresent() const;

    int32_t givenMode_ = LevelsAlpha::None;
};

} // namespace Qvx::PaintEngine
