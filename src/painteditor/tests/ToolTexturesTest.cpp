// The tool textures: what is sampled for which tool and display, what repeated updates leave alone, results
// that arrive late or on another thread, and the fallbacks. The sampler is a fake that records requests.
#include "painteditor/src/ToolTextures.h"

#include "PaintEditorTestSupport.h"
#include "data/src/DataContext.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/ToolPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "painteditor/src/IToolTextureSampler.h"
#include "PendingToolSampler.h"
#include "PrivateGlContext.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <thread>

namespace Qvx {
namespace {

using FakeSampler = test::PendingToolSampler;

// A texture record naming `id`; nothing is made in GL.
ToolTexture named(GLuint id)
{
    // The id is just a number for the getters to return, so tests that use it need no GL context.
    return std::make_shared<const OglUtils::OglTexture>(OglUtils::OglTexture { id, {} });
}

// Tests hand the fake sampler to a ToolTextures, call updateFromTool() and answer the recorded
// requests themselves through `done`, in the order and on the thread they choose.
class ToolTexturesTest : public test::DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        document = context.createObject("DataDocument");
        K7AppState::instance()->setDocument(document);
        // The edited stack lies in a texture set of the open document.
        Object material = context.createObject("DataMaterial");
        document.appendObject("materials", material);
        stack = context.createObject("DataMaterialStack");
        material.appendObject("stacks", stack);
        stack.setObject("stack", context.createObject("DataStackLayers"));
        // The stack's channels 1 and 2 match the masks of the two colour sources below, so
        // switching the default channel also switches the source that is sampled.
        for (uint32_t type : { 0x1u, 0x2u }) {
            Object channel = context.createObject("DataChannel");
            channel.setPrimitive("type", Primitive(PaintData::EnumBase(int(type))));
            stack.appendObject("channels", channel);
        }
        K7AppState::instance()->setEditedStack(stack);
        tool = context.createObject("DataActionPaint");
        tool.setObject("brush", createBrush(context));
        for (uint32_t type : { 0x1u, 0x2u }) {
            Object source = context.createObject("DataSourceUniform");
            source.setPrimitive("channelTypes", Primitive(type));
            tool.appendObject("sourceColor", source);
        }
        Object transparent = context.createObject("DataSourceUniform");
        // With all 32 bits set the transparency source is not tied to a channel, so changing the
        // default channel gives no reason to sample it again.
        transparent.setPrimitive("channelTypes", Primitive(0xFFFFFFFFu));
        tool.appendObject("sourceTransparent", transparent);
    }
    void TearDown() override
    {
        // The edited stack is cleared before the document that contains it, the reverse of the
        // order in SetUp.
        K7AppState::instance()->setEditedStack(Object());
        K7AppState::instance()->setDocument(Object());
        DocumentFixture::TearDown();
    }

    DataContext context;
    Object document;
    Object stack;
    Object tool;
    // ToolTextures keeps working with this sampler's address. As a fixture member it outlives the
    // instances local to each test.
    FakeSampler sampler;
};

TEST_F(ToolTexturesTest, SamplesTheDefaultChannelAndTheTransparencyOnceUntilSomethingChanges)
{
    ToolTextures textures(Object(), &sampler); // no solo display: the material's default channel
    textures.updateFromTool(tool);
    // The order of the requests matters to the tests below: index 0 is the main slot and index 1
    // the transparency.
    ASSERT_EQ(sampler.pending.size(), 2u); // main and transparency; no stencil source
    EXPECT_EQ(sampler.pending[0].request.channelTypes, 0x1u);
    EXPECT_EQ(sampler.pending[0].request.source, ToolPresenter(tool).sourceForChannels(1));
    EXPECT_EQ(sampler.pending[0].request.stack, stack);
    // Sizes are passed as base-2 logarithms: 8 and 7 ask for 256 by 128 texels.
    EXPECT_EQ(sampler.pending[0].request.log2Width, 8);
    EXPECT_EQ(sampler.pending[0].request.log2Height, 7);
    EXPECT_EQ(sampler.pending[1].request.channelTypes, 0xFFFFFFFFu);

    // Neither request has been answered yet, so a sample still under way also counts as up to date
    // and is not requested twice.
    textures.updateFromTool(tool);
    EXPECT_EQ(sampler.pending.size(), 2u) << "nothing changed";

    // Another channel resamples the main slot only.
    ToolPresenter(tool).setDefaultMaterialChannelType(0x2);
    textures.updateFromTool(tool);
    ASSERT_EQ(sampler.pending.size(), 3u);
    EXPECT_EQ(sampler.pending[2].request.channelTypes, 0x2u);
}

TEST_F(ToolTexturesTest, ALateResultForAnOlderSourceIsDropped)
{
    ToolTextures textures(Object(), &sampler);
    QSignalSpy changed(&textures, &ToolTextures::toolTextureChanged);
    textures.updateFromTool(tool);
    ToolPresenter(tool).setDefaultMaterialChannelType(0x2);
    textures.updateFromTool(tool);
    ASSERT_EQ(sampler.pending.size(), 3u);
    // The newer request, for channel 2, is answered first. Called on the test's own thread, the
    // result is visible at once, without processing events.
    sampler.pending[2].done(named(22));
    EXPECT_EQ(textures.mainTexture().id, 22u);
    EXPECT_EQ(textures.mainChannel(), 0x2u);
    sampler.pending[0].done(named(11)); // the channel-1 sample, arriving last
    EXPECT_EQ(textures.mainTexture().id, 22u);
    // The dropped result must not emit the signal either; the one emission comes from texture 22.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ToolTexturesTest, AResultFromAnotherThreadReachesTheGettersThroughTheEventLoop)
{
    ToolTextures textures(Object(), &sampler);
    QSignalSpy changed(&textures, &ToolTextures::toolTextureChanged);
    textures.updateFromTool(tool);
    ASSERT_EQ(sampler.pending.size(), 2u);
    // Joining the thread makes sure the result has been delivered before the getter is read, so
    // the check that follows does not depend on timing.
    std::thread service([&] { sampler.pending[1].done(named(7)); });
    service.join();
    // Id 0 shows that the result is still queued: the getter changes when processEvents() runs on
    // this thread.
    EXPECT_EQ(textures.transparencyTexture().id, 0u);
    QCoreApplication::processEvents();
    EXPECT_EQ(textures.transparencyTexture().id, 7u);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ToolTexturesTest, ANonBrushToolShowsTheFallbacks)
{
    // The fallbacks are real textures, so a context is needed. Declared before `textures`, it is
    // also destroyed after it.
    test::PrivateGlContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    ToolTextures textures(Object(), &sampler);
    textures.resetTextures();
    const GLuint black = textures.mainTexture().id;
    const GLuint white = textures.stencilTexture().id;
    EXPECT_NE(black, 0u);
    EXPECT_NE(white, black);
    // Main and transparency share one fallback texture, while the stencil has its own.
    EXPECT_EQ(textures.transparencyTexture().id, black);
    textures.updateFromTool(tool);
    sampler.pending[0].done(named(5));
    EXPECT_EQ(textures.mainTexture().id, 5u);
    // A fill action is not a brush tool: the sampled texture 5 gives way to the fallback, and the
    // channel returns to 0.
    textures.updateFromTool(createFillAction(context, 1, false, {}));
    EXPECT_EQ(textures.mainTexture().id, black);
    EXPECT_EQ(textures.transparencyTexture().id, black);
    EXPECT_EQ(textures.stencilTexture().id, white);
    EXPECT_EQ(textures.mainChannel(), 0u);
}

TEST(ToolTextureSize, StencilToolsSampleLargeAndOthersAtTheThumbnailRoundedUp)
{
    // The stencil case ignores the thumbnail's proportions: 11 on both sides is 2048 by 2048.
    EXPECT_EQ(ToolTextures::sampleSize(true, QSize(200, 120)), std::make_pair(11, 11));
    // Each side rounds up to a power of two: 200 becomes 256, or 2 to the 8th, and 120 becomes
    // 128, or 2 to the 7th.
    EXPECT_EQ(ToolTextures::sampleSize(false, QSize(200, 120)), std::make_pair(8, 7));
    // An exact power stays as it is, so 256 gives 8 and not 9, and a side of 1 gives 0.
    EXPECT_EQ(ToolTextures::sampleSize(false, QSize(256, 1)), std::make_pair(8, 0));
}

} // namespace
} // namespace Qvx
