/*
 * Exercises a graph instance from creation to the delivery of its results, with small recording
 * classes in place of the engine and the renderer. Input changes mark outputs dirty, directly or
 * through a format override that takes a component from another output. Results travel in render
 * tokens: a token is queued on an output, receives a result, and grabResult hands that result to
 * the caller, who then owns it. A texture still owned by a destroyed result goes back to the
 * releaser it came from, so releasers have to outlive the results that point at them.
 */
#include "tavrelair/src/GraphInstance.h"

#include "ReaderTestSupport.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/PackageDesc.h"
#include "tavrelair/src/RenderResultImage.h"
#include "tavrelair/src/RenderResultNumerical.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace TavrelAir;

namespace {

// Stands for an engine binding: counts the textures its results give back.
class RecordingReleaser : public Details::TextureReleaser
{
public:
    // This uid is what discardEngineResults compares to tell one engine's results from another's.
    explicit RecordingReleaser(std::int32_t uid)
        : uid_(uid)
    {
    }
    std::int32_t bindingUid() const override { return uid_; }
    // Stores a copy in order of arrival, so tests can check both how many textures came back and
    // which ones.
    void queueTextureRelease(const TavrelTextureDescriptor& texture) override { released.push_back(texture); }
    std::vector<TavrelTextureDescriptor> released;

private:
    std::int32_t uid_;
};

// Stands for a renderer that keeps state for instances.
class RecordingRenderer : public Details::GraphInstanceObserver
{
public:
    void forgetInstance(std::uint32_t uid) override { forgotten.push_back(uid); }
    std::vector<std::uint32_t> forgotten;
};

// Three image outputs and one value output. Output 20 is altered only by "$outputsize", so when
// alterA makes it dirty, that can only come through a format override.
const char* const graphXml = R"(<tvsdescription asmuid="1"><graphs><graph pkgurl="pkg://g">
  <outputs>
    <output uid="10" identifier="a" width="256" height="256"/>
    <output uid="20" identifier="b" width="256" height="256"/>
    <output uid="30" identifier="c" width="256" height="256"/>
    <output uid="40" identifier="value" type="1"/>
  </outputs>
  <inputs>
    <input type="0" identifier="alterA" uid="1" alteroutputs="10"/>
    <input type="0" identifier="alterC" uid="2" alteroutputs="30,40"/>
    <input type="8" identifier="$outputsize" uid="3" alteroutputs="10,20,30,40"/>
  </inputs>
</graph></graphs></tvsdescription>)";

// The buffer address serves only as an identity for the checks; no pixels are read through it. The
// result comes from frameworkNew, so it must end in a token or in frameworkDelete.
RenderResultImage* imageResult(RecordingReleaser& engine, void* buffer)
{
    TavrelTextureDescriptor texture {};
    texture.texture.buffer = buffer;
    return frameworkNew<RenderResultImage>(texture, nullptr, &engine);
}

TEST(GraphInstanceTest, InstancesCountOnTheirPackageAndFindInputsAndOutputs)
{
    PackageDesc package(nullptr, 0, graphXml, FormatOptions());
    ASSERT_EQ(package.graphs.size(), 1u);
    const GraphDesc& graph = package.graphs[0];
    // Declared outside the block because the instance notifies its renderers when it is destroyed.
    RecordingRenderer renderer, other;
    std::uint32_t uid = 0;
    {
        auto first = GraphInstance::create(&graph);
        auto second = GraphInstance::create(&graph);
        EXPECT_EQ(package.instanceCount, 2u);
        EXPECT_EQ(second->instanceUid, first->instanceUid + 1);
        EXPECT_NE(first->instanceUid & 0x80000000u, 0u);
        // Kept in a local because the instance is gone by the time the renderer's list is
        // compared.
        uid = first->instanceUid;
        EXPECT_EQ(first->outputs.size(), 4u);
        EXPECT_EQ(first->imageOutputs.size(), 3u);
        EXPECT_EQ(first->numericalOutputs.size(), 1u);
        EXPECT_EQ(first->findOutput(30), first->outputs[2]);
        EXPECT_EQ(first->findOutput(31), nullptr);
        EXPECT_EQ(first->findInput(2), first->inputs[1]);
        EXPECT_EQ(first->findInputByIdentifier("$outputsize"), first->inputs[2]);
        // Identifiers match exactly: a difference in case or a mere prefix finds nothing.
        EXPECT_EQ(first->findInputByIdentifier("$OutputSize"), nullptr);
        EXPECT_EQ(first->findInputByIdentifier("alter"), nullptr);

        first->addRenderer(&renderer);
        // Removing a renderer that was never added leaves the list unchanged.
        first->removeRenderer(&other);
        EXPECT_EQ(first->renderers.size(), 1u);
    }
    EXPECT_EQ(package.instanceCount, 0u);
    // Only the first instance had a renderer, so exactly one uid is reported although two
    // instances were destroyed.
    EXPECT_EQ(renderer.forgotten, std::vector<std::uint32_t> { uid });
}

TEST(GraphInstanceTest, InputChangesDirtyTheirOutputsAndOneLevelOfDependents)
{
    PackageDesc package(nullptr, 0, graphXml, FormatOptions());
    auto instance = GraphInstance::create(&package.graphs[0]);
    // New outputs start dirty. takeDirty answers the flag and clears it, so this loop also resets
    // them for what follows.
    for (OutputInstance* output : instance->outputs)
        EXPECT_TRUE(output->takeDirty());

    // b takes a component from a; c takes one from b: a change of a reaches b, not c.
    OutputFormat fromA;
    fromA.components[0].sourceOutputUid = 10;
    instance->findOutput(20)->applyFormatOverride(fromA);
    OutputFormat fromB;
    fromB.components[1].sourceOutputUid = 20;
    fromB.components[2].sourceOutputUid = 999;
    instance->findOutput(30)->applyFormatOverride(fromB);
    // No output has uid 999, so that source is reset to 0 instead of being kept as a dangling
    // reference.
    EXPECT_EQ(instance->findOutput(30)->formatOverride.components[2].sourceOutputUid, 0u);
    // A value output takes no override.
    instance->findOutput(40)->applyFormatOverride(fromA);
    EXPECT_FALSE(instance->findOutput(40)->formatOverrideSet);
    // Clears whatever the overrides left behind, so the checks below see only the effect of the
    // value change.
    for (OutputInstance* output : instance->outputs)
        output->takeDirty();

    auto* alterA = static_cast<InputInstanceNumerical<float>*>(instance->findInput(1));
    alterA->setValue(0.5f);
    // alterA lists only output 10. Output 20 follows because it takes a component from 10. Output
    // 30 depends on 20 alone, and the marking does not travel a second step.
    EXPECT_TRUE(instance->findOutput(10)->takeDirty());
    EXPECT_TRUE(instance->findOutput(20)->takeDirty());
    EXPECT_FALSE(instance->findOutput(30)->takeDirty());
    EXPECT_FALSE(instance->findOutput(40)->takeDirty());

    // Overriding again detaches from the old sources.
    instance->findOutput(20)->applyFormatOverride(OutputFormat());
    // Output 20 was the only dependent of 10. If the old link stayed, changes to 10 would go on
    // marking 20 dirty.
    EXPECT_TRUE(instance->findOutput(10)->dependents.empty());
}

TEST(GraphInstanceTest, DerivedOutputsGetFreshUidsAndTheAlteringInputsOfTheirSources)
{
    PackageDesc package(nullptr, 0, graphXml, FormatOptions());
    auto instance = GraphInstance::create(&package.graphs[0]);
    OutputFormat format;
    format.components[1].sourceOutputUid = 30;
    OutputInstance* derived = instance->createOutput(format, package.graphs[0].outputs[0]);
    ASSERT_NE(derived, nullptr);
    EXPECT_TRUE(derived->dynamicOutput);
    // The highest uid in the graph is 40, so a fresh one above it cannot clash with a described
    // output.
    EXPECT_GT(derived->desc->uid, 40u);
    // The format named no source for component 0, so it falls back to the template's own uid, 10.
    EXPECT_EQ(derived->formatOverride.components[0].sourceOutputUid, 10u);
    // The lookup by uid does not return derived outputs, so the caller has to keep the pointer
    // from createOutput.
    EXPECT_EQ(instance->findOutput(derived->desc->uid), nullptr);
    EXPECT_EQ(instance->outputs.back(), derived);
    EXPECT_EQ(instance->imageOutputs.back(), derived);
    // The template (a) already lists its altering inputs; they are kept.
    EXPECT_EQ(
        std::vector<std::uint32_t>(derived->desc->alteringInputUids.begin(), derived->desc->alteringInputUids.end()),
        (std::vector<std::uint32_t> { 1, 3 }));

    // A copy, so clearing its list leaves the package's description intact. With no list given,
    // the inputs are gathered from the sources: output 10 brings 1 and 3, output 30 brings 2 and
    // 3, and the union holds 3 once.
    OutputDesc bare = package.graphs[0].outputs[0];
    bare.alteringInputUids.clear();
    OutputInstance* union_ = instance->createOutput(format, bare);
    EXPECT_EQ(
        std::vector<std::uint32_t>(union_->desc->alteringInputUids.begin(), union_->desc->alteringInputUids.end()),
        (std::vector<std::uint32_t> { 1, 2, 3 }));
    EXPECT_GT(union_->desc->uid, derived->desc->uid);
}

TEST(GraphInstanceTest, ResultsArriveThroughTokensOldestFirst)
{
    PackageDesc package(nullptr, 0, graphXml, FormatOptions());
    auto instance = GraphInstance::create(&package.graphs[0]);
    OutputInstance* output = instance->findOutput(10);
    RecordingReleaser engine(0x80000001);
    // Only the addresses are used, to tell the results apart.
    int pixels[3];

    // Two tokens with results; the oldest cannot be released (still requested, one user): one call hands out
    // the oldest result and leaves the other for the next.
    auto older = Details::RenderToken::create();
    auto newer = Details::RenderToken::create();
    output->queueRenderToken(older);
    output->queueRenderToken(newer);
    older->setResult(imageResult(engine, &pixels[0]));
    newer->setResult(imageResult(engine, &pixels[1]));
    RenderResultBase* first = output->grabResult();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<RenderResultImage*>(first)->texture.texture.buffer, &pixels[0]);
    RenderResultBase* second = output->grabResult();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<RenderResultImage*>(second)->texture.texture.buffer, &pixels[1]);
    // With nothing left to hand out the answer is null, and this same call also clears the used
    // tokens from the queue.
    EXPECT_EQ(output->grabResult(), nullptr);
    // The taken tokens are dropped at the next call.
    EXPECT_TRUE(output->renderTokens.empty());

    // A texture released by the holder is not queued; one still owned is, exactly once.
    static_cast<RenderResultImage*>(first)->releaseTexture();
    frameworkDelete(first);
    EXPECT_TRUE(engine.released.empty());
    frameworkDelete(second);
    ASSERT_EQ(engine.released.size(), 1u);
    EXPECT_EQ(engine.released[0].texture.buffer, &pixels[1]);
}

TEST(GraphInstanceTest, TokensReplaceCancelAndEvictResults)
{
    // Declared ahead of the instance and the tokens: the result named theirs is still queued at
    // the end and needs its engine when it is destroyed.
    RecordingReleaser engine(0x80000001), otherEngine(0x80000002);
    int pixels[4];
    {
        // A second result replaces the first, whose texture goes back.
        auto token = Details::RenderToken::create();
        token->setResult(imageResult(engine, &pixels[0]));
        token->setResult(imageResult(engine, &pixels[1]));
        EXPECT_EQ(engine.released.size(), 1u);
        EXPECT_TRUE(token->isComputed());

        // Cancelled: the result can no longer be taken and the queue may drop the token.
        token->cancelRequest();
        // Cancelling twice must leave the count at zero rather than take it below.
        token->cancelRequest();
        EXPECT_EQ(token->requestCount(), 0u);
        // The caller gets nothing, but the token still holds the result. Its texture goes back
        // only when the block ends, which raises the count from 1 to 2.
        EXPECT_EQ(token->takeResult(), nullptr);
        EXPECT_TRUE(token->releaseFromQueue());
    }
    EXPECT_EQ(engine.released.size(), 2u) << "the held result goes with the token";

    PackageDesc package(nullptr, 0, graphXml, FormatOptions());
    auto instance = GraphInstance::create(&package.graphs[0]);
    OutputInstance* output = instance->findOutput(10);
    const std::int32_t value = 7;
    auto mine = Details::RenderToken::create(), theirs = Details::RenderToken::create(),
         numeric = Details::RenderToken::create();
    mine->setResult(imageResult(engine, &pixels[2]));
    theirs->setResult(imageResult(otherEngine, &pixels[3]));
    numeric->setResult(RenderResultNumericalBase::create(Integer, &value));
    output->queueRenderToken(mine);
    output->queueRenderToken(theirs);
    output->queueRenderToken(numeric);
    // Only the token whose result carries this engine's uid is dropped. The numerical result
    // belongs to no engine and stays, and the remaining tokens keep their order.
    output->discardEngineResults(engine.bindingUid());
    ASSERT_EQ(output->renderTokens.size(), 2u);
    EXPECT_EQ(output->renderTokens[0], theirs);
    EXPECT_EQ(output->renderTokens[1], numeric);
    // Two textures came from the block above and the third from the discarded token. The local
    // pointer still holds that token, so the release does not wait for its destruction.
    EXPECT_EQ(engine.released.size(), 3u);
    EXPECT_TRUE(otherEngine.released.empty());
}

TEST(GraphInstanceTest, NumericalResultsWriteTheirValues)
{
    const float half[2] = { 0.5f, 1.f };
    const int four[4] = { 1, 2, 3, 4 };
    const float third = 1.f / 3.f;
    const float xyz[3] = { 1.f, 2.f, 3.f };
    // Text uses up to six significant digits and drops a trailing fraction, so 1/3 becomes
    // "0.333333" and 1.f becomes "1". The Integer case points at four numbers but must read only
    // the first.
    const struct
    {
        std::int32_t type;
        const void* value;
        const char* text;
        std::size_t size;
    } cases[] = {
        { Float2, half, "0.5,1", 8 },
        { Integer4, four, "1,2,3,4", 16 },
        { Float, &third, "0.333333", 4 },
        { Float3, xyz, "1,2,3", 12 },
        { Integer, four, "1", 4 },
    };
    for (const auto& c : cases) {
        FrameworkPtr<RenderResultNumericalBase> result(RenderResultNumericalBase::create(c.type, c.value));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->type, c.type);
        EXPECT_EQ(result->getValueAsString(), c.text);
        EXPECT_EQ(result->getRawSize(), c.size);
        EXPECT_EQ(std::memcmp(result->getRawData(), c.value, c.size), 0);
    }
    // A type that is not numerical gives null rather than a result of unknown size.
    EXPECT_EQ(RenderResultNumericalBase::create(Image, four), nullptr);
    EXPECT_EQ(RenderResultNumericalBase::create(7, four), nullptr);
}

} // namespace
