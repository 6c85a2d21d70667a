/*
 * Draws a plane with a normal map through a PreviewScene, showing a single document channel unlit.
 * The constructor loads the resources and sets up material and camera without building
 * renderables; initializeGL then builds them on a GL context and has to run before render has a
 * plane to draw. Callers fill the channel through texturesGroup, and each render call refits the
 * camera to its viewport before queuing the scene.
 */
#include "datapreview/src/BrushRenderer.h"

#include "datapreview/src/PreviewResources.h"
#include "datapreview/src/PreviewScene.h"
#include "oglutils/src/OpenGlManager.h"
#include "renderer/src/SoloMaterial.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"

#include <atomic>

namespace Qvx {

namespace {
constexpr float kFovY = 0.1745f;
constexpr float kNear = 1.f;
constexpr float kFar = 10.f;
constexpr int kNormalUsage = 6;

// Only ever incremented, so a name is not reused after a renderer is destroyed; atomic so that
// renderers created on different threads get different numbers.
std::atomic<int> g_renderers { 0 };

// Hands the context back to the manager instead of deleting it, and does nothing if the manager is
// already gone.
struct ContextDeleter
{
    void operator()(ResourceContext* context) const
    {
        ResourcesManager_* manager = ResourcesManager_::instance();
        if (context && manager)
            manager->removeContext(context);
    }
};
} // namespace

struct BrushRenderer::Impl_
{
    PreviewScene scene;
    SoloMaterial material;
    QString contextName;
    std::shared_ptr<ResourceContext> context;
    Owner<ResourceScene> plane;
    Owner<ResourceImage> normalMap;
};

BrushRenderer::BrushRenderer()
    : impl_(std::make_unique<Impl_>())
{
    initPreviewResources();
    impl_->contextName = QStringLiteral("%1-%2").arg(QStringLiteral("brushrenderer")).arg(g_renderers++);
    // Without a manager the context stays null, and the normal map below is requested with a null
    // context.
    if (ResourcesManager_* manager = ResourcesManager_::instance())
        impl_->context = std::shared_ptr<ResourceContext>(
            manager->createContext(impl_->contextName, nullptr, 0, nullptr), ContextDeleter());
    impl_->plane = ownScene(QStringLiteral("preview-brush"), QUrl(QStringLiteral("qt:///plane_stroke_preview.fbx")));
    if (impl_->plane)
        impl_->plane->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
    impl_->normalMap = ownImage(QStringLiteral("preview-brush-normal-map"),
        QUrl(QStringLiteral("qt:///plane_stroke_preview_normal.png")), impl_->context.get(),
        AbstractResource::Usages());
    impl_->material.setChannel(TexturesGroup::DocumentChannelKey { QString(), int(kChannelType) });
    impl_->material.setLit(false);
    impl_->material.setUseCheckerboard(false);
    impl_->scene.setCamera(kFovY, 1.f, kNear, kFar);
}

BrushRenderer::~BrushRenderer()
{
    // The renderables and textures belong to a GL context; the resources go before their context.
    impl_->scene.releaseGl();
    impl_->normalMap = Owner<ResourceImage>();
    impl_->plane = Owner<ResourceScene>();
    impl_->context.reset();
}

void BrushRenderer::initializeGL()
{
    OpenGlManager::runWithContextData([this](OglUtils::OglContextData&) {
        impl_->scene.rebuild(impl_->plane.get(), &impl_->material);
        impl_->scene.baseGroup.setDefaultTextures();
    });
}

QString BrushRenderer::contextName() const
{
    return impl_->contextName;
}

ResourceScene* BrushRenderer::mesh() const
{
    return impl_->plane.get();
}

TexturesGroup& BrushRenderer::texturesGroup()
{
    return impl_->scene.channelGroup;
}

// The map is empty when the normal map could not be obtained, so callers must not assume the key
// exists.
std::map<int, AbstractResource*> BrushRenderer::meshMaps() const
{
    std::map<int, AbstractResource*> maps;
    if (impl_->normalMap)
        maps[kNormalUsage] = impl_->normalMap.get();
    return maps;
}

// Refers to live scene state: the viewport in it is the one from the latest render call.
const K7Renderer::DrawParameters& BrushRenderer::renderParameters() const
{
    return impl_->scene.parameters;
}

void BrushRenderer::render(
    K7Renderer::DrawList& lists, const K7Renderer::Camera::Viewport& viewport, OglUtils::OglContextData& gl)
{
    // The constructor assumed an aspect of 1; the real one is known only here and must be set
    // before enqueue.
    impl_->scene.setCamera(kFovY, PreviewScene::aspectOf(viewport), kNear, kFar);
    impl_->scene.parameters.camera.viewport = viewport;
    impl_->scene.enqueue(lists, gl);
}

void BrushRenderer::clearTextures()
{
    impl_->scene.channelGroup.clear();
}

} // namespace Qvx
