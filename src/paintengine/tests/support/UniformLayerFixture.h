#pragma once

// The two-layer test document's parts that engine-level and integration-level tests share: a test layer class
// blending one uniform colour over its input, its engine mirror, the blend equations the results are checked
// against, and a one-quad scene (with its collision mesh) to paint on.

#include "paintdata/src/DataLayers.h"
#include "paintdata/src/PaintDataClassMacros.h"
#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"
#include "paintengine/src/tiles/EngineDagNodeUniform.h"
#include "paintengine/tests/support/QuadSceneFixture.h"

#include <array>
#include <memory>

namespace Qvx::PaintEngine::Test {

// clang-format off
#define QVX_TEST_UNIFORM_LAYER_FIELDS_(F) \
    F(float, red, 0) \
    F(float, green, 0) \
    F(float, blue, 0) \
    F(float, alpha, 0) \
    F(std::uint32_t, mode, 0) \
    F(float, opacity, 0)
// clang-format on

// A layer that blends one colour over what lies below it.
class TestUniformLayer : public PaintData::DataLayerBase
{
    QVX_DATA_CLASS(TestUniformLayer)
    QVX_PAINTDATA_MEMBERS(QVX_TEST_UNIFORM_LAYER_FIELDS_)
};
QVX_PAINTDATA_DESCRIPTOR(TestUniformLayer, PaintData::DataLayerBase, QVX_TEST_UNIFORM_LAYER_FIELDS_)

constexpr int32_t kOpacityField = 5;

// Its mirror: per channel a uniform node blended over the layer's input by a blend node.
class UniformBlendMirror : public EngineCompositingBase
{
public:
    class Branch : public DagBranch
    {
    public:
        Branch(UniformBlendMirror& owner, uint32_t channel)
            : DagBranch(owner, channel)
            , owner_(owner)
            , uniform(&owner, channel)
            , blend(&owner, channel, owner.blending())
        {
            uniform.value = owner.colour();
            blend.input(0).connect(&inputBridge);
            blend.input(1).connect(&uniform);
            outputBridge.connect(&blend);
        }
        void update(EngineChannelChange& change) override
        {
            uniform.value = owner_.colour();
            blend.setBlending(owner_.blending());
            uniform.invalidateChannels(change);
            blend.invalidateChannels(change);
        }
        UniformBlendMirror& owner_;
        EngineDagNodeUniform uniform;
        EngineDagNodeBlend blend;
    };

    UniformBlendMirror(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
        : EngineCompositingBase(parent, snapshot)
    {
    }
    void onUnhandledChange(const EngineChangeSet*) override { pushChange(MemberChange(0, -1, this)); }
    DagBranch* createBranch(uint32_t channel) override { return new Branch(*this, channel); }

    const TestUniformLayer& data() const { return static_cast<const TestUniformLayer&>(*snapshot()); }
    std::array<float, 4> colour() const { return { data().red, data().green, data().blue, data().alpha }; }
    EngineBlending blending() const { return { data().mode, data().opacity }; }
    Branch* branch(uint32_t channel) const
    {
        const auto it = branches().find(channel);
        return it == branches().end() ? nullptr : static_cast<Branch*>(it->second);
    }
};

using Rgba = std::array<double, 4>;
constexpr uint32_t kBlendMultiply = 4;

// The document's lower layer (Multiply, opacity 1) and upper layer (Normal, opacity 0.5 at first).
constexpr Rgba kLower { 0.8, 0.4, 0.2, 1.0 };
constexpr Rgba kUpper { 0.2, 0.6, 1.0, 1.0 };

// The blend of a source over a destination with straight alpha, for Normal (2) and Multiply (4), on `grey`
// (one colour component and alpha) or colour channels.
inline Rgba blendOver(uint32_t mode, const Rgba& d, const Rgba& s, double opacity, bool grey)
{
    const int colours = grey ? 1 : 3;
    const int a = grey ? 1 : 3;
    const double srca = s[a] * opacity;
    const double dsta = d[a];
    const double resa = srca + (1 - srca) * dsta;
    Rgba out { 0, 0, 0, 0 };
    for (int c = 0; c < colours; ++c) {
        const double eq = mode == 4 ? s[c] * d[c] : s[c];
        out[c] = resa == 0 ? 0 : (eq * srca * dsta + d[c] * (resa - srca) + s[c] * (resa - dsta)) / resa;
    }
    out[a] = resa;
    return out;
}

// What the two layers give over an empty input, for colour or grey channels.
inline Rgba twoLayerExpected(float upperOpacity, bool grey)
{
    const auto toGrey = [](const Rgba& c) { return Rgba { (c[0] + c[1] + c[2]) / 3, c[3], 0, 0 }; };
    const Rgba lower = grey ? toGrey(kLower) : kLower;
    const Rgba upper = grey ? toGrey(kUpper) : kUpper;
    const Rgba below = blendOver(kBlendMultiply, Rgba { 0, 0, 0, 0 }, lower, 1.0, grey);
    return blendOver(BlendNormal, below, upper, upperOpacity, grey);
}

} // namespace Qvx::PaintEngine::Test
