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
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"

#include <QCoreApplication>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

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
            litShader_ = Owner<ResourceShader>();
            images_.clear();
            spheres_.clear();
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

    // For lit pictures: the editor's metal-rough shader, which each preview test program's .qrc holds as
    // ":/pbr-metal-rough.glsl", made once per test.
    ResourceShader* litShader()
    {
        if (!litShader_)
            litShader_ = ownShader(QStringLiteral("pbr"), QUrl(QStringLiteral("qt:///pbr-metal-rough.glsl")),
                litContext(), AbstractResource::Usages());
        return litShader_.get();
    }

    // One of the module's environments ("qt:///glazed_patio_1k.exr", "qt:///mask_map.exr") or mesh maps,
    // held by the fixture.
    ResourceImage* image(const QString& url)
    {
        images_.push_back(ownImage(url, QUrl(url), litContext(), AbstractResource::Usages()));
        return images_.back().get();
    }

    // One of the module's two lit spheres ("sphere_rounded_preview", "sphere_edges_preview") with its six mesh
    // maps, held by the fixture.
    PreviewMesh litSphere(const QString& stem)
    {
        spheres_.push_back(ownScene(stem, QUrl(QStringLiteral("qt:///%1.fbx").arg(stem))));
        ResourceScene* scene = spheres_.back().get();
        if (!scene)
            return {};
        scene->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
        PreviewMesh mesh { WeakRef<ResourceScene>(scene->selfReference().block(), scene), {} };
        const std::pair<int, const char*> maps[] = { { 1, "ambientocclusion" }, { 2, "curvature" },
            { 3, "worldspacenormal" }, { 4, "position" }, { 5, "thickness" }, { 6, "normal" } };
        for (const auto& [usage, suffix] : maps)
            mesh.meshMaps[usage] = image(QStringLiteral("qt:///%1_%2.png").arg(stem, QLatin1String(suffix)));
        return mesh;
    }

    ResourcesManager_ registry;
    std::unique_ptr<QtResourceArchive> qt;
    std::unique_ptr<QGLManager_> manager;
    QThread engineThread;
    std::unique_ptr<IEngineFrontEnd> engine;
    Owner<ResourceScene> sphere;

private:
    ResourceContext* litContext()
    {
        if (!litContext_)
            litContext_ = registry.createContext(QStringLiteral("lit-previews"), nullptr);
        return litContext_;
    }

    ResourceContext* litContext_ = nullptr;
    Owner<ResourceShader> litShader_;
    std::vector<Owner<ResourceImage>> images_;
    std::vector<Owner<ResourceScene>> spheres_;
};

} // namespace Qvx::test
