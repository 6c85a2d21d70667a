#pragma once

// A test action that blends one uniform colour over its input at Normal with its own opacity, its engine
// mirror (a uniform node and a blend node per channel), and action stacks made of such actions.

#include "paintdata/src/DataActions.h"
#include "paintdata/src/PaintDataClassMacros.h"
#include "paintengine/src/mirrors/EngineActionBase.h"
#include "paintengine/src/tiles/EngineDagNodeBlend.h"
#include "paintengine/src/tiles/EngineDagNodeUniform.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine::Test {

// clang-format off
#define QVX_TEST_COLOUR_ACTION_FIELDS_(F) \
    F(float, red, 0) \
    F(float, green, 0) \
    F(float, blue, 0) \
    F(float, alpha, 0) \
    F(float, opacity, 0)
// clang-format on

// An action that blends one colour over its input at Normal.
class TestColourAction : public PaintData::DataActionBase
{
    QVX_DATA_CLASS(TestColourAction)
    QVX_PAINTDATA_MEMBERS(QVX_TEST_COLOUR_ACTION_FIELDS_)
};
// Its descriptor is defined once, in ColourActionFixture.cpp.

// Its mirror: per channel a uniform node blended over the action's input by a Normal blend node.
class ColourActionMirror : public EngineActionBase
{
public:
    class Branch : public EngineActionBase::DagBranch
    {
    public:
        Branch(ColourActionMirror& owner, uint32_t channel)
            : EngineActionBase::DagBranch(owner, channel)
            , uniform(&owner, channel)
            , blend(&owner, channel, { BlendNormal, owner.data().opacity })
        {
            const TestColourAction& d = owner.data();
            uniform.value = { d.red, d.green, d.blue, d.alpha };
            blend.input(0).connect(&inputBridge);
            blend.input(1).connect(&uniform);
            resultBridge.connect(&blend);
        }
        void update(EngineChannelChange& change) override
        {
            uniform.invalidateChannels(change);
            blend.invalidateChannels(change);
        }
        EngineDagNodeUniform uniform;
        EngineDagNodeBlend blend;
    };

    using EngineActionBase::EngineActionBase;
    DagBranch* createBranch(uint32_t channel) override { return new Branch(*this, channel); }
    const TestColourAction& data() const { return static_cast<const TestColourAction&>(*snapshot()); }
};

// An action stack of enabled colour actions for every channel, each (colour, opacity); uids from `uid` upwards.
inline std::unique_ptr<PaintData::DataStackActions> makeColourActions(
    uint64_t& uid, const std::vector<std::pair<std::array<double, 4>, double>>& actions)
{
    auto stack = std::make_unique<PaintData::DataStackActions>();
    stack->uid = uid++;
    for (const auto& [colour, opacity] : actions) {
        auto a = std::make_unique<TestColourAction>();
        a->uid = uid++;
        a->enabled = true;
        a->channelTypes = ~0u;
        a->red = float(colour[0]);
        a->green = float(colour[1]);
        a->blue = float(colour[2]);
        a->alpha = float(colour[3]);
        a->opacity = float(opacity);
        stack->items.pushBack(std::move(a));
    }
    return stack;
}

} // namespace Qvx::PaintEngine::Test
