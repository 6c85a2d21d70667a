// The front end on its engine thread: frames requested from the test thread and waited for, output ids that
// are never reused, results that are dropped or destroyed before delivery, a paused delivery that holds its
// frame (also against a stale resume, and with a second render queued meanwhile), destruction while a frame
// runs, and a scene resource that goes away.

#include "archive/src/FileSystemArchive.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"

#include <QMetaObject>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QUrl>

namespace Qvx::PaintEngine::Test {
namespace {

TEST_F(FrontEndTest, AnEmptyDocumentRendersOneFrameAndTheWaitsReturn)
{
    frontEnd->waitIdle(); // idle: returns at once
    frontEnd->cancelRender();
    EXPECT_FALSE(frontEnd->isCancelRequested()) << "a cancel on an idle engine changes nothing";
    EXPECT_EQ(frontEnd->computationProgress(), (std::pair<int64_t, int64_t>(0, 100)));
    frontEnd->setDocument(document);
    ASSERT_TRUE(frontEnd->requestRender());
    frontEnd->waitIdle();
    EXPECT_FALSE(frontEnd->isBusy());
    waitForFinished(1); // emitted just after busy clears
    EXPECT_EQ(frontEnd->computationProgress(), (std::pair<int64_t, int64_t>(2, 2)));
    ASSERT_TRUE(frontEnd->requestRender(frontEndBudgets()));
    frontEnd->cancelAndWait();
    waitForFinished(2);
    EXPECT_EQ(frontEnd->backEnd()->frameCounter(), 2u);
    frontEnd->flushIfNeeded();
}

TEST_F(FrontEndTest, IdsAreNeverReusedAndResultsLearnWhenTheirOutputIsDropped)
{
    setLayerDocument(1);
    EXPECT_EQ(registerLayer(99999, 0), nullptr); // id 0 refused
    std::unique_ptr<EngineResult> filled = registerLayer(layerUid(0), 2); // nothing below: filled empty
    std::unique_ptr<EngineResult> layer = registerLayer(layerUid(0), 0);
    ASSERT_NE(filled, nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(filled->id(), 1u);
    EXPECT_EQ(layer->id(), 2u);
    EXPECT_NE(frontEnd->findEngineObject(layerUid(0)), nullptr);

    frontEnd->requestRender();
    frontEnd->waitIdle();
    std::vector<uint64_t> sorted = delivered;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<uint64_t> { 1, 2 }));
    EXPECT_EQ(filled->status(), EngineResult::TextureDelivered);
    EXPECT_TRUE(filled->hasFence());
    filled->waitFence();

    int dirty = 0;
    QObject::connect(layer.get(), &EngineResult::dirty, [&] { ++dirty; });
    frontEnd->setDocument(document); // drops every output: `dirty` before it returns
    EXPECT_EQ(dirty, 1);
    EXPECT_TRUE(layer->dropped());
    EXPECT_TRUE(filled->dropped());
    std::unique_ptr<EngineResult> next = registerLayer(layerUid(0), 0);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->id(), 3u);
}

TEST_F(FrontEndTest, AResultDestroyedBeforeDeliveryGetsNothingAndItsOutputGoes)
{
    setLayerDocument(1);
    std::unique_ptr<EngineResult> kept = registerLayer(layerUid(0), 2);
    registerLayer(layerUid(0), 2).reset();
    EXPECT_EQ(frontEnd->backEnd()->outputs().size(), 2u);
    frontEnd->requestRender();
    frontEnd->waitIdle();
    EXPECT_EQ(delivered, (std::vector<uint64_t> { kept->id() }));
    EXPECT_EQ(frontEnd->backEnd()->outputs().size(), 1u);
}

TEST_F(FrontEndTest, APausedDeliveryHoldsItsFrameUntilResumedAndDefersAQueuedRender)
{
    setLayerDocument(1);
    std::unique_ptr<EngineResult> result = registerLayer(layerUid(0), 0); // read through the layer's job
    ASSERT_NE(result, nullptr);

    // The engine thread is held while the test queues: render, a resume's quit, then a new pause.
    QSemaphore hold;
    QMetaObject::invokeMethod(
        frontEnd.get(), [&] { hold.acquire(); }, Qt::QueuedConnection);
    EXPECT_FALSE(frontEnd->pauseOutputDelivery());
    frontEnd->requestRender();
    frontEnd->resumeOutputDelivery();
    EXPECT_FALSE(frontEnd->holdOutputs());
    EXPECT_TRUE(frontEnd->isHoldingOutputs());
    hold.release();

    // The stale quit does not end the new pause.
    QThread::msleep(150);
    EXPECT_TRUE(frontEnd->isBusy());
    EXPECT_TRUE(delivered.empty());
    // A second render queued now reaches the paused frame's event loop: it must wait for that frame's end.
    frontEnd->requestRender();
    QThread::msleep(50);
    frontEnd->releaseOutputs();
    waitForFinished(2);
    frontEnd->waitIdle();
    EXPECT_EQ(delivered, (std::vector<uint64_t> { result->id() }));
    EXPECT_EQ(deliveredInFrame, (std::vector<uint64_t> { 0 })) << "the first frame delivered before any other ran";
    EXPECT_EQ(frontEnd->backEnd()->frameCounter(), 2u);
    EXPECT_FALSE(frontEnd->isOutputDeliveryPaused());
}

TEST_F(FrontEndTest, DestroyingTheFrontEndMidFrameCancelsWaitsAndDestroysTheBackEndOnItsThread)
{
    setLayerDocument(1);
    std::unique_ptr<EngineResult> result = registerLayer(layerUid(0), 2);
    QSemaphore inFrame;
    std::atomic<bool> cancelSeen { false };
    std::atomic<bool> frameEnded { false };
    EngineFrontEnd* raw = frontEnd.get();
    QObject::connect(
        raw, &EngineFrontEnd::outputFinished, raw,
        [&, raw](EngineResult*) {
            inFrame.release();
            QThread::msleep(150);
            cancelSeen = raw->isCancelRequested();
        },
        Qt::DirectConnection);
    QObject::connect(
        raw, &EngineFrontEnd::finished, raw, [&] { frameEnded = true; }, Qt::DirectConnection);
    frontEnd->requestRender();
    inFrame.acquire();
    frontEnd.reset();
    EXPECT_TRUE(frameEnded.load());
    EXPECT_TRUE(cancelSeen.load());
    // The result outlives the engine.
    EXPECT_EQ(result->status(), EngineResult::TextureDelivered);
}

TEST_F(FrontEndTest, AFrameWhoseSceneResourceWentAwayIsSkippedButFinishes)
{
    QTemporaryDir dir;
    ResourcesManager_ registry;
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    ResourceContext* context = registry.createContext(QStringLiteral("meshes"), &folder);
    Owner<ResourceScene> scene = ownResource(
        new ResourceScene(QStringLiteral("gone.obj"), QUrl::fromLocalFile(dir.filePath("gone.obj")), context));
    setLayerDocument(1);
    EngineSceneResources resources;
    resources.meshScene = scene.get();
    frontEnd->setSceneResources(resources);
    std::unique_ptr<EngineResult> result = registerLayer(layerUid(0), 2);
    scene = Owner<ResourceScene>();
    frontEnd->requestRender();
    frontEnd->waitIdle();
    waitForFinished(1);
    EXPECT_EQ(frontEnd->backEnd()->frameCounter(), 0u);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(FrontEndTest, EngineTasksWaitForTheCallerFenceAndTheFlushDeletesDeferredWork)
{
    frontEnd->setDocument(document);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(frontEnd->backEnd()) % 64, 0u);
    frontEnd->fenceCallerWork();
    EXPECT_TRUE(frontEnd->hasCallerFence());
    frontEnd->requestRender();
    frontEnd->waitIdle();
    EXPECT_FALSE(frontEnd->hasCallerFence()) << "the frame's task waited on it and deleted it";

    struct Counted : EngineDeferredObject
    {
        explicit Counted(std::atomic<int>& deleted)
            : deleted_(deleted)
        {
        }
        ~Counted() override { ++deleted_; }
        std::atomic<int>& deleted_;
    };
    std::atomic<int> deleted { 0 };
    // While idle the caller may hand the engine work that needs its context.
    frontEnd->backEnd()->resourceSet()->pendingReleases().defer(std::make_unique<Counted>(deleted));
    frontEnd->fenceCallerWork();
    frontEnd->flushIfNeeded();
    EXPECT_EQ(deleted.load(), 1);
    EXPECT_FALSE(frontEnd->backEnd()->hasDeferredGlWork());
    EXPECT_FALSE(frontEnd->hasCallerFence());
    frontEnd->flushIfNeeded(); // nothing deferred: returns at once
}

TEST_F(FrontEndTest, AUseHolderCountsWhileItHoldsTheFrontEnd)
{
    {
        EngineFrontEndUse use(frontEnd.get());
        EngineFrontEndUse second(frontEnd.get());
        EngineFrontEndUse none(nullptr);
        EXPECT_EQ(frontEnd->useCount(), 2);
        EXPECT_EQ(use.get(), frontEnd.get());
        EXPECT_FALSE(none);
    }
    EXPECT_EQ(frontEnd->useCount(), 0);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
