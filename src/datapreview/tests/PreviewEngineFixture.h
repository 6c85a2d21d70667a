#pragma once

// What the preview tests on llvmpipe start from: the OpenGL manager with a context for the test thread and one
// for a paint engine's thread in the same share group, the previews' own paint engine ("DataPreview") on that
// thread, the qt:/// scheme and the module's preview sphere. A base fixture; `SetUp` skips without OpenGL.
#include "archive/src/QtResourceArchive.h"
#include "datapreview/src/PreviewMesh.h"
#include "datapreview/src/PreviewResources.h"
#include "engineintegration/src/EngineFrontEndBinding.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"

#include <QCoreApplication>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::test {

class PreviewEngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        initShaderResources();
        initPreviewResources();
        qt = std::make_unique<QtResourceArchive>(QUrl(QStringLiteral("qt:///")));
        ASSERT_TRUE(qt->mount());
        manager = std::make_unique<QGLManager_>();
        QString message;
        if (!manager->isInitialized(&message))
            GTEST_SKIP() << message.toStdString();
        manager->createThreadContext(QThread::currentThread(), false);
        manager->runInContext([] {});
        ASSERT_TRUE(OglUtils::initializeGl());
        manager->createThreadContext(&engineThread, false);
        engineThread.start();
        engine = EngineFrontEndBinding::create(PaintEngine::previewBudgets(), &engineThread, "DataPreview");
        ASSERT_NE(engine, nullptr);
        sphere = ownScene(QStringLiteral("preview-sphere"), QUrl(QStringLiteral("qt:///preview_sphere.fbx")));
        ASSERT_TRUE(sphere);
        sphere->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
    }

    // `release` drops what holds GL objects, in the test thread's context, before the engine goes.
    void tearDownWith(const std::function<void()>& release)
    {
        if (!manager || !manager->isInitialized())
            return;
        manager->runInContext([&] {
            if (release)
                release();
            engine.reset();
        });
        engineThread.quit();
        engineThread.wait();
        sphere = Owner<ResourceScene>();
        manager->runInContext([] { OGLHelpers::releaseTextureCache(); });
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PreviewMesh sphereMesh() const
    {
        return PreviewMesh { WeakRef<ResourceScene>(sphere->selfReference().block(), sphere.get()), {} };
    }

    ResourcesManager_ registry;
    std::unique_ptr<QtResourceArchive> qt;
    std::unique_ptr<QGLManager_> manager;
    QThread engineThread;
    std::unique_ptr<IEngineFrontEnd> engine;
    Owner<ResourceScene> sphere;
};

} // namespace Qvx::test
