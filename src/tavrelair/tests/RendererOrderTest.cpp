// The render worker against the scripted engine double: what reaches the engine, in which order.
#include "EngineDouble.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/PackageDesc.h"
#include "tavrelair/src/RenderCallbacks.h"
#include "tavrelair/src/RenderResultNumerical.h"
#include "tavrelair/src/Renderer.h"

#include <QLibrary>
#include <gtest/gtest.h>
#include <mutex>

using namespace TavrelAir;
using EngineDouble::Call;

namespace {

// Inputs amount (uid 1) and $outputsize (uid 3); outputs a (image, uid 10) and value (float, uid 20); a second
// graph likewise with uids above 100, so that both link without renames.
const char* const graphXml = R"(<tvsdescription asmuid="1"><graphs><graph pkgurl="pkg://g">
  <outputs>
    <output uid="10" identifier="a" width="256" height="256"/>
    <output uid="20" identifier="value" type="0"/>
  </outputs>
  <inputs>
    <input type="0" identifier="amount" uid="1" default="0.25" alteroutputs="10,20"/>
    <input type="8" identifier="$outputsize" uid="3" default="8,8" alteroutputs="10,20"/>
  </inputs>
</graph><graph pkgurl="pkg://h">
  <outputs>
    <output uid="110" identifier="a" width="256" height="256"/>
    <output uid="120" identifier="value" type="0"/>
  </outputs>
  <inputs>
    <input type="0" identifier="amount" uid="101" default="0.25" alteroutputs="110,120"/>
    <input type="8" identifier="$outputsize" uid="103" default="8,8" alteroutputs="110,120"/>
  </inputs>
</graph></graphs></tvsdescription>)";

class RendererOrderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        script.inputUids = { 1, 3, 101, 103 };
        script.outputUids = { 10, 20, 110, 120 };
        EngineDouble::install(&script);
        EngineDouble::clearCalls();
    }
    void TearDown() override { EngineDouble::install(nullptr); }
    GraphInstance::SPtr instance(int graph = 0) { return GraphInstance::create(&package.graphs[std::size_t(graph)]); }
    static void setAmount(GraphInstance& g, float value)
    {
        static_cast<InputInstanceNumerical<float>*>(g.inputs[0])->setValue(value);
    }
    // Value pushes, output requests and starts, as "name option [indices]".
    static std::vector<std::string> traffic()
    {
        std::vector<std::string> out;
        for (const Call& call : EngineDouble::calls()) {
            std::string name;
            if (call.name == "tavrelHandlePushSetInput")
                name = "value";
            else if (call.name == "tavrelHandlePushOutputs")
                name = "outputs";
            else if (call.name == "tavrelHandleStart")
                name = "start";
            else if (call.name == "tavrelHandleFlush")
                name = "flush";
            else
                continue;
            std::string text = name + " " + std::to_string(call.argument);
            for (std::uint32_t i : call.indices)
                text += " " + std::to_string(i);
            out.push_back(text);
        }
        return out;
    }

    EngineDouble::Script script;
    PackageDesc package { nullptr, 0, graphXml, FormatOptions() };
};

TEST_F(RendererOrderTest, OnePassSendsValuesRequestsHintsThenStarts)
{
    GraphInstance::SPtr g = instance();
    Renderer renderer;
    setAmount(*g, 0.5f);
    ASSERT_TRUE(renderer.push(*g));
    ASSERT_NE(renderer.run(0, 0), 0u);
    // Changed inputs in input order (a value push: index, type), both outputs in one request, then the hint
    // of the ordinary input only, the requests once more, and the start.
    EXPECT_EQ(traffic(),
        (std::vector<std::string> { "flush 0", "value 0 0 0", "value 0 1 8", "outputs 0 0 1", "value 2048 0 0",
            "outputs 2048 0 1", "start 0" }));
    FrameworkPtr<RenderResultBase> number(g->outputs[1]->grabResult());
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->type, Float);

    // The second pass sends the one changed value; the link and the handle stay.
    EngineDouble::clearCalls();
    setAmount(*g, 0.75f);
    renderer.push(*g);
    renderer.run(0, 0);
    EXPECT_EQ(traffic(),
        (std::vector<std::string> {
            "flush 0", "value 0 0 0", "outputs 0 0 1", "value 2048 0 0", "outputs 2048 0 1", "start 0" }));
    EXPECT_TRUE(EngineDouble::callsNamed("tavrelHandleInit").empty());
}

TEST_F(RendererOrderTest, AThousandPushesAndOneRunLinkAndStartOnce)
{
    GraphInstance::SPtr g = instance();
    Renderer renderer;
    for (int i = 0; i < 1000; ++i) {
        setAmount(*g, float(i));
        ASSERT_TRUE(renderer.push(*g));
    }
    renderer.run(0, 0);
    EXPECT_EQ(EngineDouble::callsNamed("tavrelHandleInit").size(), 1u);
    EXPECT_EQ(EngineDouble::callsNamed("tavrelHandleStart").size(), 1u);
    // One batch per push, each with its own value: 1000 value pushes plus the output size.
    std::size_t values = 0;
    for (const Call& call : EngineDouble::callsNamed("tavrelHandlePushSetInput"))
        values += call.argument == 0;
    EXPECT_EQ(values, 1001u);
    EXPECT_EQ(EngineDouble::callsNamed("tavrelHandlePushSetInput").size(), 1002u) << "one hint";
}

TEST_F(RendererOrderTest, HoldStopsTheStartAndResumeRendersTheRest)
{
    GraphInstance::SPtr g = instance();
    Renderer renderer;
    script.blockInStart = true;
    renderer.push(*g);
    const std::uint32_t uid = renderer.run(RunAsynchronous, 0);
    ASSERT_TRUE(script.waitForStart());
    EXPECT_EQ(renderer.impl().workerState(), Details::RendererImpl::Rendering);
    EXPECT_TRUE(renderer.isPending(uid));
    renderer.hold();
    renderer.resume();
    renderer.waitIdle();
    // The interrupted job was started again without being pushed again.
    EXPECT_EQ(script.starts, 2);
    EXPECT_EQ(EngineDouble::callsNamed("tavrelHandleFlush").size(), 1u);
    EXPECT_FALSE(renderer.isPending(uid));
    EXPECT_EQ(renderer.impl().queuedJobCount(), 0u);
    FrameworkPtr<RenderResultBase> number(g->outputs[1]->grabResult());
    EXPECT_NE(number, nullptr);
}

TEST_F(RendererOrderTest, CancelWithFollowersAnswersOnceAndDestroyingMidStartStops)
{
    GraphInstance::SPtr a = instance(), b = instance();
    auto renderer = std::make_unique<Renderer>();
    script.blockInStart = true;
    renderer->push(*a);
    const std::uint32_t first = renderer->run(RunAsynchronous, 0);
    ASSERT_TRUE(script.waitForStart());
    renderer->push(*b);
    const std::uint32_t second = renderer->run(RunAsynchronous, 0);
    EXPECT_TRUE(renderer->isPending(first));
    EXPECT_TRUE(renderer->isPending(second));
    EXPECT_TRUE(renderer->cancel(0));
    EXPECT_FALSE(renderer->cancel(0)) << "nothing left to cancel";
    EXPECT_FALSE(renderer->isPending(first));
    EXPECT_FALSE(renderer->isPending(second));

    // A new job blocked in the engine when the renderer goes: the stop ends the start, the loop drains. The
    // stopped start clears the block as it leaves, so the cancelled jobs are drained before it is set again.
    renderer->waitIdle();
    {
        std::lock_guard<std::mutex> guard(script.lock);
        script.blockInStart = true;
    }
    renderer->push(*a);
    a->outputs[0]->flagAsDirty();
    renderer->push(*a);
    renderer->run(RunAsynchronous, 0);
    ASSERT_TRUE(script.waitForStart());
    renderer.reset();
    EXPECT_FALSE(EngineDouble::callsNamed("tavrelHandleStop").empty());
    EXPECT_FALSE(EngineDouble::callsNamed("tavrelHandleRelease").empty());
    EXPECT_FALSE(EngineDouble::callsNamed("tavrelContextRelease").empty());
}

TEST_F(RendererOrderTest, ALibrarySwitchThatFailsKeepsRenderingOnThePreviousEngine)
{
    GraphInstance::SPtr g = instance();
    Renderer renderer;
    renderer.push(*g);
    renderer.run(0, 0);
    QLibrary incomplete(QStringLiteral(LIMNEX_TEST_ENGINE_INCOMPLETE));
    ASSERT_TRUE(incomplete.load()) << incomplete.errorString().toStdString();
    EXPECT_FALSE(renderer.switchEngineLibrary(&incomplete));
    EXPECT_EQ(renderer.impl().graphStateCount(), 0u) << "the states go either way";

    EngineDouble::clearCalls();
    setAmount(*g, 2.f);
    ASSERT_TRUE(renderer.push(*g));
    renderer.run(0, 0);
    // Everything is sent again, to a new link on the double.
    EXPECT_EQ(EngineDouble::callsNamed("tavrelHandleInit").size(), 1u);
    EXPECT_EQ(EngineDouble::callsNamed("tavrelHandleStart").size(), 1u);
    FrameworkPtr<RenderResultBase> number(g->outputs[1]->grabResult());
    EXPECT_NE(number, nullptr);
}

// Records the runs whose outputs came, in order.
class RunRecorder : public RenderCallbacks
{
public:
    void outputComputed(std::uint32_t runUid, std::uint64_t, GraphInstance*, OutputInstance*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        runs.push_back(runUid);
    }
    std::mutex lock;
    std::vector<std::uint32_t> runs;
};

// A pending job P (rendering, held in the engine's start) and a new job N pushed while it renders.
TEST_F(RendererOrderTest, ReplacingRunsByPendingJobNewRequestAndFlags)
{
    struct Case
    {
        const char* name;
        bool sameInstance;
        std::uint32_t flags;
        std::vector<char> order;
    };
    const std::vector<Case> cases = {
        { "replace, same output: nothing of P is kept", true, RunReplace, { 'N' } },
        { "replace, other output: P's copy goes first", false, RunReplace, { 'P', 'N' } },
        { "first, other output: P's copy follows", false, RunFirst, { 'N', 'P' } },
        { "first, same output: without replace P's request is kept", true, RunFirst, { 'N', 'P' } },
        { "neither: nothing is cancelled", false, 0, { 'P', 'N' } },
        { "preserve: the rendering job is left alone", false, RunReplace | RunPreserveCurrent, { 'P', 'N' } },
        { "preserve, same output", true, RunReplace | RunPreserveCurrent, { 'P', 'N' } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecorder recorder;
        GraphInstance::SPtr a = instance(), b = instance(1);
        for (GraphInstance* g : { a.get(), b.get() })
            g->outputs[0]->enabled = false;
        Renderer renderer;
        renderer.setRenderCallbacks(&recorder);
        {
            std::lock_guard<std::mutex> guard(script.lock);
            script.blockInStart = true;
        }
        renderer.push(*a);
        const std::uint32_t p = renderer.run(RunAsynchronous, 0);
        ASSERT_TRUE(script.waitForStart());
        GraphInstance& next = c.sameInstance ? *a : *b;
        setAmount(next, 9.f);
        next.outputs[1]->flagAsDirty();
        ASSERT_TRUE(renderer.push(next));
        const std::uint32_t n = renderer.run(RunAsynchronous | c.flags, 0);
        script.unblock();
        renderer.waitIdle();
        std::vector<char> order;
        for (std::uint32_t uid : recorder.runs)
            order.push_back(uid == p ? 'P' : uid == n ? 'N' : '?');
        EXPECT_EQ(order, c.order);
        while (RenderResultBase* result = a->outputs[1]->grabResult())
            frameworkDelete(result);
        while (RenderResultBase* result = b->outputs[1]->grabResult())
            frameworkDelete(result);
    }
}

} // namespace
