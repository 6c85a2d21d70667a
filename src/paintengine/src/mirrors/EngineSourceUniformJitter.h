#pragma once

// The mirror of a jittered plain-colour source: the uniform colour plus hue, saturation and value amounts and
// a seed. Its renderer keys and renders the unjittered colour; a renderer with any amount above 1e-5 says it
// varies per stamp (kind 2), and the stamp renderer asks it for each stamp's colour: three draws in [-1, 1]
// from the seed and the stamp's 64-bit key move hue (wrapping), saturation and value (clamped to [0, 1]) by
// the amounts, so a replayed stroke repeats its colours. Grey renderers vary in value only. Engine thread only.

#include "paintengine/src/mirrors/EngineSourceUniform.h"

#include <array>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineSourceUniformJitter : public EngineSourceUniform
{
public:
    enum MemberIndices : uint32_t
    {
        HslJitter = 0,
        RandomSeed = 1,
    };
    class Members;

    class SourceRenderer : public EngineSourceRendererUniform
    {
    public:
        SourceRenderer(const std::array<float, 4>& colour, int32_t layout, uint32_t channelTypes)
            : EngineSourceRendererUniform(colour, layout, channelTypes)
        {
        }
        uint32_t kind() const override;
        // The stamp's colour; the alpha stays the opacity.
        std::array<float, 4> stampColor(uint64_t stampKey) const;

        float hueJitter = 0.0f;
        float saturationJitter = 0.0f;
        float valueJitter = 0.0f;
        uint32_t seed = 0;
        bool isGrey = false;
    };

    EngineSourceUniformJitter(EngineObjectBase* owner, PaintData::DataObjectBase* copy);

    const EngineObjectBase::Members* members() const override;
    bool isPlainUniform() const override { return false; }
    std::unique_ptr<EngineSourceRendererBase> createRenderer(const EngineSourceRequest& request) override;

    const PaintData::DataSourceUniformJitter& copy() const;

    // The three draws of a stamp in [-1, 1]: MurmurHash3 x86_32 of the key's eight little-endian bytes, seeded
    // with seed, seed + 1 and seed + 2.
    static std::array<float, 3> stampDraws(uint32_t seed, uint64_t stampKey);
};

class EngineSourceUniformJitter::Members : public EngineObjectBase::MembersBase<EngineSourceUniformJitter, 2>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
