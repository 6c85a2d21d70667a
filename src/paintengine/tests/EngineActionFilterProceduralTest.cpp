// The procedural filter's render graph on real packages loaded by the OpenGL procedural pool: per channel the
// filter node and how it takes the mask (itself, or through a Replace blend), the setups a mono filter keeps
// per channel, the node inputs linked to other channels' images below, and the pass-through of channels the
// graph has no output for; and the filter node's output rendered on the GPU and read back.
#include "paintengine/src/EngineActionFilterProcedural.h"

#include "EngineTestDoubles.h"
#include "ProceduralGraphFixture.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/EngineFrameContext.h"
#include "paintengine/src/EngineTileRendererQueue.h"

#include <cmath>
#include <gtest/gtest.h>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;
using Filter = EngineActionFilterProcedural;
using Test::ProceduralGraphTest;

// A disc, the image below read through input 5 (which alters output 4), a second image input and a mask input.
const char* kFilterGraph = R"(tavrel-graph 1
package filter
graph filter/filter
input 1 0 hardness 0.5
input 2 8 $outputsize 4 4
input 5 5 below
input 6 5 other
input 7 5 maskin
node disc shape @1
node pic image 5
node oth image 6
output 3 shape image disc 0
output 4 colour image pic 0
output 9 grey image oth 12
)";

// The disc alone, without "$outputsize": the graph renders at its own 256 x 256.
const char* kFixedSizeGraph = R"(tavrel-graph 1
package fixed
graph fixed/fixed
input 1 0 hardness 0.5
node disc shape @1
output 3 shape image disc 0
)";

constexpr uint32_t kBase = DataChannelType_BaseColor, kHeight = DataChannelType_Height,
                   kRough = DataChannelType_Roughness;

class EngineActionFilterProceduralTest : public ProceduralGraphTest
{
protected:
    void SetUp() override
    {
        ProceduralGraphTest::SetUp();
        if (HasFatalFailure())
            return;
        url = shelf.add("filter", kFilterGraph);
        doc = std::make_unique<Testing::FakeDocument>(snap(1));
        registry.insert(doc.get(), objects);
        material = std::make_unique<Testing::FakeMaterialStack>(doc.get(), snap(2), kBase | kHeight | kRough);
        registry.insert(material.get(), objects);
        stack = std::make_unique<Testing::TestStack>(material.get(), snap(3));
        stack->mode = 2;
        registry.insert(stack.get(), objects);
    }
    void TearDown() override
    {
        if (action) {
            registry.removeSubtree(action.get(), objects);
            action.reset();
        }
        stack.reset();
        material.reset();
        doc.reset();
        ProceduralGraphTest::TearDown();
    }
    DataObjectBase* snap(uint64_t uid)
    {
        snapshots.push_back(Testing::snapshotWithUid(uid));
        return snapshots.back().get();
    }
    static DataProceduralOutput output(const char* identifier, uint32_t channels)
    {
        DataProceduralOutput o;
        o.identifier = identifier;
        o.channelTypes = channels;
        return o;
    }
    static DataProceduralInput input(const char* identifier, uint32_t channel)
    {
        DataProceduralInput i;
        i.identifier = identifier;
        i.channelType = DataChannelType(channel);
        return i;
    }
    // The filter with the given outputs and inputs, and without procedural when asked.
    Filter& make(std::vector<DataProceduralOutput> outputs, std::vector<DataProceduralInput> inputs,
        const char* mask = "", bool withProcedural = true)
    {
        data.uid = 20;
        data.enabled = true;
        data.channelTypes = ~0u;
        data.inputs.clear();
        for (const DataProceduralInput& i : inputs)
            data.inputs.push_back(i);
        data.inputMask = mask;
        if (withProcedural) {
            auto p = std::make_unique<DataProcedural>();
            p->uid = 21;
            p->urlToTvsRes = url;
            for (const DataProceduralOutput& o : outputs)
                p->outputs.push_back(o);
            data.procedural.reset(std::move(p));
        } else {
            data.procedural.reset();
        }
        action.reset(dynamic_cast<Filter*>(objects.create(stack.get(), &data, 0)));
        EXPECT_TRUE(action);
        return *action;
    }
    Filter::DagBranch& branch(uint32_t channel)
    {
        action->channelPin(channel);
        Filter::DagBranch* b = action->filterBranch(channel);
        EXPECT_NE(b, nullptr);
        return *b;
    }

    std::string url;
    std::vector<std::unique_ptr<DataObjectBase>> snapshots;
    std::unique_ptr<Testing::FakeDocument> doc;
    std::unique_ptr<Testing::FakeMaterialStack> material;
    std::unique_ptr<Testing::TestStack> stack;
    DataActionFilterProcedural data;
    std::unique_ptr<Filter> action;
};

// Without a graph-side mask the filter node goes through a Replace blend at full opacity under the selection;
// a channel no output names, and a filter without procedural, pass the image below through.
TEST_F(EngineActionFilterProceduralTest, ChannelsGetANodeUnderAReplaceBlendOrPassThrough)
{
    Filter& f = make({ output("shape", kBase), output("grey", kRough) }, {});
    EXPECT_FALSE(f.monoChannelMode());
    for (uint32_t channel : { kBase, kRough }) {
        SCOPED_TRACE(channel);
        Filter::DagBranch& b = branch(channel);
        ASSERT_NE(b.filterNode, nullptr);
        ASSERT_NE(b.blendNode, nullptr);
        EXPECT_EQ(b.resultBridge.pin(), b.blendNode.get());
        EXPECT_EQ(b.blendNode->blending().mode, uint32_t(BlendReplace));
        EXPECT_EQ(b.blendNode->blending().opacity, 1.0f);
        EXPECT_EQ(b.blendNode->input(0).pin(), &b.inputBridge);
        EXPECT_EQ(b.blendNode->input(1).pin(), b.filterNode.get());
        EXPECT_EQ(b.blendNode->input(2).pin(), &b.maskBridge);
        EXPECT_EQ(b.filterNode->input(Filter::InputBelow).pin(), &b.inputBridge);
        EXPECT_FALSE(b.filterNode->usesInput(1));
        EXPECT_TRUE(b.filterNode->usesInput(34));
    }
    // The grey output is a one-byte luminance without alpha, but only channel 0 says so.
    EXPECT_EQ(branch(kRough).filterNode->nodeCapabilities(), 0u);
    EXPECT_EQ(branch(kBase).filterNode->output.outputUid, 3u);
    EXPECT_EQ(branch(kRough).filterNode->output.outputUid, 9u);
    ASSERT_EQ(f.setups().size(), 1u); // one setup serves every channel
    EXPECT_EQ(f.setups().begin()->first, 0);

    Filter::DagBranch& height = branch(kHeight);
    EXPECT_EQ(height.filterNode, nullptr);
    EXPECT_EQ(height.resultBridge.pin(), &height.inputBridge);

    registry.removeSubtree(action.get(), objects);
    action.reset();
    Filter& none = make({}, {}, "", false);
    EXPECT_EQ(none.proceduralMirror(), nullptr);
    Filter::DagBranch& b = branch(kBase);
    EXPECT_EQ(b.filterNode, nullptr);
    EXPECT_EQ(b.resultBridge.pin(), &b.inputBridge);
}

// A mask input the graph has takes the selection on node input 2 and no blend node is linked; clearing it
// brings the Replace blend back at the next rebuild. A mask naming no input of the graph blends as well.
TEST_F(EngineActionFilterProceduralTest, AGraphSideMaskTakesTheSelectionItself)
{
    Filter& f = make({ output("shape", kBase) }, {}, "maskin");
    Filter::DagBranch& b = branch(kBase);
    ASSERT_NE(b.filterNode, nullptr);
    EXPECT_EQ(b.blendNode, nullptr);
    EXPECT_EQ(b.resultBridge.pin(), b.filterNode.get());
    EXPECT_EQ(b.filterNode->input(Filter::InputMaskImage).pin(), &b.maskBridge);
    ASSERT_NE(b.filterNode->setup->maskImage, nullptr);
    EXPECT_EQ(b.filterNode->setup->maskImage->image->input, uint32_t(Filter::InputMaskImage));

    EngineUpdateContext update { &objects, 0 };
    for (const char* mask : { "", "nosuchinput" }) {
        SCOPED_TRACE(mask);
        data.inputMask = mask;
        f.applyChanges(update);
        ASSERT_NE(b.filterNode, nullptr);
        ASSERT_NE(b.blendNode, nullptr);
        EXPECT_EQ(b.resultBridge.pin(), b.blendNode.get());
        EXPECT_EQ(b.blendNode->blending().mode, uint32_t(BlendReplace));
        EXPECT_EQ(b.blendNode->input(1).pin(), b.filterNode.get());
    }
}

// A first input that reads the channel being rendered makes one setup per channel, each image reading its
// own channel from node input 0, and every channel renders the mono-channel output.
TEST_F(EngineActionFilterProceduralTest, AMonoFilterKeepsOneSetupPerChannel)
{
    Filter& f = make({ output("colour", kHeight), output("grey", kRough) }, { input("below", 0) });
    EXPECT_TRUE(f.monoChannelMode());
    for (uint32_t channel : { kBase, kRough }) {
        SCOPED_TRACE(channel);
        Filter::DagBranch& b = branch(channel);
        ASSERT_NE(b.filterNode, nullptr);
        EXPECT_EQ(b.filterNode->output.outputUid, 4u); // the output at monoChannelOutputIndex 0
        const Filter::FilterSetup& s = *b.filterNode->setup;
        ASSERT_EQ(s.inputImages.size(), 1u);
        EXPECT_EQ(s.inputImages[0].readChannel, channel);
        EXPECT_EQ(s.inputImages[0].image->input, uint32_t(Filter::InputBelow));
        EXPECT_TRUE(s.inputImages[0].bound());
        EXPECT_TRUE(s.outputChannels.empty());
    }
    ASSERT_EQ(f.setups().size(), 2u);
    EXPECT_EQ(f.setups().begin()->first, int32_t(kBase));
    EXPECT_EQ(std::next(f.setups().begin())->first, int32_t(kRough));
}

// An output altered by images of other channels links those channels' images below into the node inputs of
// their bits. The package writer lists every input as altering every output, so both outputs depend on the
// channels of both bound images; the image of an unknown identifier stays unbound and counts for nothing.
TEST_F(EngineActionFilterProceduralTest, OutputsReadingOtherChannelsLinkTheirImagesBelow)
{
    DataProceduralInput withAlpha = input("nosuch", kRough);
    withAlpha.identifierAlpha = "other";
    make({ output("colour", kBase), output("grey", kRough) }, { input("below", kHeight), withAlpha });
    Filter::DagBranch& b = branch(kBase);
    ASSERT_NE(b.filterNode, nullptr);
    const Filter::FilterSetup& s = *b.filterNode->setup;
    ASSERT_EQ(s.inputImages.size(), 3u);
    EXPECT_EQ(s.inputImages[0].image->input, Filter::FirstChannelInput + 1); // height is bit 1
    EXPECT_TRUE(s.inputImages[0].bound());
    EXPECT_FALSE(s.inputImages[1].bound());
    EXPECT_EQ(s.inputImages[1].companion, &s.inputImages[2]);
    EXPECT_EQ(s.inputImages[2].image->channelSelect, 8);
    EXPECT_EQ(s.inputImages[2].image->input, Filter::FirstChannelInput + 7); // roughness is bit 7
    ASSERT_EQ(s.outputChannels.size(), 2u);
    EXPECT_EQ(s.outputChannels[0].channelTypes, kBase);
    EXPECT_EQ(s.outputChannels[0].inputChannels, kHeight | kRough);
    EXPECT_EQ(s.outputChannels[1].channelTypes, kRough);
    EXPECT_EQ(s.inputChannelsFor(kRough | kHeight), kHeight | kRough);
    EXPECT_EQ(s.inputChannelsFor(kHeight), 0u);

    Filter::DagBranch* height = action->filterBranch(kHeight);
    ASSERT_NE(height, nullptr); // made for the link
    Filter::DagBranch* rough = action->filterBranch(kRough);
    ASSERT_NE(rough, nullptr);
    EXPECT_EQ(b.filterNode->input(Filter::FirstChannelInput + 1).pin(), &height->inputBridge);
    EXPECT_EQ(b.filterNode->input(Filter::FirstChannelInput + 7).pin(), &rough->inputBridge);
    ASSERT_NE(rough->filterNode, nullptr);
    EXPECT_EQ(rough->filterNode->input(Filter::FirstChannelInput + 7).pin(), &rough->inputBridge);
    EXPECT_EQ(rough->filterNode->input(Filter::FirstChannelInput + 1).pin(), &height->inputBridge);
    // Bits the outputs do not read stay unlinked.
    EXPECT_EQ(b.filterNode->existingInput(Filter::FirstChannelInput + 0), nullptr);
}

// The disc's grey at the centre of pixel (x, y) of an n x n image, from the shape's definition.
float discAt(int x, int y, int n, float hardness)
{
    const float u = (x + 0.5f) / n - 0.5f, v = (y + 0.5f) / n - 0.5f;
    const float r = 2.f * std::sqrt(u * u + v * v);
    return r <= hardness ? 1.f : (r >= 1.f ? 0.f : (1.f - r) / (1.f - hardness));
}

// The roughness node renders the disc at the job's size and writes it, a grey channel read as it is, into its
// own output tiles: every texel the disc's value, opaque. A graph that renders at a size of its own comes back
// resampled to the job's size (bilinearly: within three 8-bit steps). Each render counts once in the frame's
// progress counter.
TEST_F(EngineActionFilterProceduralTest, TheFilterNodeWritesTheRenderedOutputIntoItsTiles)
{
    struct Row
    {
        const char* name;
        const char* graph;
        float tolerance;
    };
    const Row rows[] = {
        { "rendered at the job's size", kFilterGraph, 1.5f / 255 },
        { "rendered at 256 x 256 and scaled", kFixedSizeGraph, 3.f / 255 },
    };
    EngineFrameContext frame(EngineFrameContext::RequestHead {}, EngineFrameContext::BackEndReferences {}, nullptr, 1);
    owner->frame = &frame;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        url = shelf.add(row.name == rows[0].name ? "filter" : "fixed", row.graph);
        make({ output("shape", kRough) }, {});
        Filter::DagBranch& b = branch(kRough);
        ASSERT_NE(b.filterNode, nullptr);
        EngineTileRendererQueue queue("test");
        EngineNodeRenderContext render;
        render.renderContext = context.get();
        render.queue = &queue;
        render.surfacePool = pool.get();
        const int32_t before = frame.progressCounter;
        b.filterNode->createTileRenderer(render); // no job: a 1024 x 1024 RGBA8 output
        EXPECT_EQ(frame.progressCounter, before + 1);
        queue.flush();
        queue.clear();
        const EngineTiledSurface* out = b.filterNode->cache();
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->desc().width, 1024u);
        ASSERT_TRUE(out->tileAt(0, 0));
        const std::vector<float> t = readRgba(out->tileAt(0, 0)->texture().texture());
        ASSERT_EQ(t.size(), std::size_t(1024) * 1024 * 4);
        int bad = 0;
        float worst = 0.f;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) {
                const float* p = &t[(std::size_t(y) * 1024 + std::size_t(x)) * 4];
                const float want = discAt(x, y, 1024, 0.5f);
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(p[c] - want));
                if (std::abs(p[0] - want) > row.tolerance || std::abs(p[3] - 1.f) > 0.5f / 255)
                    ++bad;
            }
        EXPECT_EQ(bad, 0) << "worst " << worst * 255 << " steps";
        // What the conversion reads: the render at the job's size, whatever size the graph chose.
        const Filter::FilterSetup::Surfaces r = b.filterNode->setup->renderOutput(
            tileRendererContext(render, *b.filterNode), *b.filterNode, b.filterNode->output);
        ASSERT_TRUE(r.first);
        EXPECT_FALSE(r.second);
        EXPECT_EQ(r.first->texture().desc().width, 1024u);
        EXPECT_EQ(r.first->texture().desc().height, 1024u);
        registry.removeSubtree(action.get(), objects);
        action.reset();
    }
    owner->frame = nullptr;
}

} // namespace
} // namespace Qvx::PaintEngine
