#pragma once

// A front end on an engine thread of its own with a context of the OpenGL manager, the test thread holding a
// context of the same share group (results delete their textures on it), and the counts of what the engine
// signalled, taken on the engine thread.

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineFrontEnd.h"
#include "paintengine/src/core/EngineResult.h"
#include "paintengine/tests/support/BackEndLayerFixture.h"
#include "paintengine/tests/support/QuadSceneFixture.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine::Test {

inline EngineBudgets frontEndBudgets()
{
    EngineBudgets b {};
    b.fill(uint64_t(256) << 20);
    return b;
}

class FrontEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<QGLManager_>();
        QString message;
        ASSERT_TRUE(manager->isInitialized(&message)) << message.toStdString();
        manager->createThreadContext(QThread::currentThread(), false);
        manager->runInContext([] {});
        ASSERT_TRUE(OglUtils::initializeGl());
        engineThread = std::make_unique<QThread>();
        engineThread->setObjectName(QStringLiteral("GL Render Thread"));
        manager->createThreadContext(engineThread.get(), false);
        engineThread->start();
        frontEnd = std::make_unique<EngineFrontEnd>(frontEndBudgets(), engineThread.get(), "MAIN");
        registerFixtureLayer(frontEnd->backEnd()->factory());
        QObject::connect(
            frontEnd.get(), &EngineFrontEnd::finished, frontEnd.get(), [this] { ++finishedCount; },
            Qt::DirectConnection);
        QObject::connect(
            frontEnd.get(), &EngineFrontEnd::outputFinished, frontEnd.get(),
            [this](EngineResult* result) {
                delivered.push_back(result->id());
                deliveredInFrame.push_back(frontEnd->backEnd()->frameCounter());
            },
            Qt::DirectConnection);
    }
    void TearDown() override
    {
        frontEnd.reset();
        engineThread->quit();
        engineThread->wait();
        engineThread.reset();
        manager.reset();
    }

    // One texture set (uid 1) with a basecolor channel and `layers` test layers.
    void setLayerDocument(int layers)
    {
        uint64_t uid = 1;
        document.materials.pushBack(makeFixtureTextureSet(uid, { DataChannelType_BaseColor }, layers));
        frontEnd->setDocument(document);
    }
    uint64_t layerUid(int i) const { return document.materials[0]->stacks[0]->stack->items[size_t(i)]->uid; }
    std::unique_ptr<EngineResult> registerLayer(uint64_t uid, int32_t pinSelector)
    {
        EngineChannelOutputRequest request;
        request.objectUid = uid;
        request.channelType = DataChannelType_BaseColor;
        request.pinSelector = pinSelector;
        PostProcessSettings settings;
        settings.kind = PostProcessSettings::Flattened;
        return frontEnd->registerOutput(request, settings);
    }
    // The output of channel `channel` of the object `objectUid`, post-processed as `kind`.
    std::unique_ptr<EngineResult> registerChannel(
        uint64_t objectUid, DataChannelType channel, int32_t kind = PostProcessSettings::Flattened)
    {
        EngineChannelOutputRequest request;
        request.objectUid = objectUid;
        request.channelType = channel;
        PostProcessSettings settings;
        settings.kind = kind;
        return frontEnd->registerOutput(request, settings);
    }
    // Asks for a frame and waits until the engine has finished it; false, without waiting, when the front end
    // refuses the request.
    bool renderAndWait()
    {
        const int before = finishedCount.load();
        if (!frontEnd->requestRender())
            return false;
        frontEnd->waitIdle();
        waitForFinished(before + 1);
        return true;
    }
    // Level 0 of a delivered result in RGBA bytes, after its fence; `desc` gets the texture's description.
    static std::vector<uint8_t> resultTexels(EngineResult& result, OglUtils::OglTextureDesc& desc)
    {
        result.waitFence();
        const OglUtils::OglTexture texture = result.peekTexture();
        desc = texture.desc;
        std::vector<uint8_t> pixels(size_t(desc.width) * desc.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }
    // Unbounded: the test's ctest time-out ends a hang.
    void waitForFinished(int count)
    {
        while (finishedCount.load() < count)
            QThread::msleep(2);
    }

    std::unique_ptr<QGLManager_> manager;
    std::unique_ptr<QThread> engineThread;
    std::unique_ptr<EngineFrontEnd> frontEnd;
    DataDocument document;
    std::atomic<int> finishedCount { 0 };
    // Written on the engine thread during frames, read once the engine is idle.
    std::vector<uint64_t> delivered;
    std::vector<uint64_t> deliveredInFrame;
};

// A running front end whose frames paint on the quad scene. The results a test keeps go before the engine, the
// scene after it.
class QuadFrontEndTest : public FrontEndTest
{
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        ASSERT_TRUE(quad.load());
    }
    void TearDown() override
    {
        result.reset();
        results.clear();
        FrontEndTest::TearDown();
        quad.reset();
    }

    QuadScene quad;
    std::unique_ptr<EngineResult> result;
    std::vector<std::unique_ptr<EngineResult>> results;
};

} // namespace Qvx::PaintEngine::Test
