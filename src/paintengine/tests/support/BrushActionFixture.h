#pragma once

// A brush action kind for tests, and a document of one texture set whose paint layer holds one such action with
// a uniform transparency source, a brush with a stroke emitter and two strokes.

#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/tests/support/StrokeMirrorFixture.h"

#include <functional>
#include <memory>
#include <stdexcept>

namespace Qvx::PaintEngine::Test {

using namespace PaintData;

// A brush action kind whose branches read one stamps node keyed {0, none, the channel's transparent source}
// (as the eraser keys it), and the input directly when no source covers the channel.
class TestBrushAction : public EngineActionBrushBase
{
public:
    class Branch : public EngineActionBrushBase::DagBranch
    {
    public:
        Branch(TestBrushAction& owner, uint32_t channel)
            : DagBranch(owner, channel)
            , test(owner)
        {
            rewire();
        }
        void applyChange(EngineChannelChange& change) override
        {
            DagBranch::applyChange(change);
            if (test.rewireOnChange)
                rewire();
        }
        EngineDagNodeStamps* createStampsNode(const StampsNodeKey& key) override
        {
            return test.createNothing ? nullptr : DagBranch::createStampsNode(key);
        }
        void rewire()
        {
            EngineSourceBase* source = test.sourceFor(channel);
            if (!source) {
                releaseStampsNode();
                resultBridge.asLink()->connect(inputBridge.asPin());
                return;
            }
            acquireStampsNode({ 0, nullptr, source });
            resultBridge.connect(stampsNode);
        }
        TestBrushAction& test;
    };

    TestBrushAction(EngineObjectBase* parent, DataObjectBase* snapshot)
        : EngineActionBrushBase(parent, snapshot)
        , pools(nullptr, budgets())
    {
    }
    static EngineBudgets budgets()
    {
        EngineBudgets b {};
        b.fill(uint64_t(64) << 20);
        return b;
    }
    DagBranch* createBranch(uint32_t channel) override { return new Branch(*this, channel); }
    EngineStampPagePools& stampPagePools() override { return pools; }
    EngineStampDrawing& stampDrawing() override
    {
        if (!drawing)
            throw std::logic_error("no stamp drawing given to the test action");
        return *drawing;
    }
    Branch* branch(uint32_t channel) { return static_cast<Branch*>(branchFor(channel)); }

    EngineStampPagePools pools;
    bool rewireOnChange = true;
    bool createNothing = false;
    EngineStampDrawing* drawing = nullptr;
};

inline std::unique_ptr<DataSourceUniform> makeSource(uint64_t uid, uint32_t channels)
{
    auto s = std::make_unique<DataSourceUniform>();
    s->uid = uid;
    s->channelTypes = channels;
    s->opacity = 1.f;
    return s;
}

// A stroke in UV space along a row of its own (by uid), one key per 0.2 in u.
inline std::unique_ptr<DataStroke> makeStroke(uint64_t uid, int points, uint32_t duplicates = 0)
{
    auto s = std::make_unique<DataStroke>();
    s->uid = uid;
    s->randomSeed = uint32_t(uid);
    s->duplicateCount = duplicates;
    s->viewMatrix = Matrix4::Identity();
    s->projectionMatrix = Matrix4::Identity();
    s->duplicateMatrix = Matrix4::Identity();
    for (int i = 0; i < points; ++i) {
        DataStrokeKey k;
        k.position = Float2(0.1f + 0.2f * float(i), 0.1f + 0.1f * float(uid % 8));
        k.time = float(i);
        s->points.push_back(k);
    }
    return s;
}

inline std::unique_ptr<DataBrush> makeBrush(uint64_t uid, uint64_t emitterUid)
{
    auto b = std::make_unique<DataBrush>();
    b->uid = uid;
    b->flow = 1.0f;
    b->brushSize = 0.04f;
    b->brushSizeSpace = DataBrushSizeSpace_Texture;
    b->alignment = DataBrushAlignment_UV;
    if (emitterUid) {
        auto e = std::make_unique<DataEmitterStroke>();
        e->uid = emitterUid;
        e->spacing = 0.25f;
        b->stampsEmitter.reset(std::move(e));
    }
    return b;
}

constexpr uint32_t kColour = DataChannelType_BaseColor;
constexpr uint32_t kHeight = DataChannelType_Height;

// One texture set with a paint layer whose content stack holds one brush action of the test kind: a uniform
// source for every channel, a brush with a stroke emitter and two strokes.
struct BrushScene
{
    // `actionRow` may register another action kind for the document's paint action (the first row wins).
    explicit BrushScene(const std::function<void(EngineFactory&)>& actionRow = {})
        : engine([&actionRow](EngineFactory& f) {
            if (actionRow)
                actionRow(f);
            f.registerType<DataLayerColor, EngineLayerColor>();
            f.registerType<DataActionPaint, TestBrushAction>();
            f.registerType<DataEmitterStroke, EngineEmitterStroke>();
        })
    {
        source = std::make_unique<DataDocument>();
        source->uid = 1;
        source->materials.pushBack(makeTextureSet(uid, { DataChannelType_BaseColor, DataChannelType_Height }, 1));
        auto stack = std::make_unique<DataStackActions>();
        stack->uid = uid++;
        auto paint = std::make_unique<DataActionPaint>();
        paint->uid = 500;
        paint->enabled = true;
        paint->channelTypes = ~0u;
        paint->opacity = 1.f;
        paint->projMatrix = Matrix3::Identity();
        paint->sourceTransparent.pushBack(makeSource(510, ~0u));
        paint->brush.reset(makeBrush(520, 521));
        paint->strokes.pushBack(makeStroke(530, 2));
        paint->strokes.pushBack(makeStroke(531, 2));
        stack->items.pushBack(std::move(paint));
        layer().enabled = true;
        layer().actions.reset(std::move(stack));
    }
    DataLayerColor& layer() const
    {
        return static_cast<DataLayerColor&>(*source->materials[0]->stacks[0]->stack->items[0]);
    }
    DataActionPaint& doc() const { return static_cast<DataActionPaint&>(*layer().actions->items[0]); }
    DataStroke& stroke(std::size_t i) const { return *doc().strokes[i]; }
    // A brush-action field of the document action, committed.
    void commitDoc(uint32_t field) { engine.commit(static_cast<const DataActionBrushBase&>(doc()), field); }
    TestBrushAction* action() const { return engine.mirror<TestBrushAction>(500); }
    void load() { engine.setDocument(*source); }
    // The commit step of the action alone; the nodes it invalidated are evaluated by `evaluate` (a frame's
    // update step) and the pending list emptied.
    void commitAction(const std::function<void(uint64_t)>& evaluate = {})
    {
        EngineUpdateContext update { &engine.context, ++engine.updateNumber };
        action()->commitChanges(update);
        if (evaluate)
            evaluate(engine.updateNumber);
        engine.root->discardPendingNodes();
    }
    // Gives the emitter one evaluator: stamps emitted so far.
    void emitSome()
    {
        EngineEmitterBase* e = action()->emitter();
        ASSERT_NE(e, nullptr);
        e->appendEvaluator(e->createEvaluatorUV(action()->stampPagePools(), 0));
    }

    uint64_t uid = 100;
    std::unique_ptr<DataDocument> source;
    MirrorHarness engine;
};

} // namespace Qvx::PaintEngine::Test
