// A procedural material as a source: the values painting feeds the graph (seed, stamp index, time, output
// size) taken from the stamp word as the stroke wires say, renders cached per distinct set of input values,
// the alpha of another output combined into the image, and the transparent fallback where no output serves.
#include "paintengine/src/mirrors/EngineSourceProcedural.h"

#include "paintdata/src/DataSources.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineSourceKey.h"
#include "paintengine/src/mirrors/EngineSourceRenderCache.h"
#include "paintengine/src/mirrors/EngineSourceRenderCached.h"
#include "paintengine/tests/support/ProceduralGraphFixture.h"

#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;
using Test::ProceduralGraphTest;

// A disc, a flat grey in one byte per pixel, and the inputs painting drives.
const char* kStampGraph = R"(tavrel-graph 1
package stamp
graph stamp/stamp
input 1 0 hardness 0.5
input 2 8 $outputsize 4 4
input 4 4 $randomseed 0
input 5 4 stampIndex 0
input 6 4 stampCycleCount 0
input 7 0 $time 0
node disc shape @1
node grey uniform 0.25 0.25 0.25 1
output 3 shape image disc 0
output 8 Mask image grey 12
)";

class EngineSourceProceduralTest : public ProceduralGraphTest
{
protected:
    void SetUp() override
    {
        ProceduralGraphTest::SetUp();
        if (HasFatalFailure())
            return;
        cache = std::make_unique<EngineSourceRenderCache>(pool.get(), uint64_t(256) << 20);
        EngineFrameContext::BackEndReferences references;
        references.surfacePool = pool.get();
        references.sourceRenderCache = cache.get();
        frame = std::make_unique<EngineFrameContext>(EngineFrameContext::RequestHead {}, references, nullptr, 1);
        owner->frame = frame.get();
    }
    void TearDown() override
    {
        if (source) {
            registry.removeSubtree(source.get(), objects);
            source.reset();
        }
        if (owner)
            owner->frame = nullptr;
        frame.reset();
        cache.reset();
        ProceduralGraphTest::TearDown();
    }

    // A source of the stamp graph with two outputs: the disc for base colour with the grey as its alpha, and
    // the grey for height.
    EngineSourceProcedural& makeSource(uint32_t wires, uint32_t cycle, bool withProcedural = true)
    {
        data.uid = 30;
        data.channelTypes = DataChannelType_BaseColor | DataChannelType_Height;
        data.opacity = 1.f;
        data.strokeWires = wires;
        data.stampCycleCount = cycle;
        if (withProcedural) {
            auto p = std::make_unique<DataProcedural>();
            p->uid = 31;
            if (url.empty())
                url = shelf.add("stamp", kStampGraph);
            p->urlToTvsRes = url;
            DataProceduralOutput colour;
            colour.identifier = "shape";
            colour.identifierAlpha = "Mask";
            colour.channelTypes = DataChannelType_BaseColor;
            DataProceduralOutput height;
            height.identifier = "Mask";
            height.channelTypes = DataChannelType_Height;
            p->outputs.push_back(colour);
            p->outputs.push_back(height);
            auto seed = std::make_unique<DataTweakInt>();
            seed->uid = 32;
            seed->identifier = "$randomseed";
            seed->value = 41;
            p->tweaks.pushBack(std::move(seed));
            data.procedural.reset(std::move(p));
        } else {
            data.procedural.reset();
        }
        source.reset(dynamic_cast<EngineSourceProcedural*>(objects.create(nullptr, &data, 0)));
        EXPECT_TRUE(source);
        return *source;
    }
    static EngineSourceRequest request(int32_t channel)
    {
        EngineSourceRequest r;
        r.layout = 4;
        r.channelType = channel;
        r.alphaType = 2;
        return r;
    }
    static EngineSourceVariation stamp(uint32_t word)
    {
        EngineSourceVariation v;
        v.words = { word, 0x3F800000u, 0, 4, 4 };
        return v;
    }

    std::unique_ptr<EngineSourceRenderCache> cache;
    std::unique_ptr<EngineFrameContext> frame;
    DataSourceProcedural data;
    std::string url;
    std::unique_ptr<EngineSourceProcedural> source;
};

// Seeds and stamp indices from the stamp word, as each combination of wires asks.
TEST_F(EngineSourceProceduralTest, TheStampWordBecomesSeedAndIndexAsTheWiresSay)
{
    struct Row
    {
        const char* name;
        uint32_t wires, cycle, word;
        bool dynamic;
        int32_t seed, index;
    };
    const Row rows[] = {
        { "no wires: the document's seed", 0, 0, 0x00010002, false, 41, 0 },
        { "hashed seed", 4, 0, 0x00010002, true, int32_t(0x91c8e865u), 0 }, // MurmurHash3 of 02 00 01 00
        { "seed from the high half", 12, 0, 0x00010002, true, 65537, 0 },
        { "index modulo the cycle", 2, 3, 4, true, 41, 1 },
        { "index without a cycle", 2, 0, 4, true, 41, 4 },
        { "index adds the high half", 34, 0, 0x00050001, true, 41, 6 },
        { "and then the cycle", 34, 4, 0x00050001, true, 41, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EngineSourceProcedural& s = makeSource(row.wires, row.cycle);
        std::unique_ptr<EngineSourceRendererBase> r = s.createRenderer(request(DataChannelType_BaseColor));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->kind(), row.dynamic ? 3u : 1u);
        ProceduralSourceSetup& setup = s.setup();
        EXPECT_EQ(setup.hasDynamicInputs, row.dynamic);
        setup.applyVariation(stamp(row.word));
        EngineProceduralDesc desc;
        ASSERT_TRUE(static_cast<EngineSourceProcedural::Renderer&>(*r).describe(stamp(row.word), desc));
        // Bound inputs in graph order: hardness has no tweak; $outputsize only with wire 16.
        int32_t seed = 0, index = 0;
        for (const EngineProceduralTweakValue& t : desc.tweaks) {
            if (t.inputId == 4)
                seed = int32_t(t.words[0]);
            if (t.inputId == 5)
                index = int32_t(t.words[0]);
        }
        EXPECT_EQ(seed, row.seed);
        if (row.wires & EngineSourceProcedural::WireStamp) {
            EXPECT_EQ(index, row.index);
        }
        registry.removeSubtree(source.get(), objects);
        source.reset();
    }
}

// A stroke of 1,000 stamps cycling through 8 indices renders the graph 8 times; every render is the disc
// with the grey as its alpha, and the grey, which serves twice, is kept raw beside it.
TEST_F(EngineSourceProceduralTest, StampsWithTheSameValuesShareOneRender)
{
    EngineSourceProcedural& s
        = makeSource(EngineSourceProcedural::WireStamp | EngineSourceProcedural::WireOutputSize, 8);
    EngineSourceRendererBase* r = s.getRenderer(request(DataChannelType_BaseColor));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind(), 3u);
    for (uint32_t i = 0; i < 1000; ++i) {
        const std::unique_ptr<EngineSourceRender> render = r->render(context.get(), stamp(i), {});
        ASSERT_TRUE(render->surface()) << i;
    }
    EXPECT_EQ(s.graphRenders(), 8u);
    EXPECT_EQ(cache->size(), 16u); // eight images and eight raw greys

    const std::unique_ptr<EngineSourceRender> render = r->render(context.get(), stamp(3), {});
    const EngineTiledSurface* image = render->surface();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->desc().width, 16u);
    const std::vector<float> t = readRgba(image->tileAt(0, 0)->texture().texture());
    const auto at = [&t](int x, int y, int c) { return t[(std::size_t(y) * 16 + x) * 4 + std::size_t(c)]; };
    EXPECT_NEAR(at(8, 8, 0), 1.f, 1.f / 255);
    EXPECT_NEAR(at(0, 0, 0), 0.f, 1.f / 255);
    EXPECT_NEAR(at(8, 8, 3), 64.f / 255, 1.f / 255);
    EXPECT_EQ(s.graphRenders(), 8u);
}

TEST_F(EngineSourceProceduralTest, WithoutAServingOutputTheSourceIsTransparentBlack)
{
    for (const bool withProcedural : { true, false }) {
        SCOPED_TRACE(withProcedural);
        EngineSourceProcedural& s = makeSource(0, 0, withProcedural);
        const std::unique_ptr<EngineSourceRendererBase> r
            = s.createRenderer(request(withProcedural ? DataChannelType_Roughness : DataChannelType_BaseColor));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->kind(), 0u);
        const std::unique_ptr<EngineSourceRender> render = r->render(context.get(), stamp(0), {});
        EXPECT_EQ(render->surface(), nullptr);
        EXPECT_EQ(render->color, (std::array<float, 4> { 0.f, 0.f, 0.f, 0.f }));
        registry.removeSubtree(source.get(), objects);
        source.reset();
    }
}

// A change of `mode` alone is no change for the engine: the renderers and the setup stay.
TEST_F(EngineSourceProceduralTest, OnlyModeChangesLeaveTheRenderersInPlace)
{
    EngineSourceProcedural& s = makeSource(0, 0);
    EngineSourceRendererBase* r = s.getRenderer(request(DataChannelType_BaseColor));
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(s.setupBuilt());
    DataSourceProcedural edited = data;
    edited.mode = DataSourceMode_SINGLE_CHANNEL;
    const MemberEntry mode { DataSourceProcedural::staticDescriptor(), EngineSourceProcedural::Mode };
    s.applyChanges(objects, nullptr, &mode, 1, edited);
    EXPECT_TRUE(s.setupBuilt());
    EXPECT_EQ(s.getRenderer(request(DataChannelType_BaseColor)), r);

    edited.stampCycleCount = 5;
    const MemberEntry cycle { DataSourceProcedural::staticDescriptor(), EngineSourceProcedural::StampCycleCount };
    s.applyChanges(objects, nullptr, &cycle, 1, edited);
    EXPECT_FALSE(s.setupBuilt());
    EXPECT_EQ(s.rendererCount(), 0u);
}

// The colour's alpha comes from another output; found among the cache's raw outputs at twice the size the
// colour renders at, it makes one image of its size: the colour resampled to it, the alpha as it is, against
// the numpy model of the resampling and the conversion.
TEST_F(EngineSourceProceduralTest, AnAlphaOfAnotherSizeMakesOneImageOfTheLargerSize)
{
    EngineSourceProcedural& s = makeSource(0, 0);
    EngineSourceRendererBase* r = s.getRenderer(request(DataChannelType_BaseColor));
    ASSERT_NE(r, nullptr);
    const EngineSourceKeyPtr key = r->key(stamp(0));
    const auto* procedural = dynamic_cast<const EngineSourceKey<EngineProceduralDesc>*>(key.get());
    ASSERT_NE(procedural, nullptr);
    // The grey output as the graph would give it, under the description the render looks it up by.
    EngineProceduralDesc raw;
    raw.url = procedural->desc().url;
    raw.outputId = 8;
    raw.tweaks = procedural->desc().tweaks;
    raw.format = EngineSourceFormat { 0, 3, 3, 0, 3, 3, 0 };
    std::vector<uint8_t> alpha(32 * 32);
    for (std::size_t y = 0; y < 32; ++y)
        for (std::size_t x = 0; x < 32; ++x)
            alpha[y * 32 + x] = uint8_t(7 * y + x / 2);
    const EngineSurfaceRef grey = surfaceWith(32, 32, GL_R8, alpha.data());
    EngineSourceRenderCache::Entry* entry = cache->insert(0, grey->texture().desc(), raw);
    entry->surface = EngineTiledSurface(grey.get());
    entry->addUse();
    entry->release();

    const std::unique_ptr<EngineSourceRender> render = r->render(context.get(), stamp(0), {});
    EXPECT_EQ(s.graphRenders(), 1u);
    const EngineTiledSurface* image = render->surface();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->desc().width, 32u);
    ASSERT_EQ(image->desc().height, 32u);
    const std::vector<float> got = readRgba(image->tileAt(0, 0)->texture().texture());

    QTemporaryDir dir;
    const std::string in = dir.filePath("alpha.u8").toStdString(), out = dir.filePath("out.f32").toStdString();
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(alpha.data()), std::streamsize(alpha.size()));
    const std::string command = "/usr/bin/python3 '" LIMNEX_TEST_DATA_DIR "/procedural_filter_model.py' alpha '" + in
        + "' 32 32 0.5 '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<float> want(got.size());
    std::ifstream(out, std::ios::binary).read(reinterpret_cast<char*>(want.data()), std::streamsize(want.size() * 4));
    int bad = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // GPU filter weights carry 8 fractional bits: the resampled colour may be two steps off.
        const float tolerance = (i % 4 == 3 ? 0.5f : 2.5f) / 255;
        if (std::abs(got[i] - want[i]) > tolerance && bad++ < 4)
            ADD_FAILURE() << "texel " << i / 4 << " component " << i % 4 << ": " << got[i] * 255 << " want "
                          << want[i] * 255;
    }
    EXPECT_EQ(bad, 0);
}

// A render whose conversion would keep its bytes becomes the cache entry itself (no second texture); any other
// is converted into a texture of its own. Either way the entry holds the same texels.
TEST_F(EngineSourceProceduralTest, ARenderKeptAsItIsHoldsTheConvertedTexels)
{
    const std::string graph = R"(tavrel-graph 1
package tint
graph tint/tint
input 2 8 $outputsize 3 2
node tint uniform 0.25 0.5 0.75 1
output 3 bytes image tint 0
output 4 floats image tint 64
)";
    struct Row
    {
        const char* output;
        int32_t layout, alphaType;
        GLenum internalFormat;
        bool kept;
        std::array<float, 4> texel; // as read back, 0..255
    };
    // sRGB bytes become sRGB storage of the same bytes; floats are linear already.
    const Row rows[] = {
        { "bytes", 4, 2, GL_SRGB8_ALPHA8, true, { 64, 128, 191, 255 } },
        { "floats", 4, 2, GL_RGBA32F, true, { 63.75f, 127.5f, 191.25f, 255 } },
        { "bytes", 4, 1, GL_SRGB8_ALPHA8, false, { 64, 128, 191, 255 } },
        { "floats", 4, 1, GL_RGBA32F, false, { 63.75f, 127.5f, 191.25f, 255 } },
    };
    const std::string tintUrl = shelf.add("tint", graph);
    uint32_t uid = 40;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.output) + " alpha " + std::to_string(row.alphaType));
        DataSourceProcedural d;
        d.uid = ++uid;
        d.channelTypes = DataChannelType_BaseColor;
        d.opacity = 1.f;
        auto p = std::make_unique<DataProcedural>();
        p->uid = ++uid;
        p->urlToTvsRes = tintUrl;
        DataProceduralOutput colour;
        colour.identifier = row.output;
        colour.channelTypes = DataChannelType_BaseColor;
        p->outputs.push_back(colour);
        d.procedural.reset(std::move(p));
        std::unique_ptr<EngineSourceProcedural> s(
            dynamic_cast<EngineSourceProcedural*>(objects.create(nullptr, &d, 0)));
        ASSERT_TRUE(s);
        EngineSourceRequest r = request(DataChannelType_BaseColor);
        r.alphaType = row.alphaType;
        EngineSourceRendererBase* renderer = s->getRenderer(r);
        ASSERT_NE(renderer, nullptr);
        EngineSourceVariation v;
        v.words = { 0, 0x3F800000u, 0, 3, 2 };
        const uint64_t gpuBefore = pool->gpuBytes(), cachedBefore = cache->totalBytes();
        {
            const std::unique_ptr<EngineSourceRender> render = renderer->render(context.get(), v, {});
            EXPECT_EQ(s->graphRenders(), 1u);
            const EngineTiledSurface* image = render->surface();
            ASSERT_TRUE(image && image->tileAt(0, 0));
            const OglUtils::OglTexture& t = image->tileAt(0, 0)->texture().texture();
            EXPECT_EQ(t.desc.internalFormat, row.internalFormat);
            ASSERT_EQ(t.desc.width, 8u);
            ASSERT_EQ(t.desc.height, 4u);
            const std::vector<float> got = readRgba(t);
            int bad = 0;
            for (std::size_t i = 0; i < got.size(); ++i) {
                if (std::abs(got[i] * 255 - row.texel[i % 4]) > 0.5f && bad++ < 4)
                    ADD_FAILURE() << "texel " << i / 4 << " component " << i % 4 << ": " << got[i] * 255;
            }
            EXPECT_EQ(bad, 0);
        }
        // A kept render is the entry's one texture; a converted one leaves the render's texture beside it.
        EXPECT_EQ(pool->gpuBytes() - gpuBefore == cache->totalBytes() - cachedBefore, row.kept)
            << pool->gpuBytes() - gpuBefore << " " << cache->totalBytes() - cachedBefore;
        registry.removeSubtree(s.get(), objects);
    }
}

} // namespace
} // namespace Qvx::PaintEngine
