// The procedural filter's render graph on real packages loaded by the OpenGL procedural pool: per channel the
// filter node and how it takes the mask (itself, or through a Replace blend), the setups a mono filter keeps
// per channel, the node inputs linked to other channels' images below, and the pass-through of channels the
// graph has no output for; and the filter node's output rendered on the GPU and read back.
#include "paintengine/src/mirrors/EngineActionFilterProcedural.h"

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineTileArithmetic.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/ProceduralGraphFixture.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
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

// Seeded noise, different in every row, so an image upside down shows.
const char* kNoiseGraph = R"(tavrel-graph 1
package noisy
graph noisy/noisy
input 2 8 $outputsize 4 4
node n noise 7
output 3 noise image n 12
)";

// A grey graph that gives back its two (grey) image inputs in one byte per pixel each.
const char* kEchoGraph = R"(tavrel-graph 1
package echo
graph echo/echo
input 2 8 $outputsize 4 4
input 5 5 below 1
input 6 5 belowalpha 1
node pic image 5
node pa image 6
output 4 grey image pic 12
output 7 alphaout image pa 12
)";

// Runs the filter's numpy model with the arguments (after the mode, `input` written to a file first) and
// returns its float RGBA texels.
std::vector<float> model(
    const std::string& mode, const std::vector<std::string>& args, const std::vector<uint8_t>* input = nullptr)
{
    QTemporaryDir dir;
    const std::string in = dir.filePath("in.u8").toStdString(), out = dir.filePath("out.f32").toStdString();
    std::string command = "/usr/bin/python3 '" LIMNEX_TEST_DATA_DIR "/procedural_filter_model.py' " + mode;
    if (input) {
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(input->data()), std::streamsize(input->size()));
        command += " '" + in + "'";
    }
    for (const std::string& a : args)
        command += " " + a;
    command += " '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(out, std::ios::binary | std::ios::ate);
    std::vector<float> texels(std::size_t(file.tellg()) / sizeof(float));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(texels.data()), std::streamsize(texels.size() * sizeof(float)));
    return texels;
}

// Texels of `got` farther than `tolerance` from `want` (both float RGBA), the first few reported.
int countMismatches(const std::vector<float>& got, const std::vector<float>& want, float tolerance, int width)
{
    EXPECT_EQ(got.size(), want.size());
    int bad = 0;
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        if (std::abs(got[i] - want[i]) <= tolerance)
            continue;
        if (bad++ < 4)
            ADD_FAILURE() << "texel (" << (i / 4) % std::size_t(width) << ", " << (i / 4) / std::size_t(width)
                          << ") component " << i % 4 << ": " << got[i] * 255 << " want " << want[i] * 255;
    }
    return bad;
}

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
    // Renders the node as a frame would (within `job` when given; without, a 1024 x 1024 RGBA8 output) and
    // reads back its first output tile (nothing when it has none).
    std::vector<float> renderNode(Filter::DagNodeFilter& node, EngineDagNodeContext* job = nullptr)
    {
        EngineTileRendererQueue queue("test");
        EngineNodeRenderContext render;
        render.renderContext = context.get();
        render.queue = &queue;
        render.surfacePool = pool.get();
        render.job = job;
        node.createTileRenderer(render);
        queue.flush();
        queue.clear();
        const EngineTiledSurface* out = node.cache();
        if (!out || !out->tileAt(0, 0))
            return {};
        return readRgba(out->tileAt(0, 0)->texture().texture());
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
        const int32_t before = frame.progressCounter;
        const std::vector<float> t = renderNode(*b.filterNode);
        EXPECT_EQ(frame.progressCounter, before + 1);
        const EngineTiledSurface* out = b.filterNode->cache();
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->desc().width, 1024u);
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
            tileRendererContext(
                EngineNodeRenderContext { context.get(), nullptr, nullptr, pool.get(), nullptr }, *b.filterNode),
            *b.filterNode, b.filterNode->output);
        ASSERT_TRUE(r.first);
        EXPECT_FALSE(r.second);
        EXPECT_EQ(r.first->texture().desc().width, 1024u);
        EXPECT_EQ(r.first->texture().desc().height, 1024u);
        registry.removeSubtree(action.get(), objects);
        action.reset();
    }
    owner->frame = nullptr;
}

// The graph draws its rows top first; the channel holds them bottom first: a noise output, different in every
// row, reads back in the tiles as the model's rows upside down (within one 8-bit step: the GPU draws the noise
// in single precision).
TEST_F(EngineActionFilterProceduralTest, TheWrittenResultIsTheGraphImageTurnedTheChannelWayUp)
{
    url = shelf.add("noisy", kNoiseGraph);
    make({ output("noise", kRough) }, {});
    Filter::DagBranch& b = branch(kRough);
    ASSERT_NE(b.filterNode, nullptr);
    const std::vector<float> got = renderNode(*b.filterNode);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(countMismatches(got, model("noise", { "1024", "1024", "7" }), 1.5f / 255, 1024), 0);
}

// A channel that leaves the material stack no longer feeds the node input of its bit once the channels
// notice comes; other notices change no link.
TEST_F(EngineActionFilterProceduralTest, AChannelLeavingTheStackIsUnlinkedAtTheChannelsNotice)
{
    make({ output("colour", kBase) }, { input("below", kHeight), input("other", kRough) });
    Filter::DagBranch& b = branch(kBase);
    ASSERT_NE(b.filterNode, nullptr);
    Filter::DagBranch* height = action->filterBranch(kHeight);
    Filter::DagBranch* rough = action->filterBranch(kRough);
    ASSERT_NE(height, nullptr);
    ASSERT_NE(rough, nullptr);
    const uint32_t heightInput = Filter::FirstChannelInput + 1, roughInput = Filter::FirstChannelInput + 7;
    ASSERT_EQ(b.filterNode->input(roughInput).pin(), &rough->inputBridge);

    material->setChannelTypes(kBase | kHeight);
    action->onChannelsChanged(objects, 2);
    EXPECT_EQ(b.filterNode->input(roughInput).pin(), &rough->inputBridge) << "not a channels notice";
    action->onChannelsChanged(objects, 1 | 2);
    EXPECT_EQ(b.filterNode->input(roughInput).pin(), nullptr);
    EXPECT_EQ(b.filterNode->input(heightInput).pin(), &height->inputBridge);

    material->setChannelTypes(kBase | kHeight | kRough);
    action->onChannelsChanged(objects, 1);
    EXPECT_EQ(b.filterNode->input(roughInput).pin(), &rough->inputBridge) << "back in the stack";
}

// A grey graph on a colour channel renders once per component of the image below (alpha first, then red,
// green and blue), each a grey image, and the four are merged into one colour image before the conversion:
// the echoing graph gives back the image below, against the numpy model of the passes. The image below is
// read four times, and every read is given back. Rendered once instead, for an output naming the channel, an
// alpha image reads the same image below once more: the alpha output echoes the alpha below.
TEST_F(EngineActionFilterProceduralTest, AGreyGraphOnAColourChannelRendersEachComponentAndMergesThem)
{
    url = shelf.add("echo", kEchoGraph);
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (std::size_t y = 0; y < 16; ++y)
        for (std::size_t x = 0; x < 16; ++x) {
            uint8_t* p = &pixels[(y * 16 + x) * 4];
            p[0] = uint8_t(16 * x + y);
            p[1] = uint8_t(255 - 15 * y);
            p[2] = uint8_t((37 * x + 91 * y) % 256);
            p[3] = uint8_t(128 + 7 * y - 3 * x);
        }
    struct Run
    {
        std::vector<float> texels;
        uint32_t belowReadsLeft = 0;
    };
    // The filter over a node holding the pixels, on base colour in a 16 x 16 texture set.
    const auto run = [&](uint32_t outputChannels, uint32_t inputChannel, bool withAlpha) {
        Run r;
        DataProceduralOutput o = output("grey", outputChannels);
        DataProceduralInput i = input("below", inputChannel);
        if (withAlpha) {
            o.identifierAlpha = "alphaout";
            i.identifierAlpha = "belowalpha";
        }
        make({ o }, { i });
        Filter::DagBranch& b = branch(kBase);
        EXPECT_NE(b.filterNode, nullptr);
        if (!b.filterNode)
            return r;
        Testing::TestNode below(stack.get(), kBase, 0x18);
        b.inputBridge.connect(&below);
        EngineDagFrameJobs jobs(1, { 4, 4, nullptr, 0 });
        std::vector<EngineDagNodeContext*> order;
        orderJobsUpstream({ b.filterNode.get() }, jobs, order);
        EXPECT_NE(below.job(), nullptr);
        EXPECT_NE(b.filterNode->job(), nullptr);
        if (below.job() && b.filterNode->job()) {
            // One planned read per node input the image below feeds (input 0, and a channel input).
            for (const EngineDagNodeContext::InputEntry& e : b.filterNode->job()->inputs())
                below.job()->readerCount += e.producer == below.job() ? 1u : 0u;
            below.job()->resetTileReads();
            EngineTiledSurface cache(pool.get(), kTileGridMode, { 16, 16, 0, GL_RGBA8 });
            cache.tileAt(0, 0) = surfaceWith(16, 16, GL_RGBA8, pixels.data());
            below.setCache(cache);
            below.setContentMask(4);
            b.filterNode->job()->outputFormat = { GL_UNSIGNED_BYTE, 4, 0 };
            r.texels = renderNode(*b.filterNode, b.filterNode->job());
            r.belowReadsLeft = below.job()->readerCount;
        }
        b.inputBridge.connect(nullptr);
        jobs.clear();
        registry.removeSubtree(action.get(), objects);
        action.reset();
        return r;
    };

    const Run once = run(kBase, kBase, true);
    ASSERT_EQ(once.texels.size(), std::size_t(16 * 16 * 4));
    bool seen = false;
    for (std::size_t i = 0; i < once.texels.size(); ++i)
        seen = seen || (i % 4 != 3 && once.texels[i] != 0.f);
    EXPECT_TRUE(seen) << "the graph sees the image below";
    int wrongAlpha = 0;
    for (std::size_t i = 0; i < pixels.size() / 4; ++i)
        wrongAlpha += std::abs(once.texels[i * 4 + 3] - pixels[i * 4 + 3] / 255.f) > 0.5f / 255 ? 1 : 0;
    EXPECT_EQ(wrongAlpha, 0) << "the alpha image reads the image below";
    EXPECT_EQ(once.belowReadsLeft, 0u);

    const Run passes = run(0, 0, false);
    EXPECT_EQ(countMismatches(passes.texels, model("components", { "16", "16" }, &pixels), 1.5f / 255, 16), 0);
    EXPECT_EQ(passes.belowReadsLeft, 0u);
}

} // namespace
} // namespace Qvx::PaintEngine
