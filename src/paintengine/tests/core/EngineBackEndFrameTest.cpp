// Frames of the back end on a real context: the resource set sized from the budgets and built once, the
// progress of an empty frame, a budgets override that lasts one frame while the pool and stamp budgets it set
// stay, one-shot material outputs, and the deferred GL work the flush deletes.

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglStreamBuffer.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/tests/support/BackEndLayerFixture.h"
#include "testsupport/src/GlTestContext.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine::Test {
namespace {

// Drives a back end through whole frames in a real GL context and checks what each frame leaves
// behind. A test creates the back end with makeBackEnd, usually gives it a one-layer document,
// registers outputs, then calls frame(). Results come back through two callbacks that append to
// vectors in the fixture, so the tests compare the order and number of events as well as final
// state. makeBackEnd has to come first, because the other helpers dereference the back end.
constexpr uint64_t MiB = uint64_t(1) << 20;

// Arguments are in MiB and land in EngineBudgets by position, so their order matters. The sixth
// entry is fixed at 64 MiB.
EngineBudgets budgetsOf(uint64_t results, uint64_t sources, uint64_t vram, uint64_t mesh, uint64_t stamps)
{
    return EngineBudgets { results * MiB, sources * MiB, vram * MiB, mesh * MiB, stamps * MiB, 64 * MiB };
}

class BackEndFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gl = std::make_unique<GlTestContext>();
        // A fatal assertion leaves SetUp at once, so no GL entry points are loaded and no context
        // data is made without a valid context.
        ASSERT_TRUE(gl->isValid()) << gl->error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        glData = std::make_unique<OglUtils::OglContextData>();
    }
    void TearDown() override
    {
        // Reverse order of creation: the back end goes while its context still exists, and the
        // context goes last.
        backEnd.reset();
        glData.reset();
        gl.reset();
    }
    void makeBackEnd(const EngineBudgets& budgets)
    {
        backEnd = std::make_unique<EngineBackEnd>(&owner, budgets, "TEST");
        // Registered before a document is set, so the factory already knows the fixture's layer
        // class when the document is mirrored.
        registerFixtureLayer(backEnd->factory());
        backEnd->outputDropped = [this](uint64_t id) { dropped.push_back(id); };
        backEnd->outputFinished = [this](EngineOutput& output) {
            finished.push_back(output.id());
            // The budgets are sampled while the frame is still running. After renderFrame returns,
            // a one-frame override could no longer be observed.
            if (BackEndResourceSet* set = backEnd->resourceSet())
                budgetsSeen.push_back(set->budgetsInForce());
        };
    }
    void setTextureSetDocument()
    {
        uint64_t uid = 1;
        document.materials.pushBack(makeFixtureTextureSet(uid, { DataChannelType_BaseColor }, 1));
        backEnd->setDocument(document);
    }
    // With a null pointer the frame runs on the back end's own budgets; otherwise the given ones
    // apply to this frame.
    void frame(const EngineBudgets* budgets = nullptr)
    {
        EngineFrameInputs inputs;
        inputs.budgets = budgets;
        backEnd->renderFrame(inputs, *glData);
    }

    std::unique_ptr<GlTestContext> gl;
    std::unique_ptr<OglUtils::OglContextData> glData;
    // Declared before backEnd, which is handed its address, so it is destroyed after it.
    QObject owner;
    std::unique_ptr<EngineBackEnd> backEnd;
    DataDocument document;
    std::vector<uint64_t> dropped;
    std::vector<uint64_t> finished;
    std::vector<EngineBudgets> budgetsSeen;
};

TEST_F(BackEndFrameTest, TheResourceSetIsSizedFromTheBudgetsAndBuiltOnce)
{
    makeBackEnd(budgetsOf(1024, 512, 2048, 256, 256));
    EXPECT_FALSE(backEnd->resourceSetEngaged());
    EXPECT_FALSE(backEnd->hasDeferredGlWork());
    backEnd->ensureResourceSet();
    BackEndResourceSet* set = backEnd->resourceSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->renderContext().vertexBuffer().capacity(), 64 * MiB);
    // The stamp budget is split one quarter to three quarters: 256 MiB gives 64 for the 3D pool
    // and 192 for the UV pool.
    EXPECT_EQ(set->stampStore().pool3D().limit(), 64 * MiB);
    EXPECT_EQ(set->stampStore().poolUV().limit(), 192 * MiB);
    EXPECT_EQ(set->surfacePool().budget(), 2048 * MiB);
    EXPECT_EQ(set->sourceRenderCache().budget(), 512 * MiB);
    EXPECT_EQ(set->budgetsInForce(), backEnd->budgets());
    EXPECT_FALSE(backEnd->hasDeferredGlWork());
    backEnd->ensureResourceSet();
    // The same pointer shows that the second call kept the existing set.
    EXPECT_EQ(backEnd->resourceSet(), set);
}

TEST_F(BackEndFrameTest, AFrameWithoutOutputsEndsAtTwoOfTwo)
{
    makeBackEnd(budgetsOf(1024, 512, 2048, 256, 256));
    EXPECT_EQ(backEnd->progress(), (std::pair<int64_t, int64_t>(0, 100)));
    frame(); // no document at all
    EXPECT_EQ(backEnd->progress(), (std::pair<int64_t, int64_t>(2, 2)));
    setTextureSetDocument();
    frame();
    EXPECT_EQ(backEnd->progress(), (std::pair<int64_t, int64_t>(2, 2)));
    // The frame without a document counts too, hence 2.
    EXPECT_EQ(backEnd->frameCounter(), 2u);
    // No test code called ensureResourceSet here; rendering a frame engaged the set.
    EXPECT_TRUE(backEnd->resourceSetEngaged());
    EXPECT_TRUE(finished.empty());
}

TEST_F(BackEndFrameTest, ABudgetsOverrideLastsOneFrameButItsPoolAndStampBudgetsStay)
{
    const EngineBudgets own = budgetsOf(1024, 512, 2048, 256, 256);
    // Each of the five values is a sixteenth of its counterpart in `own`, so any limit read later
    // tells which budgets set it.
    const EngineBudgets preview = budgetsOf(64, 32, 128, 16, 16);
    makeBackEnd(own);
    setTextureSetDocument();
    const uint64_t layerUid = document.materials[0]->stacks[0]->stack->items[0]->uid;
    const auto output = [&](uint64_t id) {
        EngineChannelOutputRequest request;
        request.objectUid = layerUid;
        request.channelType = DataChannelType_BaseColor;
        request.pinSelector = 2; // nothing is blended under a test layer: filled empty in the frame
        PostProcessSettings settings;
        settings.kind = PostProcessSettings::Flattened;
        // ASSERT_NE returns only from this lambda, not from the test; a refused output then shows
        // up in the check of `finished`.
        ASSERT_NE(backEnd->registerOutput(request, settings, id), nullptr);
    };
    output(0);
    frame(&preview);
    output(1);
    frame();
    // Each output is computed once: output 0 in the first frame, output 1 in the second.
    ASSERT_EQ(finished, (std::vector<uint64_t> { 0, 1 }));
    // The callback records budgets only if a resource set exists, so equal sizes prove there was
    // one at each finish.
    ASSERT_EQ(budgetsSeen.size(), finished.size());
    EXPECT_EQ(budgetsSeen.front(), preview);
    EXPECT_EQ(budgetsSeen.back(), own);
    BackEndResourceSet& set = *backEnd->resourceSet();
    EXPECT_EQ(set.budgetsInForce(), own);
    // The second frame put `own` back in force, yet the pool keeps the preview's 128 MiB instead
    // of growing to 2048.
    EXPECT_EQ(set.surfacePool().budget(), 128 * MiB);
    EXPECT_EQ(set.sourceRenderCache().budget(), 32 * MiB);
    // The preview's 16 MiB of stamps, split as before: 4 and 12.
    EXPECT_EQ(set.stampStore().pool3D().limit(), 4 * MiB);
    EXPECT_EQ(set.stampStore().poolUV().limit(), 12 * MiB);
}

TEST_F(BackEndFrameTest, AMaterialOutputIsDeliveredInExactlyOneFrame)
{
    makeBackEnd(budgetsOf(1024, 512, 2048, 256, 256));
    setTextureSetDocument();
    // The render context is used before any frame has run, so the set must be built by hand.
    backEnd->ensureResourceSet();
    EngineRenderContext& context = backEnd->resourceSet()->renderContext();
    // The fill happens outside renderFrame, so the context data has to be bound here first.
    context.bindFrameState(glData.get());
    OglUtils::OglTextureDesc desc;
    desc.width = 16;
    desc.height = 16;
    desc.internalFormat = GL_RGBA8;
    const OglUtils::OglTexture client = context.fillTexture(desc, { 0.25f, 0.5f, 0.75f, 1.0f });
    EngineMaterialOutputRequest request;
    request.texture = client;
    request.materialUid = document.materials[0]->uid;
    PostProcessSettings settings;
    settings.kind = PostProcessSettings::Single;
    ASSERT_NE(backEnd->registerOutput(request, settings, 7), nullptr);
    frame();
    EXPECT_EQ(finished, (std::vector<uint64_t> { 7 }));
    // The output left the list during the frame that finished it, so the next frame has nothing to
    // deliver again.
    EXPECT_TRUE(backEnd->outputs().empty());
    frame();
    EXPECT_EQ(finished, (std::vector<uint64_t> { 7 }));
    EXPECT_TRUE(dropped.empty()) << "a one-shot output is not announced as dropped";
    // The client's texture is still the client's.
    EXPECT_TRUE(glIsTexture(client.id));
    // Bound again because this release, too, is made outside a frame.
    context.bindFrameState(glData.get());
    context.releaseTexture(client);
}

TEST_F(BackEndFrameTest, TheFlushDeletesWhatWaitsForTheContext)
{
    // Counts its own destruction through a reference, so the result can be read once the object is
    // gone. The counter must outlive the object.
    struct Counted : EngineDeferredObject
    {
        explicit Counted(int& deleted)
            : deleted_(deleted)
        {
        }
        ~Counted() override { ++deleted_; }
        int& deleted_;
    };
    makeBackEnd(budgetsOf(1024, 512, 2048, 256, 256));
    // Builds the resource set that is dereferenced below, and shows that an empty frame leaves no
    // deferred work.
    frame();
    EXPECT_FALSE(backEnd->hasDeferredGlWork());
    int deleted = 0;
    backEnd->resourceSet()->pendingReleases().defer(std::make_unique<Counted>(deleted));
    EXPECT_TRUE(backEnd->hasDeferredGlWork());
    backEnd->flushDeferredGl();
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(backEnd->hasDeferredGlWork());
}

} // namespace
} // namespace Qvx::PaintEngine::Test
