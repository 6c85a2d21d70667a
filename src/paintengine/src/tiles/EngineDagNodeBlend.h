#pragma once

// The render-graph node that composites a source (input 1) over a background (input 0) in one channel under
// an optional mask (input 2), with one of 32 blending modes and an opacity. Its renderer decides everything
// that depends on the node, the channel and the input formats once, as one program; per tile it either
// shares an input tile that already is the result, or draws the union of the inputs' content.

#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/tiles/EngineTileRenderers.h"

#include <array>
#include <boost/optional.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {

// The mode numbers the document stores (DataBlendingMode).
enum EngineBlendMode : uint32_t
{
    BlendDisable = 0,
    BlendReplace = 1,
    BlendNormal = 2,
    BlendLinearDodge = 10,
    BlendTint = 19,
    BlendValue = 22,
    BlendPassthru = 25,
    BlendNmCombine = 26,
    BlendNmInverseOriented = 28,
    BlendAddSub = 31,
};

// A mode and its opacity, stored and replaced together.
struct EngineBlending
{
    uint32_t mode = BlendDisable;
    float opacity = 1.0f;
};

// The GLSL equation of every mode, and its features: 1 whole statement, 2 HSV, 4 normal-map library.
extern const std::array<const char*, 32> kBlendEquations;
extern const std::array<uint8_t, 32> kBlendFeatures;

// The blend program's fragment pieces, in order, for a mode (at most 31), the channel's component count
// and type and the inputs' properties.
struct EngineBlendProgramKey
{
    uint32_t mode = BlendNormal;
    uint32_t components = 4;
    GLenum componentType = GL_UNSIGNED_BYTE;
    bool sourceWithoutAlpha = false;
    const char* inputDefines = "";
    bool maskIsRG = false;
};
std::vector<std::string> blendFragmentPieces(const EngineBlendProgramKey& key);

// The class of an output block from those of background, source and mask (0 zero, 1 one, 2 uniform other,
// 3 varying), for the blocks where an input is 0 or 1.
uint32_t blendCellState(uint32_t d, uint32_t s, uint32_t m);
// The rule as the renderer folds it: a background passes only where the blend leaves it (never under the
// normal-map modes; a transparent source only in the modes that weigh it by its alpha, and only when it has
// one), and "the same on both sides" is not taken for the background, which Difference or Subtract refute.
uint32_t blendCellStateForMode(uint32_t mode, bool sourceWithoutAlpha, uint32_t d, uint32_t s, uint32_t m);

class EngineDagNodeBlend : public EngineDagNodeBase
{
public:
    EngineDagNodeBlend(EngineCompositingBase* owner, uint32_t channel, const EngineBlending& blending);

    void setBlending(const EngineBlending& blending) { blending_ = blending; }
    void setMaskMatte(float matte) { maskMatte_ = matte; }
    const EngineBlending& blending() const { return blending_; }
    float maskMatte() const { return maskMatte_; }
    boost::optional<int32_t> groupKey() const { return groupKey_; }
    void setGroupKey(boost::optional<int32_t> key) { groupKey_ = key; }

    bool usesInput(uint32_t index) const override;
    uint32_t jobTraits() const override;
    uint32_t traits() const { return jobTraits(); }
    void createTileRenderer(EngineNodeRenderContext& context) override;

    class TileRendererBase : public EngineTileRendererTernaryBase
    {
    public:
        TileRendererBase(const EngineTileRendererContext& context, const EngineDagNodeBlend& node);

        OglUtils::OglProgram* program = nullptr;
        uint32_t mode = BlendNormal;
        float opacity = 1.0f;
        bool maskIsRG = false;
        float maskMatte = 0.0f;

    protected:
        void renderTileImpl(EngineTilePosition tile);

    private:
        bool input2Linked_ = false;
        bool sourceWithoutAlpha_ = false;
    };
    using TileRenderer = EngineTileRendererImpl<TileRendererBase>;

private:
    bool input2Linked() const;

    EngineBlending blending_;
    float maskMatte_ = 0.0f;
    boost::optional<int32_t> groupKey_;
};

} // namespace Qvx::PaintEngine
