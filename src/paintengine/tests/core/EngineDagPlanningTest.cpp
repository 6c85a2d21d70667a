// How a frame plans its render jobs: which jobs a cache serves, which are skipped, which chains draw onto a
// background, which blends merge, how many reads each output gets, and the pixel format of each output.

#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/tests/support/EngineTestDoubles.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using Testing::TestGraph;
using C = EngineDagNodeContext;

// Stands for "not checked" in the tables below. It lies outside the node indexes, which start at
// 0, and differs from -1, which is a real expectation there: no job, no producer or no chain.
constexpr int kAny = -100;
constexpr uint32_t kMask = 0; // the mask channel
constexpr uint32_t kColor = 1;

// A node with given traits that does not read the inputs in `unread` (one bit per input number).
class PlanNode : public EngineDagNodeBase
{
public:
    // The traits go through jobTraits() into the flags of the node's job, so a test picks the
    // planning rules that apply to a node by its trait bits alone.
    PlanNode(EngineCompositingBase* owner, uint32_t channel, uint32_t traits, uint32_t unread)
        : EngineDagNodeBase(owner, channel)
        , traits_(traits)
        , unread_(unread)
    {
    }
    uint32_t jobTraits() const override { return traits_; }
    // The bound on the index comes first because shifting a 32-bit value by 32 or more is
    // undefined, so inputs from 32 on count as read. With unread 0b110, input 0 is read while
    // inputs 1 and 2 are not, and planning does not follow those two upstream.
    bool usesInput(uint32_t index) const override { return index >= 32 || !((unread_ >> index) & 1u); }
    void createTileRenderer(EngineNodeRenderContext&) override { }
    void adjustOutputFormat(OglUtils::OglFormatInfo& format) override
    {
        // Without the flag the format stays as the channel decided it. With it just the type
        // changes, and the component count is kept.
        if (floatOutput)
            format.type = GL_FLOAT;
    }
    bool floatOutput = false;

private:
    uint32_t traits_;
    uint32_t unread_;
};

// An output of the given kind reading what its test connects it to.
class TestOutput : public EngineOutput
{
public:
    explicit TestOutput(int32_t kind = PostProcessSettings::Flattened)
        : EngineOutput(EngineChannelOutputRequest {}, settingsOfKind(kind), 1)
    {
    }
    // Static because it runs while the base class is still waiting for its constructor arguments,
    // when no member of this object may be used yet.
    static PostProcessSettings settingsOfKind(int32_t kind)
    {
        PostProcessSettings s;
        s.kind = kind;
        return s;
    }
};

// A 2048 x 2048 RGBA8 cache without tile surfaces: planning looks at its presence and its format only.
EngineTiledSurface emptyCache()
{
    // Its four components differ from the two that a node on a channel without a format entry
    // gets. The cached node in the table, which expects 4, thereby shows that its job takes the
    // format from the cache.
    return EngineTiledSurface(nullptr, kTileGridMode, { 2048, 2048, 0, GL_RGBA8 });
}

struct NodeSpec
{
    // These bits are the starting flags of the node's job; planning adds to them and clears some
    // of them.
    uint32_t traits;
    uint32_t channel = kColor;
    // -1 has all bits set and means the cache is up to date, 2 stands for appended content, 4 for
    // changed regions, and 0 leaves nothing of the cache usable.
    int32_t keep = 0; // keep mask since the node's last render
    uint32_t unread = 0;
    bool cached = false;
    bool kept = false; // the cache scheduler keeps the output
};
struct Edge
{
    // Consumer and producer are indexes into the nodes of the case. All nodes exist before the
    // first edge is connected, so an edge may name them in either order.
    int consumer;
    uint32_t input;
    int producer;
};
struct OutputSpec
{
    int node;
    int32_t kind = 0;
    int32_t alphaMode = 0; // 3 makes a tiled kind read the whole output
    // An output that is not pending is still connected and passed to settleJobs, but it asks for
    // no job and must not count as a reader.
    bool pending = true;
    // May differ from `node`: an output connected to a skipped blend ends up reading the job that
    // the blend passes through.
    int reads = kAny; // the node whose job the output reads after planning, -1 none
};
struct Expect
{
    int node;
    bool hasJob = true;
    // All bits of `set` must be present and all bits of `clear` absent. The default 0 for either
    // one checks nothing, and flags named in neither are free.
    uint32_t set = 0;
    uint32_t clear = 0;
    int chainHead = kAny; // node index, -1 none
    int readers = kAny;
    // May be shorter than the job's input list; the inputs past its end are then not compared.
    std::vector<int> inputs = {}; // producer node per input after planning, -1 none, kAny not checked
    int components = kAny;
};
struct Case
{
    const char* name;
    std::vector<NodeSpec> nodes;
    std::vector<Edge> edges;
    std::vector<OutputSpec> outputs;
    std::vector<Expect> expect;
    // The expected result of settleJobs. The region-change cases expect false although their nodes
    // do get jobs.
    bool rendersSomething = true;
};

// Builds the graph of a case and plans one frame of it in the constructor, in the order a frame
// needs: graph, caches and keep masks, outputs, jobs upstream of the outputs, then settling.
// Afterwards the test just inspects the members.
class Planned
{
public:
    explicit Planned(const Case& c)
    {
        for (const NodeSpec& s : c.nodes)
            nodes.push_back(std::make_unique<PlanNode>(&g.owner, s.channel, s.traits, s.unread));
        for (const Edge& e : c.edges)
            nodes[std::size_t(e.consumer)]->input(e.input).connect(nodes[std::size_t(e.producer)].get());
        // The graph settles before caches and keep masks are set, so that the frame starts from
        // exactly the state the case describes and not from what connecting the nodes left behind.
        g.settle();
        for (std::size_t i = 0; i < c.nodes.size(); ++i) {
            if (c.nodes[i].cached)
                nodes[i]->setCache(emptyCache());
            nodes[i]->setContentMask(c.nodes[i].keep);
        }
        std::vector<EngineDagNodeBase*> requested;
        for (const OutputSpec& o : c.outputs) {
            auto out = std::make_unique<TestOutput>(o.kind);
            out->settings.alphaMode = o.alphaMode;
            out->connect(nodes[std::size_t(o.node)].get());
            out->needsUpdate = o.pending;
            // Pending outputs are the roots of the frame. Their nodes get jobs here, and the
            // upstream walk gives jobs to whatever those nodes read, so a node that is neither
            // requested nor reached stays without one.
            if (o.pending) {
                jobs.frameContext(*nodes[std::size_t(o.node)]);
                requested.push_back(nodes[std::size_t(o.node)].get());
            }
            outputList.push_back(out.get());
            outputs.push_back(std::move(out));
        }
        // Fills `order` with producers ahead of their consumers, which settleJobs relies on. An
        // unread input ends the walk on that branch, and so does a cache that serves its node.
        orderJobsUpstream(requested, jobs, order);
        // Sets by hand what the cache scheduler would decide. It has to come after the jobs exist
        // and before settleJobs, which drops input-0 reuse when the input is kept. A node that got
        // no job is passed over.
        for (std::size_t i = 0; i < c.nodes.size(); ++i)
            if (c.nodes[i].kept && nodes[i]->job())
                nodes[i]->job()->flags |= C::Kept;
        rendersSomething = settleJobs(order, outputList);
    }
    // Turns a job back into the node index used in the tables. A null job and a job belonging to
    // none of the nodes both give -1, the tables' "none".
    int indexOf(const EngineDagNodeContext* job) const
    {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (job && nodes[i]->job() == job)
                return int(i);
        return -1;
    }

    // Members are destroyed in reverse order, so this one goes last: the nodes were built with a
    // pointer to its owner. The jobs go before the outputs and the outputs before the nodes.
    TestGraph g;
    std::vector<std::unique_ptr<PlanNode>> nodes;
    std::vector<std::unique_ptr<TestOutput>> outputs; // destroyed after the jobs: they unlink first
    // Frame stamp 1 on a set of 2^11 x 2^11 texels, that is 2048 x 2048 or 2 x 2 tiles of 1024,
    // without a channel format table.
    EngineDagFrameJobs jobs { 1, { 11, 11, nullptr, 0 } };
    std::vector<EngineOutput*> outputList;
    // Points into `jobs` without owning anything, so the entries are good until the jobs are
    // cleared or restarted.
    std::vector<EngineDagNodeContext*> order;
    bool rendersSomething = false;
};

// In the first case the blend, node 3, has unread 0b110. The walk follows its input 0 alone, so
// nodes 1 and 2 get no job. The blend is then marked Bypassed with 0 readers, and its output moves
// to node 0, which ends with 1 reader.
TEST(EngineDagPlanning, SmallGraphsPlanTheirJobs)
{
    // Traits: 0x18 a filter, 0x19 a blend that draws nothing of its own, 0x38 a Normal-mode layer blend, 0x3A
    // the same at opacity 1 without mask, 0x1c a premultiplied paint blend at opacity 1, 0x4F8 a stamp node.
    const Case cases[] = {
        { "a blend reading neither content nor mask is skipped to its background",
            { { 0x18 }, { 0x18 }, { 0x18 }, { 0x19, kColor, 0, 0b110 } }, { { 3, 0, 0 }, { 3, 1, 1 }, { 3, 2, 2 } },
            { { 3, 0, 0, true, 0 } },
            { { 3, true, C::Bypassed, 0, kAny, 0 }, { 0, true, C::ReadByOutput | C::ReadByFullOutput, 0, kAny, 1 },
                { 1, false }, { 2, false } } },
        { "a blend not reading its background is skipped to its content",
            { { 0x18 }, { 0x18 }, { 0x19, kColor, 0, 0b001 } }, { { 2, 0, 0 }, { 2, 1, 1 } }, { { 2, 0, 0, true, 1 } },
            { { 2, true, C::Bypassed }, { 0, false }, { 1, true, C::ReadByOutput, 0, kAny, 1 } } },
        { "a Normal group at opacity 1 gives its background to the chain of its layers",
            // 0 background, 1 and 2 layer contents, 3 and 4 the layers' blends, 5 the group's blend, 6 a reader.
            { { 0x18 }, { 0x18 }, { 0x18 }, { 0x38 }, { 0x38 }, { 0x3A }, { 0x18 } },
            { { 3, 1, 1 }, { 4, 0, 3 }, { 4, 1, 2 }, { 5, 0, 0 }, { 5, 1, 4 }, { 6, 0, 5 } }, { { 6, 0, 0, true, 6 } },
            { { 5, true, C::Bypassed, 0, kAny, 0 }, { 3, true, C::ChainBackground, C::Bypassed, 3, 1, { 0, 1 } },
                { 4, true, C::ManyRenderedInputs, C::ChainBackground, 3, 1, { 3, 2 } },
                { 6, true, 0, 0, kAny, 1, { 4 } }, { 0, true, 0, 0, kAny, 1 } } },
        { "the same group read by an output is not skipped",
            { { 0x18 }, { 0x18 }, { 0x18 }, { 0x38 }, { 0x38 }, { 0x3A }, { 0x18 } },
            { { 3, 1, 1 }, { 4, 0, 3 }, { 4, 1, 2 }, { 5, 0, 0 }, { 5, 1, 4 }, { 6, 0, 5 } },
            { { 6, 0, 0, true, 6 }, { 5, 0, 0, true, 5 } },
            { { 5, true, C::ReadByOutput, C::Bypassed, kAny, 2, { 0, 4 } },
                { 3, true, 0, C::ChainBackground, 3, 1, { -1, 1 } }, { 6, true, 0, 0, kAny, 1, { 5 } } } },
        { "two paint blends at opacity 1 with one mask merge their stamps",
            // 0 background, 1 mask, 2 and 4 stamps, 3 and 5 their blends.
            { { 0x18 }, { 0x18 }, { 0x4F8 }, { 0x1c }, { 0x4F8 }, { 0x1c } },
            { { 3, 0, 0 }, { 3, 1, 2 }, { 3, 2, 1 }, { 5, 0, 3 }, { 5, 1, 4 }, { 5, 2, 1 } }, { { 5, 0, 0, true, 5 } },
            { { 3, true, C::Bypassed, 0, kAny, 0, { -1, -1, -1 } },
                { 4, true, C::ChainBackground | C::ReusesInput0, 0, 4, 1, { 2 } },
                { 2, true, 0, C::ReusesInput0 | C::ChainBackground, 2, 1 },
                { 5, true, C::ManyRenderedInputs, C::Bypassed, kAny, 1, { 0, 4, 1 } }, { 0, true, 0, 0, kAny, 1 },
                { 1, true, 0, 0, kAny, 1 } } },
        { "two paint blends with different masks do not merge",
            { { 0x18 }, { 0x18 }, { 0x4F8 }, { 0x1c }, { 0x4F8 }, { 0x1c }, { 0x18 } },
            { { 3, 0, 0 }, { 3, 1, 2 }, { 3, 2, 1 }, { 5, 0, 3 }, { 5, 1, 4 }, { 5, 2, 6 } }, { { 5, 0, 0, true, 5 } },
            { { 3, true, 0, C::Bypassed, kAny, 1, { 0, 2, 1 } }, { 4, true, 0, C::ChainBackground } } },
        { "a one-component mask producer gives its reader one component",
            { { 0x800000, kMask }, { 0x18, kMask }, { 0x18, kMask } }, { { 1, 0, 0 } },
            { { 1, 0, 0, true, 1 }, { 2, 0, 0, true, 2 } },
            { { 0, true, 0, 0, kAny, 1, {}, 1 }, { 1, true, 0, 0, kAny, 1, {}, 1 },
                { 2, true, 0, 0, kAny, 1, {}, 2 } } },
        { "input-0 reuse stays when an earlier consumer reads the same input",
            { { 0x18 }, { 0x18 }, { 0x98 }, { 0x18 } }, { { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 1 }, { 3, 1, 2 } },
            { { 3, 0, 0, true, 3 } }, { { 2, true, C::ReusesInput0 }, { 0, true, 0, 0, kAny, 2 } } },
        { "input-0 reuse goes when an output reads the same input", { { 0x18 }, { 0x18 }, { 0x98 }, { 0x18 } },
            { { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 1 }, { 3, 1, 2 } }, { { 3, 0, 0, true, 3 }, { 0, 0, 0, true, 0 } },
            { { 2, true, 0, C::ReusesInput0 }, { 0, true, C::ReadByOutput, 0, kAny, 3 } } },
        { "input-0 reuse goes when the input is kept",
            { { 0x18, kColor, 0, 0, false, true }, { 0x18 }, { 0x98 }, { 0x18 } },
            { { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 1 }, { 3, 1, 2 } }, { { 3, 0, 0, true, 3 } },
            { { 2, true, 0, C::ReusesInput0 } } },
        { "an up-to-date cache serves its node without its inputs",
            { { 0x18 }, { 0x18, kColor, -1, 0, true }, { 0x18 } }, { { 1, 0, 0 }, { 2, 0, 1 } },
            { { 2, 0, 0, true, 2 }, { 1, 0, 0, false, -1 } },
            { { 0, false }, { 1, true, C::Cached, C::PartialChange, kAny, 1, {}, 4 }, { 2, true, 0, 0, kAny, 1 } } },
        { "a partial change redraws only the changed regions where every reader does",
            { { 0x18, kColor, 4 }, { 0x18, kColor, 4, 0, true } }, { { 1, 0, 0 } }, { { 1, 4, 0, true, 1 } },
            { { 1, true,
                  C::ModifiedRegionsOnly | C::ReadByRegionOutput | C::Cached | C::PartialChange | C::RegionChange,
                  C::ReadByFullOutput, kAny, 1 },
                { 0, true, C::ModifiedRegionsOnly | C::RegionChange, C::Cached, kAny, 1 } },
            false },
        { "a whole-output reader asks for the whole output", { { 0x18, kColor, 4 }, { 0x18, kColor, 4, 0, true } },
            { { 1, 0, 0 } }, { { 1, 4, 0, true, 1 }, { 0, 0, 0, true, 0 } },
            { { 1, true, C::ModifiedRegionsOnly | C::ReadByRegionOutput },
                { 0, true, C::ReadByFullOutput, C::ModifiedRegionsOnly, kAny, 2 } },
            false },
        { "a tiled output that premultiplies the flattened image reads the whole output",
            { { 0x18, kColor, 4 }, { 0x18, kColor, 4, 0, true } }, { { 1, 0, 0 } }, { { 1, 4, 3, true, 1 } },
            { { 1, true, C::ReadByFullOutput, C::ReadByRegionOutput } }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Planned p(c);
        EXPECT_EQ(p.rendersSomething, c.rendersSomething);
        for (std::size_t i = 0; i < c.outputs.size(); ++i) {
            // producer() is compared, since the output should already have been moved past any
            // skipped blend. In the second case it is connected to node 2 and reads node 1.
            if (c.outputs[i].reads != kAny) {
                EXPECT_EQ(p.indexOf(p.outputs[i]->producer()), c.outputs[i].reads) << "output " << i;
            }
        }
        for (const Expect& e : c.expect) {
            SCOPED_TRACE(testing::Message() << "node " << e.node);
            EngineDagNodeContext* job = p.nodes[std::size_t(e.node)]->job();
            // Also checks that nodes expected to be left out have no job. On failure the assertion
            // returns from the whole test, so the lines below never use a job that should exist
            // and does not.
            ASSERT_EQ(job != nullptr, e.hasJob);
            if (!job)
                continue;
            EXPECT_EQ(job->flags & e.set, e.set) << std::hex << job->flags;
            EXPECT_EQ(job->flags & e.clear, 0u) << std::hex << job->flags;
            // In the group case both layer blends, nodes 3 and 4, have node 3 as their head. Node
            // 3 carries ChainBackground because it is the one that takes the group's background.
            if (e.chainHead != kAny) {
                EXPECT_EQ(p.indexOf(job->chainHead), e.chainHead);
            }
            // Consumers and pending outputs count alike. Where nodes 1 and 2 and an output all
            // read node 0 the count is 3, while a bypassed job is expected at 0 because its
            // readers have moved on.
            if (e.readers != kAny) {
                EXPECT_EQ(job->readerCount, uint32_t(e.readers));
            }
            // The inputs as planning left them, not as the edges connected them. In the merge case
            // node 5 was connected to nodes 3, 4 and 1 and ends up reading 0, 4 and 1, because the
            // merged blend 3 drops out and its stamp 2 becomes input 0 of stamp 4.
            for (std::size_t i = 0; i < e.inputs.size(); ++i) {
                if (e.inputs[i] != kAny) {
                    EXPECT_EQ(p.indexOf(job->inputContext(i)), e.inputs[i]) << "input " << i;
                }
            }
            // With a one-component producer, node 1 gets 1 component, while node 2 on the same
            // mask channel has no such input and keeps the channel's 2.
            if (e.components != kAny) {
                EXPECT_EQ(job->outputFormat.count, uint32_t(e.components));
            }
            // Consumers and inputs agree after every relink.
            for (std::size_t i = 0; i < job->inputs().size(); ++i) {
                // A relink has to update both ends. If the producer did not list this job among
                // its consumers, later steps that go downstream from the producer would miss a
                // reader. Inputs without a producer have nothing to compare.
                if (EngineDagNodeContext* producer = job->inputs()[i].producer) {
                    EXPECT_NE(std::find(producer->consumers().begin(), producer->consumers().end(), job),
                        producer->consumers().end());
                }
            }
            // Four entries are the 2 x 2 tiles of the 2048 x 2048 set. Bypassed jobs are left out,
            // since the table claims nothing about their tile counts.
            if (!job->isBypassed()) {
                EXPECT_EQ(job->tileReads().size(), 4u);
            }
        }
        // Cleared here, while the outputs are still alive, so that the loop below can see that
        // clearing the jobs detached them.
        p.jobs.clear();
        for (const auto& out : p.outputs) {
            EXPECT_EQ(out->job(), nullptr) << "jobs let their outputs go";
        }
    }
}

// Walks through both ways a link can end: an output destroyed while the job lives on, and the jobs
// cleared while an output lives on. In both, no pointer to the side that is gone may remain.
TEST(EngineDagPlanning, OutputsLeaveTheirJobWhenEitherGoes)
{
    TestGraph g;
    PlanNode node(&g.owner, kColor, 0x18, 0);
    g.settle();
    // On the heap so that the test can destroy it in the middle of the frame; the other two live
    // to the end of the test.
    auto first = std::make_unique<TestOutput>();
    TestOutput second, idle;
    for (EngineOutput* out : std::initializer_list<EngineOutput*> { first.get(), &second, &idle })
        out->connect(&node);
    first->needsUpdate = true;
    second.needsUpdate = true;
    // Connected like the others, so the null result of attachProducer below comes from needsUpdate
    // alone.
    idle.needsUpdate = false;
    EngineDagFrameJobs jobs(1);
    EngineDagNodeContext& job = jobs.frameContext(node);
    EXPECT_EQ(first->attachProducer(), &job);
    // Reaches the job of the same node that `first` was attached to, so both outputs hang on one
    // job and the count below is 2, with the idle output left out.
    EXPECT_EQ(second.requestForOutput(), &job);
    EXPECT_EQ(idle.attachProducer(), nullptr);
    EXPECT_EQ(job.readerCount, 2u);
    // The outputs of a job form a list that starts at `outputs` and continues through nextInJob(),
    // here second, then first, then null.
    EXPECT_EQ(job.outputs, &second) << "newest first";
    EXPECT_EQ(second.nextInJob(), first.get());

    // Removes the tail of the list. The head has to stay, and its next pointer has to become null
    // instead of pointing at the destroyed output.
    first.reset();
    EXPECT_EQ(job.outputs, &second);
    EXPECT_EQ(second.nextInJob(), nullptr);
    jobs.clear();
    EXPECT_EQ(second.job(), nullptr);
    EXPECT_EQ(second.producer(), nullptr);
    // Clearing also cuts the node's own link, so a later frame cannot mistake an old job for its
    // own.
    EXPECT_EQ(node.job(), nullptr);
}

TEST(EngineDagPlanning, TheKeepMaskDecidesWhatACacheServes)
{
    struct Case
    {
        // 2 and 4 share no bit, so an append and a region change before the same frame leave 2 & 4
        // = 0, and nothing of the cache can be kept.
        int32_t keep;
        uint32_t flags; // the change bits and Cached
        bool servedFromCache;
        bool cacheLeft;
    };
    // A stamp node keeps its cache through appends and partial changes; both before one frame leave keep 0.
    const Case cases[] = {
        { -1, C::Cached, true, true },
        { 2, C::Cached | C::PartialChange | C::AppendChange, false, true },
        { 4, C::Cached | C::PartialChange | C::RegionChange, false, true },
        { 0, 0, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        TestGraph g;
        PlanNode node(&g.owner, kColor, 0x4F8, 0);
        g.settle();
        node.setCache(emptyCache());
        node.setContentMask(c.keep);
        // Taken after setCache, so it includes this node, and the count must fall by one exactly
        // when starting the frame drops the cache.
        const uint64_t cachedBefore = g.owner.cachedNodeCount();
        EngineDagFrameJobs jobs(3, { 11, 11, nullptr, 0 });
        EngineDagNodeContext& job = jobs.frameContext(node);
        // The mask leaves out the trait bits, which the job's flags carry as well.
        EXPECT_EQ(job.flags & (C::Cached | C::PartialChange | C::AppendChange | C::RegionChange), c.flags);
        // With keep 2 or 4 the cache stays and is marked Cached, but the job still has to draw the
        // change. Just the full mask -1 lets the cache stand in for rendering.
        EXPECT_EQ(job.servedFromCache(), c.servedFromCache);
        EXPECT_EQ(node.hasCache(), c.cacheLeft);
        EXPECT_EQ(g.owner.cachedNodeCount(), cachedBefore - (c.cacheLeft ? 0 : 1));
        EXPECT_EQ(node.frameStamp(), 3u);
        // 2048 texels across make two tile columns of 1024. The count is checked in the case that
        // lost its cache, as the pending rectangles matter there.
        if (!c.cacheLeft) {
            EXPECT_EQ(node.dirtyTiles().columns(), 2) << "a node without cache tracks pending rectangles";
        }
    }
}

// Each row fixes the GL type, component count, sRGB flag and byte size that a job gets for one
// channel format, including the fallback for a channel or format that is not known: two unsigned
// short components.
TEST(EngineDagPlanning, OutputFormatsFollowTheChannelFormat)
{
    struct Case
    {
        uint32_t channel;
        int32_t format; // of channel 2 in the texture set
        GLenum type;
        uint32_t count;
        bool srgb;
        // Texels times components times bytes per component. For format 8 that is 2048 x 1024 x 4
        // x 4 = 33554432, for format 1 it is 2048 x 1024 x 2 x 1 = 4194304.
        uint64_t bytes; // at 2048 x 1024
    };
    const Case cases[] = {
        { 2, 0, GL_UNSIGNED_BYTE, 4, true, 8388608 },
        { 2, 1, GL_UNSIGNED_BYTE, 2, false, 4194304 },
        { 2, 2, GL_UNSIGNED_BYTE, 4, false, 8388608 },
        { 2, 3, GL_UNSIGNED_SHORT, 2, false, 8388608 },
        { 2, 4, GL_UNSIGNED_SHORT, 4, false, 16777216 },
        { 2, 5, GL_HALF_FLOAT, 2, false, 8388608 },
        { 2, 6, GL_HALF_FLOAT, 4, false, 16777216 },
        { 2, 7, GL_FLOAT, 2, false, 16777216 },
        { 2, 8, GL_FLOAT, 4, false, 33554432 },
        { 2, 9, GL_UNSIGNED_SHORT, 2, false, 8388608 }, // unknown format
        { 8, 0, GL_UNSIGNED_SHORT, 2, false, 8388608 }, // channel missing from the texture set
        { kMask, 0, GL_UNSIGNED_SHORT, 2, false, 8388608 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " format " << c.format);
        // The neighbouring rows use format 8, four floats, so a lookup that took the wrong row
        // would show up in the type. Channels 8 and kMask are deliberately not in the table.
        const EngineChannelFormat channels[] = { { 1, 8 }, { 2, c.format }, { 4, 8 } };
        TestGraph g;
        PlanNode node(&g.owner, c.channel, 0x18, 0);
        g.settle();
        // The job store gets a pointer to `channels` and the row count 3. The array is declared
        // first and so outlives the jobs.
        EngineDagFrameJobs jobs(1, { 11, 10, channels, 3 });
        const EngineDagNodeContext& job = jobs.frameContext(node);
        EXPECT_EQ(job.outputFormat.type, c.type);
        EXPECT_EQ(job.outputFormat.count, c.count);
        EXPECT_EQ((job.outputFormat.flags & OglUtils::OglFormatInfo::Srgb) != 0, c.srgb);
        EXPECT_EQ(job.outputByteSize(), c.bytes);
        EXPECT_EQ(job.modifiedRects().columns(), 2);
        EXPECT_EQ(job.modifiedRects().rows(), 1);
    }
    // The node has the last word: a stamp node draws in floating point.
    TestGraph g;
    PlanNode node(&g.owner, kColor, 0x4F8, 0);
    // Has to be set before frameContext(), which settles the output format when it makes the job.
    // The traits alone do not make this test node draw in floating point.
    node.floatOutput = true;
    g.settle();
    EngineDagFrameJobs jobs(1);
    EXPECT_EQ(jobs.frameContext(node).outputFormat.type, GLenum(GL_FLOAT));
}

// feedsChangedConsumer() is true when a consumer changed in the update asked about and the
// producer did not. Such a producer's output is worth keeping, as it is likely to be read again.
TEST(EngineDagPlanning, AProducerFeedsAChangedConsumerOnlyWhenItDidNotChangeItself)
{
    struct Case
    {
        uint64_t producerUpdate;
        uint64_t consumerUpdate;
        // Matches the consumer's update in the first two rows. In the third the consumer changed
        // in update 5 but 6 is asked about, so the answer is false.
        uint64_t asked;
        bool feeds;
    };
    const Case cases[] = { { 0, 5, 5, true }, { 5, 5, 5, false }, { 0, 5, 6, false }, { 4, 0, 4, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.producerUpdate << " " << c.consumerUpdate << " " << c.asked);
        TestGraph g;
        PlanNode producer(&g.owner, kColor, 0x18, 0);
        PlanNode consumer(&g.owner, kColor, 0x18, 0);
        consumer.input(0).connect(&producer);
        g.settle();
        // The producer first: its evaluation invalidates the consumer.
        producer.setFlags(0);
        producer.evaluate(c.producerUpdate);
        consumer.setFlags(0);
        consumer.evaluate(c.consumerUpdate);
        g.settle();
        EngineDagFrameJobs jobs(1);
        std::vector<EngineDagNodeContext*> order;
        // Just the consumer is requested. The producer gets its job, and its link to the consumer,
        // from the upstream walk.
        orderJobsUpstream({ &consumer }, jobs, order);
        EXPECT_EQ(producer.job()->feedsChangedConsumer(c.asked), c.feeds);
    }
}

// Follows one input entry through a move to another producer, growth of the entry list and a
// disconnect, checking the consumer lists on both sides as it goes.
TEST(EngineDagPlanning, RelinkingMovesTheConsumerBetweenProducers)
{
    TestGraph g;
    PlanNode a(&g.owner, kColor, 0x18, 0), b(&g.owner, kColor, 0x18, 0), reader(&g.owner, kColor, 0x18, 0);
    reader.input(0).connect(&a);
    g.settle();
    EngineDagFrameJobs jobs(1);
    std::vector<EngineDagNodeContext*> order;
    // Nothing reads `b` yet, so it has to be requested by name to get a job that the input can be
    // moved to.
    orderJobsUpstream({ &reader, &b }, jobs, order);
    EngineDagNodeContext& r = *reader.job();
    // Differs from the 1 that a fresh entry starts with, so a relink that replaced the whole entry
    // would be noticed.
    r.inputs()[0].reservations = 2;

    r.relinkInput(0, b.job());
    EXPECT_TRUE(a.job()->consumers().empty());
    ASSERT_EQ(b.job()->consumers().size(), 1u);
    EXPECT_EQ(r.inputs()[0].reservations, 2) << "reservations stay with the entry";
    // The reader had one entry, for input 0. Linking input 3 extends the list to four, and the
    // entries in between have no producer and one reservation.
    r.relinkInput(3, a.job()); // grows the entries
    ASSERT_EQ(r.inputs().size(), 4u);
    EXPECT_EQ(r.inputContext(3), a.job());
    EXPECT_EQ(r.inputContext(2), nullptr);
    EXPECT_EQ(r.inputs()[2].reservations, 1);
    r.relinkInput(0, nullptr);
    EXPECT_TRUE(b.job()->consumers().empty());
    EXPECT_EQ(r.inputContext(0), nullptr);
    // An index past the four entries reads as no producer, so callers may ask for any input number
    // without checking the size first.
    EXPECT_EQ(r.inputContext(9), nullptr);
}

// Three frames share one job store, and the grid first shrinks from 4 x 2 to 1 x 1 tiles and then
// grows to 2 x 4. Counts, regions and listeners of an earlier frame must not show through either
// change of size.
TEST(EngineDagPlanning, AFrameStartedAgainGivesItsJobsFreshRecordsOnTheNewGrid)
{
    TestGraph g;
    PlanNode producer(&g.owner, kColor, 0x18, 0);
    PlanNode consumer(&g.owner, kColor, 0x18, 0);
    consumer.input(0).connect(&producer);
    g.settle();
    struct Frame
    {
        // Starts with the base-2 logarithms of width and height. With tiles of 1024, or 2^10, a
        // width of 12 gives 2^(12 - 10) = 4 columns and a height of 11 gives 2 rows.
        EngineDagTextureSetInfo textureSet;
        int32_t columns;
        int32_t rows;
    };
    // 4096 x 2048, 1024 x 1024, 2048 x 4096: one storage for all three frames.
    const Frame frames[]
        = { { { 12, 11, nullptr, 0 }, 4, 2 }, { { 10, 10, nullptr, 0 }, 1, 1 }, { { 11, 12, nullptr, 0 }, 2, 4 } };
    EngineDagFrameJobs jobs(0);
    uint64_t stamp = 1;
    for (const Frame& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << stamp);
        // No clear() comes before it, so restart itself has to let go of the last frame's jobs as
        // well as take the new stamp and size.
        jobs.restart(stamp, f.textureSet);
        std::vector<EngineDagNodeContext*> order;
        orderJobsUpstream({ &consumer }, jobs, order);
        settleJobs(order, {});
        ASSERT_EQ(order.size(), 2u);
        EngineDagNodeContext& p = *producer.job();
        EXPECT_EQ(p.frameStamp(), stamp);
        ASSERT_EQ(p.tileReads().columns(), f.columns);
        ASSERT_EQ(p.tileReads().rows(), f.rows);
        for (std::size_t i = 0; i < p.tileReads().size(); ++i) {
            // One consumer reads each tile once. A count left over from the frame before would
            // make it 2.
            EXPECT_EQ(p.tileReads().data()[i], 1) << "the consumer's read";
        }
        EXPECT_EQ(p.modifiedRects().columns(), f.columns);
        EXPECT_EQ(p.modifiedRects().rows(), f.rows);
        EXPECT_TRUE(p.modifiedRects().isEmpty()) << "nothing of the last frame's regions";
        // The same consumer registers in all three frames, so a list that was not emptied would
        // hold it twice from the second frame on.
        ASSERT_EQ(p.listeners().size(), 1u);
        EXPECT_EQ(p.listeners()[0], &consumer);
        // Left behind for the next frame to forget.
        p.markTileModified(0, 0, EngineRect::make(0, 0, 8, 8));
        ++stamp;
    }
}

TEST(EngineDagPlanning, AFrameAfterOneWhoseNodesWentBeforeItsEndStartsItsJobsClean)
{
    // Frame 1: a chain of two blends over a content, planned, kept and read by an output; its nodes go before
    // the frame ends. Frame 2, in the same storage, plans other nodes.
    TestGraph g;
    // These three nodes are on the heap so that they can be destroyed before their frame ends; the
    // two nodes of the second frame outlive both frames.
    auto content = std::make_unique<PlanNode>(&g.owner, kColor, 0x18, 0);
    auto lower = std::make_unique<PlanNode>(&g.owner, kColor, 0x38, 0);
    auto upper = std::make_unique<PlanNode>(&g.owner, kColor, 0x38, 0);
    lower->input(1).connect(content.get());
    upper->input(0).connect(lower.get());
    upper->input(1).connect(content.get());
    PlanNode single(&g.owner, kColor, 0x18, 0);
    // The mask 0b10 leaves input 1 unread, although it is connected to the same node as input 0.
    PlanNode reader(&g.owner, kMask, 0x38, 0b10);
    reader.input(0).connect(&single);
    reader.input(1).connect(&single); // not read
    TestOutput output;
    output.connect(upper.get());
    output.needsUpdate = true;
    g.settle();

    EngineDagFrameJobs jobs(1, { 11, 11, nullptr, 0 });
    std::vector<EngineDagNodeContext*> order;
    orderJobsUpstream({ upper.get() }, jobs, order);
    ASSERT_EQ(order.size(), 3u);
    settleJobs(order, { &output });
    for (EngineDagNodeContext* job : order) {
        // Marks the jobs as the scheduler would, so that frame 1 leaves behind as much state as
        // possible for frame 2 to be free of.
        job->flags |= C::Kept;
    }
    ASSERT_EQ(output.job(), upper->job());
    ASSERT_EQ(content->job()->consumers().size(), 2u);
    // Taken now because upper->job() cannot be asked once the node is destroyed, and the output's
    // link is compared with it afterwards.
    EngineDagNodeContext* upperJob = upper->job();
    upper.reset();
    lower.reset();
    content.reset();
    EXPECT_EQ(output.job(), upperJob) << "the output leaves its job with the frame, not with the node";
    jobs.clear(); // touches none of the nodes gone
    EXPECT_EQ(output.job(), nullptr);

    jobs.restart(2, { 10, 10, nullptr, 0 });
    // The old entries point to jobs of the cleared frame, so they have to go before the vector is
    // filled again.
    order.clear();
    orderJobsUpstream({ &reader }, jobs, order);
    ASSERT_EQ(order.size(), 2u);
    for (EngineDagNodeContext* job : order) {
        SCOPED_TRACE(&job->node() == &reader ? "reader" : "single");
        EXPECT_EQ(job->frameStamp(), 2u);
        EXPECT_EQ(job->node().job(), job);
        EXPECT_EQ(job->flags, job->node().jobTraits()) << "nothing of frame 1's flags";
        // Still 0 because readers are counted by settleJobs, which runs further down and then
        // brings the count of `single` to 1.
        EXPECT_EQ(job->readerCount, 0u);
        EXPECT_EQ(job->chainHead, nullptr);
        EXPECT_EQ(job->outputs, nullptr);
        EXPECT_TRUE(job->registered());
        EXPECT_EQ(job->sizeLog2.width, 10);
    }
    EngineDagNodeContext& r = *reader.job();
    EngineDagNodeContext& s = *single.job();
    // Positions follow the input-first order: `single` is at 0 and its reader at 1.
    EXPECT_EQ(r.order, 1);
    EXPECT_TRUE(r.consumers().empty());
    ASSERT_EQ(r.inputs().size(), 2u);
    EXPECT_EQ(r.inputContext(0), &s);
    EXPECT_EQ(r.inputContext(1), nullptr) << "an input not read has no producer";
    // Both inputs of the reader are connected to this node, but just the one that is read
    // registers as a consumer.
    ASSERT_EQ(s.consumers().size(), 1u);
    EXPECT_EQ(s.consumers()[0], &r);
    EXPECT_TRUE(s.inputs().empty());
    settleJobs(order, {});
    EXPECT_EQ(s.readerCount, 1u);
    EXPECT_EQ(s.tileReads().size(), 1u) << "a 1024 x 1024 set has one tile";
}

} // namespace
} // namespace Qvx::PaintEngine
