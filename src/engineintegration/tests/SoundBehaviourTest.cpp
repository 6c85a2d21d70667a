// The integration's waits, its finished-output handler and its releases of GL-owning results, where the
// obvious form would hang, crash or free GL objects without a context.
#include "IntegrationFixture.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/QGLManager_.h"

#include <QOpenGLContext>

namespace Qvx {
extern const bool kIntegrationFormatSet;
const bool kIntegrationFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);
} // namespace Qvx

using namespace EngineIntegrationTest;

namespace {
constexpr uint64_t GiB = uint64_t(1) << 30;
}

// A probe reporting the texture pool past its limit holds the engine after its first output; blocking waits
// of the main thread lift that hold first instead of waiting for themselves.
TEST_F(IntegrationTest, BlockingWaitsDoNotDeadlockOnAHeldEngine)
{
    const struct
    {
        const char* name;
        std::function<void()> wait;
    } cases[] = {
        { "render synchronously", [this] { integration->renderSynchronously(); } },
        { "render a texture now",
            [this] {
                TextureRecord out;
                MaterialRenderRequest request;
                request.request.uid = stack.getObject("stack").uid();
                request.request.resolutionLog2[0] = 9;
                request.request.resolutionLog2[1] = 9;
                request.materialUid = 101;
                integration->renderTextureNow(out, request, OutputOptions());
                EXPECT_NE(out.id, 0u);
                EXPECT_TRUE(out.ownsTexture);
                EXPECT_EQ(out.description.width, 512);
            } },
        { "tear down", [this] { integration.reset(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(0, EngineIntegration::TiledOutputs | EngineIntegration::TrackFinishedOutputs);
        integration->setBudgetProbe([] { return std::make_pair(uint64_t(0), 64 * GiB); });
        EXPECT_TRUE(integration->isOverBudget());
        integration->processChanges();
        ASSERT_TRUE(engine->waitUntilHeld(10000));
        ASSERT_TRUE(engine->isHoldingOutputs());
        c.wait(); // returns: the ctest timeout catches a hang
        if (integration) {
            EXPECT_FALSE(integration->engine()->isHoldingOutputs());
            ASSERT_TRUE(frameEnds());
        }
        integration.reset();
    }
}

// The hold follows the bytes of finished but unconsumed outputs against the RAM limit, and consuming them
// releases the engine.
TEST_F(IntegrationTest, FinishedOutputsPastTheRamLimitHoldTheEngineUntilConsumed)
{
    EngineIntegrationServices s = services();
    s.systemMemoryBytes = GiB; // RAM limit 256 MiB
    build(1, EngineIntegration::TiledOutputs | EngineIntegration::TrackFinishedOutputs, std::move(s));
    ASSERT_EQ(integration->ramLimit(), uint64_t(256) << 20);
    integration->setBudgetProbe([] { return std::make_pair(uint64_t(0), uint64_t(0)); });
    engine->setBytesPerOutput((uint64_t(256) << 20) + 1);
    integration->processChanges();
    ASSERT_TRUE(engine->waitUntilHeld(10000));
    // The main thread consumes the first output, which releases the engine for the second.
    ASSERT_TRUE(frameEnds());
    EXPECT_FALSE(engine->isHoldingOutputs());
    ASSERT_GE(subsets.size(), 2u);
    EXPECT_EQ(subsets[0].at({ 101, QString() }).size(), 1u);
    EXPECT_EQ(integration->publishedResults().at({ 101, QString() }).size(), 2u);
    EXPECT_FALSE(integration->isOverBudget());
}

// An engine held while the texture pool is past its limit goes on once the pool's disk writes give memory
// back, and not before.
TEST_F(IntegrationTest, TheSparsePoolDrainingToDiskReleasesAHeldEngine)
{
    build(0, EngineIntegration::TiledOutputs | EngineIntegration::TrackFinishedOutputs);
    uint64_t poolBytes = 64 * GiB;
    integration->setBudgetProbe([&poolBytes] { return std::make_pair(uint64_t(0), poolBytes); });
    integration->processChanges();
    ASSERT_TRUE(engine->waitUntilHeld(10000));
    integration->onSvtWriteFootprintDropped();
    EXPECT_TRUE(engine->isHoldingOutputs()) << "still past the limit";
    poolBytes = 0;
    integration->onSvtWriteFootprintDropped();
    EXPECT_FALSE(engine->isHoldingOutputs());
    ASSERT_TRUE(frameEnds());
    integration.reset();
}

TEST_F(IntegrationTest, AMissingProbeReadsZeroAndWarnsOnce)
{
    build(1, EngineIntegration::TiledOutputs | EngineIntegration::TrackFinishedOutputs);
    addChannel(stack, 4, 0);
    integration->processChanges();
    ASSERT_TRUE(frameEnds());
    EXPECT_EQ(log->count("No budget probe installed"), 1) << log->all().join('\n').toStdString();
    EXPECT_FALSE(engine->isHoldingOutputs());
    std::size_t delivered = 0;
    for (const RenderResults& r : subsets)
        delivered += r.at({ 101, QString() }).size();
    EXPECT_EQ(delivered, 3u);
    EXPECT_FALSE(integration->isOverBudget());
    EXPECT_EQ(log->count("No budget probe installed"), 1);
}

// Every path that drops the last reference to a result (publication over an older one, a removed channel,
// forgetting a stack, tear-down) does so with the main GL context current.
TEST_F(IntegrationTest, ResultsAreReleasedInsideTheMainGlContext)
{
    ASSERT_TRUE(kIntegrationFormatSet);
    QGLManager_ manager;
    ASSERT_TRUE(manager.isInitialized());
    addChannel(stack, 4, 0);
    keepSubsets = false;
    build(1, EngineIntegration::TiledOutputs | EngineIntegration::TrackFinishedOutputs);
    integration->setBudgetProbe([] { return std::make_pair(uint64_t(0), uint64_t(0)); });
    engine->setCoarseFirst(true); // a second frame publishes over the first one's results
    const auto leaveContext = [] {
        if (QOpenGLContext* current = QOpenGLContext::currentContext())
            current->doneCurrent();
        ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    };
    integration->processChanges();
    ASSERT_TRUE(spinUntil([&] { return engine->renders().size() == 2 && !integration->isEngineBusy(); }));
    leaveContext();
    stack.removeAt("channels", 0);
    leaveContext();
    integration->forgetPublishedResults({ 101, QString() });
    leaveContext();
    integration->invalidateOutputs();
    ASSERT_TRUE(spinUntil([&] { return !integration->isEngineBusy(); }));
    leaveContext();
    const int released = releases.deleted;
    EXPECT_EQ(released, 6); // three published over, one removed channel, two of the forgotten stack
    EXPECT_EQ(releases.inContext.load(), released);
    EXPECT_GT(engine->liveResults(), 0);
    integration.reset();
    EXPECT_GT(releases.deleted.load(), released);
    EXPECT_EQ(releases.inContext.load(), releases.deleted.load());
}
