/*
 * Checks that `RenderService` refuses, answers or forwards requests as it should, with a recording
 * delegate in place of an engine. The delegate stores requests and callbacks without running them,
 * so a test can tell an answer given by the service itself from a forwarded one. Further tests
 * cover the delegate's ownership, the type and method names that Qt's meta-object calls depend on,
 * calls from a worker thread and the ownership of returned padding textures. The service is a
 * singleton shared by the tests, so the fixture takes the delegate out after each one.
 */
#include "renderservice/src/RenderService.h"

#include "FakeEngineResult.h"
#include "oglutils/src/OglInclude.h"
#include "testsupport/src/GlTestContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace RenderServiceTest;

namespace {

// Records what the service forwards. Requests stay queued until `answer` delivers them, as a real delegate
// delivers them later from the event loop.
class RecordingDelegate : public IRenderServiceDelegate
{
public:
    // The flag belongs to the test and must outlive the delegate, which sets it from its
    // destructor; null means nobody asks.
    explicit RecordingDelegate(bool* destroyed = nullptr)
        : destroyed_(destroyed)
    {
    }
    ~RecordingDelegate() override
    {
        if (destroyed_)
            *destroyed_ = true;
    }

    // Request and callback are pushed together, so the same index in both lists belongs to one
    // call. The surface overload keeps its own pair of lists, which shows which overload the
    // service chose.
    void render(const RenderDescList& descs, TextureRenderCallback callback) override
    {
        textureRequests.push_back(descs);
        textureCallbacks.push_back(std::move(callback));
    }
    void render(const RenderDescList& descs, SurfaceRenderCallback callback) override
    {
        surfaceRequests.push_back(descs);
        surfaceCallbacks.push_back(std::move(callback));
    }
    // The material is noted even when no texture is made. Only with `makeTextures` set does this
    // touch GL, and then it needs a current context.
    OglUtils::OglAutoTexture fillWithPadding(
        const PaintEngine::EnginePaddingOperation& operation, const PaintEngine::EngineRenderOptions&) override
    {
        paddingMaterials.push_back(operation.materialUid);
        if (!makeTextures)
            return OglUtils::OglAutoTexture();
        const EngineTexture t = makeTexture();
        OglUtils::OglTextureDesc desc;
        desc.width = 4;
        desc.height = 2;
        desc.internalFormat = GL_RGBA8;
        // The name is noted before ownership passes to the returned object, so a test can later
        // ask GL whether the texture still exists.
        produced.push_back(t.id);
        return OglUtils::OglAutoTexture(OglUtils::OglTexture { t.id, desc });
    }
    void setRealtimeCallback(TextureRenderCallback callback) override { realtimeCallback = std::move(callback); }
    void requestRealtimeRender(const RenderDescList& descs) override
    {
        // A desc equal to one already waiting is skipped: 5 and 6 followed by 5 again leaves two
        // entries in their first order.
        for (const RenderDesc& d : descs)
            if (std::find(realtime.begin(), realtime.end(), d) == realtime.end())
                realtime.push_back(d);
    }

    std::vector<RenderDescList> textureRequests, surfaceRequests;
    std::vector<TextureRenderCallback> textureCallbacks;
    std::vector<SurfaceRenderCallback> surfaceCallbacks;
    std::vector<uint64_t> paddingMaterials;
    std::vector<GLuint> produced;
    TextureRenderCallback realtimeCallback;
    RenderDescList realtime;
    bool makeTextures = false;

private:
    // Not owned, may be null.
    bool* destroyed_;
};

// Descs made here differ in their uid alone, so equal uids mean equal descs.
RenderDesc descOf(uint64_t uid)
{
    RenderDesc d;
    d.uid = uid;
    d.resolutionLog2 = { { 8, 8 } };
    return d;
}

// Removing the delegate after each test gives the next one a service without any. It also destroys
// the recorded callbacks, some of which hold references to locals of the finished test.
class RenderServiceFixture : public ::testing::Test
{
protected:
    void TearDown() override { service.setDelegate(nullptr); }

    RecordingDelegate* install()
    {
        // The service owns the delegate from the next line on; the returned pointer is good until
        // another delegate, or null, is installed.
        auto* d = new RecordingDelegate;
        service.setDelegate(d);
        return d;
    }

    RenderService& service = RenderService::instance();
};

} // namespace

TEST_F(RenderServiceFixture, WithoutADelegateNothingIsRenderedAndNoCallbackRuns)
{
    // Shared by all the callbacks below, so a single unexpected call of any of them shows.
    int calls = 0;
    EXPECT_FALSE(service.hasDelegate());
    EXPECT_FALSE(service.render(RenderDescList { descOf(1) },
        TextureRenderCallback([&](const RenderDescList&, const RenderResultList&) { ++calls; })));
    // An empty list is refused here too: the delegate is checked before the empty list gets its
    // immediate answer.
    EXPECT_FALSE(service.render(
        RenderDescList(), SurfaceRenderCallback([&](const RenderDescList&, const RenderSurfaceList&) { ++calls; })));
    const OglUtils::OglAutoTexture padded = service.fillWithPadding({}, {});
    EXPECT_EQ(padded.id(), 0u);
    // Name 0 still comes as an owning object, so the caller can treat it like a real result.
    EXPECT_TRUE(padded.isOwned());
    // The real-time pair has nobody to forward to: nothing happens.
    service.setRealtimeCallback(
        TextureRenderCallback([&](const RenderDescList&, const RenderResultList&) { ++calls; }));
    service.requestRealtimeRender({ descOf(1) });
    // Gives a call that had been queued by mistake the chance to run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

// An empty list is answered at once with empty results; a non-empty one goes to the overload of its
// callback's kind; an empty callback is refused and queues nothing.
TEST_F(RenderServiceFixture, RequestsAreAnsweredAtOnceOrForwardedByCallbackKind)
{
    RecordingDelegate* d = install();
    EXPECT_TRUE(service.hasDelegate());

    int textureCalls = 0, surfaceCalls = 0;
    // 99 cannot come from two empty lists, so a 0 afterwards proves that the callback ran and that
    // descs and results were both empty.
    std::size_t sizes = 99;
    EXPECT_TRUE(service.render(
        RenderDescList(), TextureRenderCallback([&](const RenderDescList& descs, const RenderResultList& r) {
            ++textureCalls;
            sizes = descs.size() + r.size();
        })));
    EXPECT_EQ(textureCalls, 1);
    EXPECT_EQ(sizes, 0u);
    sizes = 99;
    EXPECT_TRUE(service.render(
        RenderDescList(), SurfaceRenderCallback([&](const RenderDescList& descs, const RenderSurfaceList& s) {
            ++surfaceCalls;
            sizes = descs.size() + s.size();
        })));
    EXPECT_EQ(surfaceCalls, 1);
    EXPECT_EQ(sizes, 0u);
    // The empty lists were answered by the service, and the delegate never saw them.
    EXPECT_TRUE(d->textureRequests.empty());
    EXPECT_TRUE(d->surfaceRequests.empty());

    const RenderDescList two { descOf(1), descOf(2) };
    EXPECT_TRUE(service.render(
        two, TextureRenderCallback([&](const RenderDescList&, const RenderResultList&) { ++textureCalls; })));
    EXPECT_TRUE(service.render(RenderDescList { descOf(3) },
        SurfaceRenderCallback([&](const RenderDescList&, const RenderSurfaceList&) { ++surfaceCalls; })));
    ASSERT_EQ(d->textureRequests.size(), 1u);
    EXPECT_EQ(d->textureRequests[0], two);
    ASSERT_EQ(d->surfaceRequests.size(), 1u);
    EXPECT_EQ(d->surfaceRequests[0], RenderDescList { descOf(3) });
    // Still 1 from the empty lists: the forwarded requests are only recorded, and the service does
    // not call back on its own.
    EXPECT_EQ(textureCalls, 1);
    EXPECT_EQ(surfaceCalls, 1);

    // Both a full and an empty list are tried, because the callback has to be checked before the
    // empty-list answer would invoke it.
    EXPECT_FALSE(service.render(two, TextureRenderCallback()));
    EXPECT_FALSE(service.render(RenderDescList(), SurfaceRenderCallback()));
    EXPECT_EQ(d->textureRequests.size(), 1u);
    EXPECT_EQ(d->surfaceRequests.size(), 1u);

    service.requestRealtimeRender({ descOf(5), descOf(6) });
    service.requestRealtimeRender({ descOf(5) });
    // The repeated 5 is dropped by the recording delegate; the service passes both calls on
    // unchanged.
    EXPECT_EQ(d->realtime, (RenderDescList { descOf(5), descOf(6) }));
    service.setRealtimeCallback(TextureRenderCallback([](const RenderDescList&, const RenderResultList&) {}));
    EXPECT_TRUE(bool(d->realtimeCallback));
}

TEST_F(RenderServiceFixture, InstallingADelegateDeletesThePreviousOne)
{
    bool firstGone = false, secondGone = false;
    // Ownership goes straight to the service, so the flag is the only way left to learn of this
    // delegate's end.
    service.setDelegate(new RecordingDelegate(&firstGone));
    EXPECT_FALSE(firstGone);
    auto* second = new RecordingDelegate(&secondGone);
    service.setDelegate(second);
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    // The same delegate again is kept, not deleted under the service.
    service.setDelegate(second);
    // Installing the installed delegate must return early; a plain reset would have set this flag.
    EXPECT_FALSE(secondGone);
    EXPECT_TRUE(service.hasDelegate());
    service.setDelegate(nullptr);
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(service.hasDelegate());
}

TEST_F(RenderServiceFixture, ListAndCallbackTypesAreRegisteredByName)
{
    // The registration is a side effect of creating the service, which the fixture's `service`
    // member has already done.
    for (const char* name : { "RenderDescList", "RenderResultList", "SurfaceRenderCallback", "TextureRenderCallback" })
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
    // The signal comes first, then the surface render, the texture render and the padding.
    const QMetaObject& mo = RenderService::staticMetaObject;
    // Skips the methods inherited from QObject, so the indices below count only those of the
    // service.
    const int first = mo.methodOffset();
    ASSERT_GE(mo.methodCount() - first, 4);
    EXPECT_EQ(QByteArray(mo.method(first).methodSignature()), "renderResultCleanupNeeded()");
    // Qt normalises signatures by dropping `const` and `&` from the arguments. Calls by name are
    // matched against this text, so the types have to be spelled exactly so in `Q_ARG`.
    EXPECT_EQ(QByteArray(mo.method(first + 1).methodSignature()), "render(RenderDescList,SurfaceRenderCallback)");
    EXPECT_EQ(QByteArray(mo.method(first + 2).methodSignature()), "render(RenderDescList,TextureRenderCallback)");
    EXPECT_EQ(QByteArray(mo.method(first + 3).methodSignature()),
        "fillWithPadding(PaintEngine::EnginePaddingOperation,PaintEngine::EngineRenderOptions)");
}

// A worker thread reaches the service through queued and blocking invocation, and asks whether a delegate
// is there before it does; the callbacks run on the GUI thread.
TEST_F(RenderServiceFixture, WorkerThreadsInvokeRenderThroughTheMetaObjectSystem)
{
    // The worker must not be waited for before events are processed: its blocking call returns
    // only after this thread has run `render`.
    RecordingDelegate* d = install();
    std::atomic<bool> sawDelegate { false };
    std::atomic<bool> blockingResult { false };
    QThread* callbackThread = nullptr;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        sawDelegate = service.hasDelegate();
        bool ok = false;
        // The two overloads share a name, and the `Q_ARG` types select between them. `ok` is
        // filled before the call returns because the connection blocks.
        const bool invoked = QMetaObject::invokeMethod(&service, "render", Qt::BlockingQueuedConnection,
            Q_RETURN_ARG(bool, ok), Q_ARG(RenderDescList, RenderDescList { descOf(1) }),
            Q_ARG(TextureRenderCallback, TextureRenderCallback([&](const RenderDescList&, const RenderResultList&) {
                callbackThread = QThread::currentThread();
            })));
        blockingResult = invoked && ok;
        // Nothing is returned from a queued call. Its arguments are copied into an event, which
        // works only for registered types.
        QMetaObject::invokeMethod(&service, "render", Qt::QueuedConnection,
            Q_ARG(RenderDescList, RenderDescList { descOf(2) }),
            Q_ARG(TextureRenderCallback, TextureRenderCallback([](const RenderDescList&, const RenderResultList&) {})));
    }));
    worker->start();
    QElapsedTimer timer;
    timer.start();
    // Both conditions are needed: the worker can finish while its queued request still waits in
    // this thread's event loop. The limit of 10 seconds keeps a lost request from hanging the
    // test.
    while ((!worker->isFinished() || d->textureRequests.size() < 2) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Joins the worker before the values it wrote are read.
    worker->wait();
    EXPECT_TRUE(sawDelegate);
    EXPECT_TRUE(blockingResult);
    ASSERT_EQ(d->textureRequests.size(), 2u);
    EXPECT_EQ(d->textureRequests[0], RenderDescList { descOf(1) });
    EXPECT_EQ(d->textureRequests[1], RenderDescList { descOf(2) });
    // Plays the delegate's later answer by hand. The callback was made on the worker, yet the
    // thread it records is the one that runs it here.
    d->textureCallbacks[0](d->textureRequests[0], RenderResultList());
    EXPECT_EQ(callbackThread, QCoreApplication::instance()->thread());
}

// A padded texture returned through invokeMethod moves into the caller's slot: the slot's own old texture
// is deleted, the new one is not deleted when the temporary goes, and without a slot it is deleted at once.
TEST_F(RenderServiceFixture, PaddedTexturesMoveIntoTheResultSlot)
{
    // Made before the textures and destroyed after `slot`, which deletes its texture while the
    // context still exists.
    GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    RecordingDelegate* d = install();
    d->makeTextures = true;

    const EngineTexture old = makeTexture();
    // The slot owns `old` from here on, so overwriting the slot has to delete that texture.
    OglUtils::OglAutoTexture slot { OglUtils::OglTexture { old.id, {} } };
    PaintEngine::EnginePaddingOperation op;
    op.materialUid = 11;
    // A direct connection runs the padding on this thread, where the GL context is current.
    ASSERT_TRUE(QMetaObject::invokeMethod(&service, "fillWithPadding", Qt::DirectConnection,
        Q_RETURN_ARG(OglUtils::OglAutoTexture, slot), Q_ARG(PaintEngine::EnginePaddingOperation, op),
        Q_ARG(PaintEngine::EngineRenderOptions, PaintEngine::EngineRenderOptions())));
    ASSERT_EQ(d->produced.size(), 1u);
    EXPECT_EQ(slot.id(), d->produced[0]);
    EXPECT_TRUE(slot.isOwned());
    EXPECT_TRUE(glIsTexture(d->produced[0]));
    // The move into the slot released the texture it held before.
    EXPECT_FALSE(glIsTexture(old.id));

    // No return slot this time, so the returned object is destroyed inside the call and takes its
    // texture along.
    ASSERT_TRUE(QMetaObject::invokeMethod(&service, "fillWithPadding", Qt::DirectConnection,
        Q_ARG(PaintEngine::EnginePaddingOperation, op),
        Q_ARG(PaintEngine::EngineRenderOptions, PaintEngine::EngineRenderOptions())));
    ASSERT_EQ(d->produced.size(), 2u);
    EXPECT_FALSE(glIsTexture(d->produced[1]));
    // The dropped second result must not disturb the first, which the slot still owns.
    EXPECT_TRUE(glIsTexture(slot.id()));

    // The name is saved first, because `reset` deletes the texture and the slot can no longer tell
    // which one it was.
    const GLuint kept = slot.id();
    slot.reset();
    EXPECT_FALSE(glIsTexture(kept));
    // Both calls reached the delegate with the operation intact, including the one whose result
    // was thrown away.
    EXPECT_EQ(d->paddingMaterials, (std::vector<uint64_t> { 11, 11 }));
}
