/*
 * Checks how EngineBinding links graph states, delivers results and gives textures back, using a
 * package generated in memory from the shape graph. The package text becomes a PackageDesc,
 * ShapeState makes an instance and a graph state of its first graph, and link() fills that state's
 * tables with the indices the engine calls use. Inputs and outputs are then pushed through the
 * binding's own entry table with a Batch as user data, and what the engine reports arrives in that
 * Batch's overrides. Destroying a result only queues its texture, so a test that counts textures
 * must clear the results first.
 */
#include "tavrelair/src/EngineBinding.h"

#include "engines/materialengine/src/TvarWriter.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/GraphState.h"
#include "tavrelair/src/PackageDesc.h"
#include "tavrelair/src/RenderResultImage.h"
#include "tavrelair/src/RenderResultNumericalBase.h"

#include <QLibrary>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace TavrelAir;
using Details::EngineBinding;

namespace {

// Binary mode keeps the graph bytes as they are on disk. A file that cannot be opened yields an
// empty string, not an error.
std::string shapeGraph()
{
    std::ifstream in(LIMNEX_TEST_DATA_DIR "/shape.tvg", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A graph instance of the package with its graph state.
struct ShapeState
{
    // The package must hold at least one graph, since the first is taken without a check.
    explicit ShapeState(const PackageDesc& package)
        : instance(GraphInstance::create(&package.graphs[0]))
        , state(Details::GraphState::create(*instance))
    {
    }
    Details::GraphState* get() const { return state.get(); }
    Details::LinkTables& linkTables() { return state->tables; }

    // Declared before state because members are initialised in declaration order and state is
    // created from *instance.
    GraphInstance::SPtr instance;
    Details::GraphState::SPtr state;
};

// Stands for a push batch: asks for outputs and keeps what the engine reports.
class Batch : public Details::RenderBatch
{
public:
    explicit Batch(EngineBinding& binding)
        : binding_(binding)
    {
    }
    EngineBinding* engineBinding() override { return &binding_; }
    // Answers -1 for an index without an entry in types, so a test registers the type of an output
    // before it pushes the request.
    std::int32_t outputType(std::uint32_t engineIndex) const override
    {
        auto it = types.find(engineIndex);
        return it == types.end() ? -1 : it->second;
    }
    // The map entry owns the result from here on, so clearing results destroys it.
    void outputComputed(std::uint32_t engineIndex, RenderResultBase* result) override
    {
        results[engineIndex] = FrameworkPtr<RenderResultBase>(result);
    }
    // Counts pushes, not outputs: one input push and one output push give 2.
    void processed() override { ++processedCount; }

    std::map<std::uint32_t, std::int32_t> types;
    std::map<std::uint32_t, FrameworkPtr<RenderResultBase>> results;
    int processedCount = 0;

private:
    EngineBinding& binding_;
};

// r is the distance from the centre, scaled to reach 1 at the middle of each side. With hardness
// 0.5, r = 0.75 gives 0.25 / 0.5 = 0.5. At hardness 1 the two comparisons cover every r, so the
// division by zero is not reached.
float shapeValue(float u, float v, float hardness)
{
    const float r = 2.f * std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
    return r <= hardness ? 1.f : (r >= 1.f ? 0.f : (1.f - r) / (1.f - hardness));
}

// Keeps the package bytes for as long as the description made from them; desc is declared last and
// so is destroyed first.
struct ShapePackage
{
    ShapePackage()
    {
        std::string error;
        bytes = TavrelEngine::writeTvar(shapeGraph(), error);
        desc = std::make_unique<PackageDesc>(bytes.data(), bytes.size(), FormatOptions());
    }
    std::string bytes;
    std::unique_ptr<PackageDesc> desc;
};

TEST(EngineBindingTest, RendersTheShapePackageAtEveryHardnessThroughTheBinding)
{
    ShapePackage package;
    ASSERT_EQ(package.desc->graphs.size(), 1u);
    ASSERT_NE(package.desc->linkData, nullptr);
    // A budget of 0x10000000, which is 256 << 20, and two cores.
    EngineBinding binding(RendererOptions { 0x10000000, 2 });
    ShapeState state(*package.desc);
    ASSERT_TRUE(binding.link(nullptr, { state.get() }));
    ASSERT_NE(binding.engineHandle(), nullptr);
    EXPECT_TRUE(state.linkTables().linked);
    EXPECT_EQ(state.linkTables().outputs[0].engineIndex, 0);
    EXPECT_EQ(state.linkTables().inputs[0].engineIndex, 0);
    EXPECT_EQ(state.linkTables().inputs[1].engineIndex, 1);

    const auto& api = binding.api();
    // 0 gives a ramp from the centre, 0.5 a flat core with a ramp, and 1 a hard edge. The handle
    // is kept between rounds, so each round also shows that a new value replaces the last one.
    for (float hardness : { 0.f, 0.5f, 1.f }) {
        Batch batch(binding);
        batch.types[0] = Image;
        // entryAs casts the table slot to the type of the declared function, so the compiler
        // checks the arguments. The 0 before the value's address is the type of a single float
        // input.
        api.entryAs<decltype(&tavrelHandlePushSetInput)>(EngineApi::HandlePushSetInput)(
            binding.engineHandle(), 0, std::uint32_t(state.linkTables().inputs[0].engineIndex), 0, &hardness, &batch);
        const std::uint32_t output = std::uint32_t(state.linkTables().outputs[0].engineIndex);
        api.entryAs<decltype(&tavrelHandlePushOutputs)>(EngineApi::HandlePushOutputs)(
            binding.engineHandle(), 0, &output, 1, &batch);
        api.entryAs<decltype(&tavrelHandleStart)>(EngineApi::HandleStart)(binding.engineHandle(), 0);
        // One report for the input push and one for the output push.
        EXPECT_EQ(batch.processedCount, 2);
        ASSERT_EQ(batch.results.size(), 1u);
        auto* image = dynamic_cast<RenderResultImage*>(batch.results[0].get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->engine, &binding);
        EXPECT_EQ(image->engineContext, binding.engineContext());
        EXPECT_EQ(image->texture.engineWord, binding.api().engineWord());
        ASSERT_EQ(image->texture.texture.width, 1024);
        const auto* pixels = static_cast<const std::uint8_t*>(image->texture.texture.buffer);
        // Mismatches are counted, so a bad render gives one failure and not a million. Only the
        // first byte of each four-byte pixel is compared, one 8-bit step of difference being
        // allowed.
        int wrong = 0;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) {
                const float expected = shapeValue((x + 0.5f) / 1024.f, (y + 0.5f) / 1024.f, hardness);
                wrong += std::fabs(pixels[(std::size_t(y) * 1024 + x) * 4] / 255.f - expected) > 1.f / 255.f;
            }
        EXPECT_EQ(wrong, 0) << "hardness " << hardness;
        // The texture goes back on the render thread, never on the destroying one.
        batch.results.clear();
        EXPECT_EQ(binding.pendingTextureCount(), 1u);
        binding.releasePendingTextures();
        EXPECT_EQ(binding.pendingTextureCount(), 0u);
    }
}

TEST(EngineBindingTest, RelinkingMakesANewHandleAndRenamesClashingUids)
{
    ShapePackage package;
    EngineBinding binding(RendererOptions {});
    ShapeState first(*package.desc);
    ShapeState second(*package.desc);
    ASSERT_TRUE(binding.link(nullptr, { first.get() }));
    TavrelHandle* old = binding.engineHandle();
    ASSERT_TRUE(binding.link(nullptr, { first.get(), second.get() }));
    EXPECT_NE(binding.engineHandle(), old);
    // Two graphs of the same uids: the first keeps them, the second's are renamed while it is pushed and its
    // tables learn the new uids.
    std::uint32_t outputs = 0, inputs = 0;
    binding.api().entryAs<decltype(&tavrelHandleGetDesc)>(EngineApi::HandleGetDesc)(
        binding.engineHandle(), &outputs, &inputs);
    // Each graph has one output and two inputs, and the new handle holds both graphs.
    EXPECT_EQ(outputs, 2u);
    EXPECT_EQ(inputs, 4u);
    const auto& a = first.linkTables();
    const auto& b = second.linkTables();
    EXPECT_EQ(a.outputs[0].translatedUid, 3u);
    EXPECT_GT(b.outputs[0].translatedUid, 3u);
    EXPECT_GT(b.inputs[0].translatedUid, 2u);
    // Engine indices run on across the graphs in link order: the first graph has inputs 0 and 1,
    // the second 2 and 3.
    EXPECT_EQ(a.outputs[0].engineIndex, 0);
    EXPECT_EQ(b.outputs[0].engineIndex, 1);
    EXPECT_EQ(a.inputs[1].engineIndex, 1);
    EXPECT_EQ(b.inputs[0].engineIndex, 2);
    EXPECT_EQ(b.inputs[1].engineIndex, 3);
    EXPECT_TRUE(b.linked);
}

TEST(EngineBindingTest, HardwareRecordUidsOptionsAndTheTextureQueue)
{
    const auto record = EngineBinding::makeHardwareResources(RendererOptions { 1000, 0 });
    // Bytes 4 to 35 hold one flag per core, 0 for a core in use and 1 for one that is not. A count
    // of 0 still leaves the first core in use.
    EXPECT_EQ(record[4], 0);
    EXPECT_EQ(record[5], 1);
    EXPECT_EQ(record[35], 1);
    std::uint64_t budget;
    std::memcpy(&budget, &record[72], 8);
    // The budget is stored twice, at 72 and 80, with bit 0x4000 set: 1000 becomes 17384.
    EXPECT_EQ(budget, 1000u | 0x4000u);
    std::memcpy(&budget, &record[80], 8);
    EXPECT_EQ(budget, 1000u | 0x4000u);
    const auto three = EngineBinding::makeHardwareResources(RendererOptions { 0, 3 });
    EXPECT_EQ(three[6], 0);
    EXPECT_EQ(three[7], 1);

    EngineBinding a(RendererOptions {}), b(RendererOptions {});
    // Uids are consecutive, which holds here because nothing else makes a binding between the two.
    EXPECT_EQ(b.bindingUid(), a.bindingUid() + 1);
    EXPECT_NE(a.bindingUid() & std::int32_t(0x80000000u), 0);
    EXPECT_TRUE(a.setRenderOptions(RendererOptions {}));

    ShapePackage package;
    ShapeState state(*package.desc);
    a.link(nullptr, { state.get() });
    EXPECT_TRUE(a.setRenderOptions(RendererOptions { 0x1000, 1 }));
    // No memory at all is more than the engine can work with.
    EXPECT_FALSE(a.setRenderOptions(RendererOptions { 0, 1 }));

    // A queued texture waits for a context.
    EngineBinding fresh(RendererOptions {});
    fresh.queueTextureRelease(TavrelTextureDescriptor {});
    fresh.releasePendingTextures();
    EXPECT_EQ(fresh.pendingTextureCount(), 1u);
}

TEST(EngineBindingTest, AFailedLibrarySwitchKeepsRenderingOnThePreviousTable)
{
    EngineBinding binding(RendererOptions {});
    // zlib loads as a library but has no engine entry points, so the switch fails on its contents
    // and not on opening it.
    QLibrary notAnEngine(QStringLiteral("libz.so.1"));
    ASSERT_TRUE(notAnEngine.load());
    EXPECT_FALSE(binding.switchEngineLibrary(&notAnEngine));
    ShapePackage package;
    ShapeState state(*package.desc);
    ASSERT_TRUE(binding.link(nullptr, { state.get() }));
    Batch batch(binding);
    batch.types[0] = Image;
    const std::uint32_t output = 0;
    binding.api().entryAs<decltype(&tavrelHandlePushOutputs)>(EngineApi::HandlePushOutputs)(
        binding.engineHandle(), 0, &output, 1, &batch);
    binding.api().entryAs<decltype(&tavrelHandleStart)>(EngineApi::HandleStart)(binding.engineHandle(), 0);
    EXPECT_EQ(batch.results.size(), 1u);
    // Dropped before the engine objects are released, so that the image's texture is already
    // queued by then.
    batch.results.clear();
    binding.releaseEngineObjects();
}

} // namespace
