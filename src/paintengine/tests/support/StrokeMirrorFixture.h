#pragma once

// A test action kind for action stacks and paint layers: per channel one node that reads the action's input and
// gives its result (the action base passes the input through where the action does not act). A harness whose factory
// makes paint layers and these actions, and helpers to build a texture set of paint layers with content and mask
// stacks.

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintengine/src/mirrors/EngineLayerColor.h"
#include "paintengine/src/mirrors/EngineStackActions.h"
#include "paintengine/tests/support/MirrorFixture.h"

namespace Qvx::PaintEngine::Test {

class TestAction : public EngineActionBase
{
public:
    class Branch : public EngineActionBase::DagBranch
    {
    public:
        Branch(TestAction& owner, uint32_t channel)
            : EngineActionBase::DagBranch(owner, channel)
            , node(&owner, channel)
        {
            node.input(0).connect(&inputBridge);
            resultBridge.connect(&node);
        }
        void update(EngineChannelChange& change) override { node.invalidateChannels(change); }
        TestNode node;
    };

    TestAction(EngineObjectBase* parent, DataObjectBase* snapshot)
        : EngineActionBase(parent, snapshot)
    {
        if (failNextConstruction) {
            failNextConstruction = false;
            throw std::runtime_error("action construction failed");
        }
        ++alive;
    }
    ~TestAction() override { --alive; }
    DagBranch* createBranch(uint32_t channel) override { return new Branch(*this, channel); }
    Branch* branch(uint32_t channel) const
    {
        const auto it = branches().find(channel);
        return it == branches().end() ? nullptr : static_cast<Branch*>(it->second);
    }

    static inline int alive = 0;
    static inline bool failNextConstruction = false;
};

inline std::unique_ptr<DataActionFill> makeAction(uint64_t uid, uint32_t channels = ~0u)
{
    auto action = std::make_unique<DataActionFill>();
    action->uid = uid;
    action->enabled = true;
    action->channelTypes = channels;
    return action;
}

inline std::unique_ptr<DataStackActions> makeActionStack(uint64_t& uid, int actions)
{
    auto stack = std::make_unique<DataStackActions>();
    stack->uid = uid++;
    for (int i = 0; i < actions; ++i)
        stack->items.pushBack(makeAction(uid++));
    return stack;
}

inline void registerPaintLayerRows(EngineFactory& factory)
{
    factory.registerType<DataLayerColor, EngineLayerColor>();
    factory.registerType<DataActionFill, TestAction>();
}

// A document of one texture set with the channels and one paint layer; uids from 100.
struct PaintLayerDocument
{
    explicit PaintLayerDocument(const std::vector<DataChannelType>& channels)
    {
        source = std::make_unique<DataDocument>();
        source->uid = 1;
        source->materials.pushBack(makeTextureSet(uid, channels, 1));
    }
    DataStackLayers& layers() const { return *source->materials[0]->stacks[0]->stack; }
    DataLayerColor& layer() const { return static_cast<DataLayerColor&>(*layers().items[0]); }

    uint64_t uid = 100;
    std::unique_ptr<DataDocument> source;
};

} // namespace Qvx::PaintEngine::Test
