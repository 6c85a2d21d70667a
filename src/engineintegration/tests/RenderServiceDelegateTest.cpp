#include "engineintegration/src/RenderServiceDelegate.h"

#include "engineintegration/src/IOnDemandRenderer.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"
#include "renderservice/src/RenderService.h"
#include "testsupport/src/GlTestContext.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace RenderServiceDelegateTest {

using namespace Qvx;

// A result whose status and texture the test sets. It deletes the texture it still owns.
class ScriptedResult : public IEngineResult
{
public:
    ScriptedResult(int status, EngineTexture texture)
        : status_(status)
        , texture_(texture)
    {
    }
    ~ScriptedResult() override
    {
        if (texture_.id != 0)
            glDeleteTextures(1, &texture_.id);
    }
    uint64_t id() const override { return 1; }
    int status() const override { return status_; }
    bool isDirty() const override { return false; }
    uint64_t textureBytes() const override { return 0; }
    void collectDirty(DirtyRegion&) const override { }
    EngineTexture texture() override { return texture_; }
    EngineTexture takeTexture() override { return std::exchange(texture_, EngineTexture()); }

private:
    int status_;
    EngineTexture texture_;
};

// An engine integration whose status the test scripts. A frame started by renderOnDemand runs until
// `finishFrame` (or, with `autoFinish`, until the event loop delivers its end, as a real engine's does);
// its end calls `done` and then reports the idle status, in the integration's order.
class FakeIntegration : public IOnDemandRenderer
{
public:
    bool hasEngine() const override { return engine; }
    bool isComputing() const override { return computing; }
    RenderResultPtr registerRenderOutput(const RenderDesc& desc) override
    {
        registered.push_back(desc.uid);
        const auto scripted = outputs.find(desc.uid);
        if (!engine || scripted == outputs.end())
            return {};
        const EngineTexture texture = scripted->second.second ? makeTexture(scripted->second.second) : EngineTexture();
        return RenderResultPtr::create(
            std::make_unique<ScriptedResult>(scripted->second.first, texture), QSize(texture.width, texture.height));
    }
    void renderOnDemand(std::function<void()> done) override
    {
        ++frames;
        pendingDone = std::move(done);
        computing = true;
        emit engineStatusChanged();
        if (autoFinish)
            QTimer::singleShot(0, this, [this] { finishFrame(); });
    }
    void renderTextureNow(TextureRecord& out, const MaterialRenderRequest& request, const OutputOptions&) override
    {
        paddingMaterials.push_back(request.materialUid);
        out = TextureRecord();
        out.ownsTexture = true;
        if (paddingColour) {
            out.description = makeTexture(paddingColour);
            out.id = out.description.id;
        }
    }
    void setResultsCallback(ResultsCallback callback) override { resultsCallback = std::move(callback); }
    void requestOutputs(const std::vector<RenderDesc>& descs) override
    {
        realtimeRequests.insert(realtimeRequests.end(), descs.begin(), descs.end());
    }

    // Ends the running frame (the delegate's or another one).
    void finishFrame()
    {
        if (auto done = std::exchange(pendingDone, nullptr))
            done();
        computing = false;
        emit engineStatusChanged();
    }

    // A 4 x 2 texture of one colour, RGBA8 unless another internal format is asked for.
    EngineTexture makeTexture(uint32_t rgba) const
    {
        EngineTexture t;
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        const std::vector<uint32_t> pixels(8, rgba);
        if (internalFormat == GL_DEPTH_COMPONENT24)
            glTexImage2D(
                GL_TEXTURE_2D, 0, GLint(internalFormat), 4, 2, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, pixels.data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), 4, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        t.width = 4;
        t.height = 2;
        t.internalFormat = internalFormat;
        return t;
    }

    bool engine = true;
    bool computing = false;
    bool autoFinish = false;
    GLenum internalFormat = GL_RGBA8;
    // uid -> (status, colour; 0 for no texture). Other uids are refused.
    std::map<uint64_t, std::pair<int, uint32_t>> outputs;
    std::vector<uint64_t> registered;
    int frames = 0;
    std::function<void()> pendingDone;
    std::vector<uint64_t> paddingMaterials;
    uint32_t paddingColour = 0;
    ResultsCallback resultsCallback;
    std::vector<RenderDesc> realtimeRequests;
};

RenderDesc descOf(uint64_t uid)
{
    RenderDesc d;
    d.uid = uid;
    d.resolutionLog2 = { { 2, 1 } };
    d.renderOptions.kind = 1;
    return d;
}

std::vector<uint64_t> uidsOf(const RenderDescList& descs)
{
    std::vector<uint64_t> uids;
    for (const RenderDesc& d : descs)
        uids.push_back(d.uid);
    return uids;
}

class DelegateFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        for (uint64_t uid : { 1, 2, 3, 4, 5 })
            fake.outputs[uid] = { IEngineResult::TextureDelivered, 0 };
    }

    // A texture callback that logs "name:uid,uid" and keeps the results.
    TextureRenderCallback logging(const std::string& name)
    {
        return [this, name](const RenderDescList& descs, const RenderResultList& results) {
            std::string line = name + ":";
            for (uint64_t uid : uidsOf(descs))
                line += std::to_string(uid) + ",";
            log.push_back(line);
            lastResults = results;
        };
    }

    GlTestContext gl;
    FakeIntegration fake;
    RenderServiceDelegate delegate;
    std::vector<std::string> log;
    RenderResultList lastResults;
};

// Requests arriving while the engine computes wait in order; each end of frame submits one; each callback
// gets exactly its own descs, and a request made from inside a callback waits for the next status.
TEST_F(DelegateFixture, RequestsAreServedOneAtATimeInArrivalOrder)
{
    delegate.setRenderer(&fake);
    fake.computing = true; // another frame runs
    delegate.render({ descOf(1), descOf(2) }, logging("A"));
    delegate.render({ descOf(3) }, logging("B"));
    EXPECT_TRUE(fake.registered.empty());
    EXPECT_TRUE(delegate.hasPendingRequests());

    fake.finishFrame(); // the other frame ends: A goes out, B waits
    EXPECT_EQ(fake.registered, (std::vector<uint64_t> { 1, 2 }));
    EXPECT_EQ(fake.frames, 1);
    EXPECT_TRUE(log.empty());

    delegate.render(
        { descOf(4) }, TextureRenderCallback([&](const RenderDescList& descs, const RenderResultList& results) {
            logging("C")(descs, results);
            delegate.render({ descOf(5) }, logging("D")); // from inside a callback
        }));
    fake.finishFrame(); // A's frame: A delivered, then B submitted
    EXPECT_EQ(log, (std::vector<std::string> { "A:1,2," }));
    EXPECT_EQ(fake.registered, (std::vector<uint64_t> { 1, 2, 3 }));
    fake.finishFrame(); // B's frame
    fake.finishFrame(); // C's frame: D is queued by C's callback and goes out at the same status
    EXPECT_EQ(fake.registered, (std::vector<uint64_t> { 1, 2, 3, 4, 5 }));
    fake.finishFrame();
    EXPECT_EQ(log, (std::vector<std::string> { "A:1,2,", "B:3,", "C:4,", "D:5," }));
    EXPECT_EQ(fake.frames, 4);
    EXPECT_FALSE(delegate.hasPendingRequests());
}

// Detached requests wait; an attached idle engine takes them at once, a busy one at its next idle status.
TEST_F(DelegateFixture, RequestsMadeWhileDetachedGoOutOnceAnEngineIsIdle)
{
    delegate.render({ descOf(1) }, logging("A"));
    EXPECT_TRUE(delegate.hasPendingRequests());
    fake.computing = true;
    delegate.setRenderer(&fake);
    EXPECT_TRUE(fake.registered.empty());
    fake.finishFrame();
    EXPECT_EQ(fake.registered, (std::vector<uint64_t> { 1 }));
    fake.finishFrame();
    EXPECT_EQ(log, (std::vector<std::string> { "A:1," }));

    FakeIntegration idle;
    idle.outputs = fake.outputs;
    delegate.setRenderer(nullptr);
    delegate.render({ descOf(2) }, logging("B"));
    delegate.setRenderer(&idle);
    EXPECT_EQ(idle.registered, (std::vector<uint64_t> { 2 }));
    idle.finishFrame();
    EXPECT_EQ(log.back(), "B:2,");
    delegate.setRenderer(nullptr);
}

// One entry per desc: a surface for a complete readable result, null for a refused desc, an incomplete
// result, a result without a texture or a texture that cannot be read back.
TEST_F(DelegateFixture, SurfacesComeOnePerDescWithNullsWhereNothingCompleteWasRendered)
{
    fake.outputs[1] = { IEngineResult::TextureDelivered, 0xff0080ffu };
    fake.outputs[3] = { IEngineResult::TextureDelivered, 0x40302010u };
    fake.outputs[4] = { IEngineResult::TiledDelivered, 0xffffffffu };
    fake.outputs[5] = { IEngineResult::TextureDelivered, 0 };
    fake.outputs.erase(2);
    delegate.setRenderer(&fake);

    std::vector<boost::shared_ptr<Surfaces::Surface>> surfaces;
    RenderDescList delivered;
    delegate.render({ descOf(1), descOf(2), descOf(3), descOf(4), descOf(5) },
        SurfaceRenderCallback([&](const RenderDescList& descs, const RenderSurfaceList& s) {
            delivered = descs;
            surfaces = s;
        }));
    fake.finishFrame();
    ASSERT_EQ(uidsOf(delivered), (std::vector<uint64_t> { 1, 2, 3, 4, 5 }));
    ASSERT_EQ(surfaces.size(), 5u);
    ASSERT_TRUE(surfaces[0]);
    EXPECT_FALSE(surfaces[1]);
    ASSERT_TRUE(surfaces[2]);
    EXPECT_FALSE(surfaces[3]);
    EXPECT_FALSE(surfaces[4]);
    const struct
    {
        int index;
        uint8_t r, g, b, a;
    } expected[] = { { 0, 0xff, 0x80, 0x00, 0xff }, { 2, 0x10, 0x20, 0x30, 0x40 } };
    for (const auto& e : expected) {
        const Surfaces::Surface& s = *surfaces[std::size_t(e.index)];
        ASSERT_EQ(s.width(), 4);
        ASSERT_EQ(s.height(), 2);
        const uint8_t* p = s.data();
        EXPECT_EQ((std::vector<int> { p[0], p[1], p[2], p[3] }), (std::vector<int> { e.r, e.g, e.b, e.a })) << e.index;
    }

    // A texture whose format has no surface format gives null, not an empty surface.
    FakeIntegration unreadable;
    unreadable.internalFormat = GL_DEPTH_COMPONENT24;
    unreadable.outputs[1] = { IEngineResult::TextureDelivered, 0xffffffffu };
    delegate.setRenderer(&unreadable);
    surfaces.clear();
    delegate.render(
        { descOf(1) }, SurfaceRenderCallback([&](const RenderDescList&, const RenderSurfaceList& s) { surfaces = s; }));
    unreadable.finishFrame();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_FALSE(surfaces[0]);
    delegate.setRenderer(nullptr);
}

TEST_F(DelegateFixture, TextureResultsKeepTheirPlaceAndNullsWhereRefused)
{
    fake.outputs.erase(2);
    delegate.setRenderer(&fake);
    delegate.render({ descOf(1), descOf(2), descOf(3) }, logging("A"));
    fake.finishFrame();
    ASSERT_EQ(lastResults.size(), 3u);
    EXPECT_TRUE(lastResults[0] && lastResults[0]->isComplete());
    EXPECT_FALSE(lastResults[1]);
    EXPECT_TRUE(lastResults[2] && lastResults[2]->isComplete());
    lastResults.clear();

    // Without an engine no frame will come: the request is answered at once with null entries.
    fake.engine = false;
    delegate.render({ descOf(1), descOf(3) }, logging("B"));
    EXPECT_EQ(log.back(), "B:1,3,");
    ASSERT_EQ(lastResults.size(), 2u);
    EXPECT_FALSE(lastResults[0]);
    EXPECT_FALSE(lastResults[1]);
    EXPECT_FALSE(delegate.hasPendingRequests());
    delegate.setRenderer(nullptr);
}

// Release serves what is in flight and queued, through the event loop, then detaches and asks for the
// cleanup once; also when the engine went idle without a status signal.
TEST_F(DelegateFixture, ReleaseReturnsAfterEveryCallbackThenDetachesAndAsksForCleanup)
{
    QSignalSpy cleanups(&RenderService::instance(), &RenderService::renderResultCleanupNeeded);
    fake.autoFinish = true;
    delegate.setRenderer(&fake);
    delegate.render({ descOf(1) }, logging("A")); // in flight
    delegate.render({ descOf(2) }, logging("B")); // queued
    EXPECT_TRUE(log.empty());
    delegate.releaseEngineIntegration();
    EXPECT_EQ(log, (std::vector<std::string> { "A:1,", "B:2," }));
    EXPECT_EQ(cleanups.count(), 1);
    EXPECT_FALSE(delegate.hasPendingRequests());
    // Detached: a new request waits, padding gives nothing.
    delegate.render({ descOf(3) }, logging("C"));
    EXPECT_EQ(fake.registered, (std::vector<uint64_t> { 1, 2 }));
    EXPECT_EQ(delegate.fillWithPadding({}, {}).id(), 0u);

    // Queued behind a frame that ended without a status signal: release submits it itself.
    FakeIntegration quiet;
    quiet.outputs = fake.outputs;
    quiet.autoFinish = true;
    quiet.computing = true;
    delegate.setRenderer(&quiet);
    EXPECT_TRUE(quiet.registered.empty());
    quiet.computing = false;
    delegate.releaseEngineIntegration();
    EXPECT_EQ(log.back(), "C:3,");
    EXPECT_EQ(cleanups.count(), 2);
}

// An empty desc list in flight is not pending for release; a request dropped with the delegate never
// calls back, even when its frame ends later.
TEST_F(DelegateFixture, EmptyRequestsAreNotPendingAndDroppedRequestsNeverCallBack)
{
    delegate.setRenderer(&fake);
    delegate.render(RenderDescList(), logging("empty"));
    EXPECT_FALSE(delegate.hasPendingRequests());
    delegate.releaseEngineIntegration();
    fake.finishFrame();
    EXPECT_EQ(log, (std::vector<std::string> { "empty:" }));

    auto doomed = std::make_unique<RenderServiceDelegate>();
    FakeIntegration other;
    other.outputs = fake.outputs;
    doomed->setRenderer(&other);
    doomed->render({ descOf(1) }, logging("gone"));
    doomed->render({ descOf(2) }, logging("gone too"));
    doomed.reset();
    other.finishFrame();
    EXPECT_EQ(log, (std::vector<std::string> { "empty:" }));
}

TEST_F(DelegateFixture, PaddingAndRealTimeRendersGoToTheIntegration)
{
    TextureRenderCallback realtime = logging("realtime");
    delegate.setRealtimeCallback(realtime);
    delegate.requestRealtimeRender({ descOf(1) }); // detached: dropped
    delegate.setRenderer(&fake);
    ASSERT_TRUE(bool(fake.resultsCallback));
    fake.resultsCallback({ descOf(4) }, {});
    EXPECT_EQ(log, (std::vector<std::string> { "realtime:4," }));
    delegate.addFrameRenders({ descOf(2), descOf(3) });
    EXPECT_EQ(uidsOf(fake.realtimeRequests), (std::vector<uint64_t> { 2, 3 }));
    delegate.setRealtimeCallback(TextureRenderCallback());
    EXPECT_FALSE(bool(fake.resultsCallback));

    fake.paddingColour = 0xff00ff00u;
    PaintEngine::EnginePaddingOperation op;
    op.materialUid = 77;
    OglUtils::OglAutoTexture padded = delegate.fillWithPadding(op, {});
    EXPECT_NE(padded.id(), 0u);
    EXPECT_TRUE(padded.isOwned());
    EXPECT_EQ(padded.desc().width, 4u);
    EXPECT_EQ(fake.paddingMaterials, (std::vector<uint64_t> { 77 }));
    const GLuint name = padded.id();
    padded.reset();
    EXPECT_FALSE(glIsTexture(name));
    fake.paddingColour = 0;
    EXPECT_EQ(delegate.fillWithPadding(op, {}).id(), 0u);
    delegate.setRenderer(nullptr);
}

// The service hands its requests to the installed delegate, which renders them with the integration.
TEST_F(DelegateFixture, TheServiceRendersThroughTheInstalledDelegate)
{
    auto* installed = new RenderServiceDelegate;
    RenderService::instance().setDelegate(installed);
    installed->setRenderer(&fake);
    EXPECT_TRUE(RenderService::instance().render({ descOf(2) }, logging("service")));
    fake.finishFrame();
    EXPECT_EQ(log, (std::vector<std::string> { "service:2," }));
    RenderService::instance().setDelegate(nullptr);
}

} // namespace RenderServiceDelegateTest
