/*
 * Queues a shadow quad and a sphere into a small box of the viewport, with a camera of its own in
 * place of the viewer's. The constructor loads the sphere into PreviewMeshes; after that
 * updatePreview() only stores the cursor and links pointers, which draw() uses for the viewer's
 * frame. The sphere finds its textures through a chain: its own empty group, the group given to
 * updatePreview(), then that group's parents. Without a loaded mesh the shadow is still drawn
 * alone.
 */
#include "painteditor/src/MaterialPickerGizmo.h"

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/ScreenQuad.h"
#include "painteditor/src/DefaultToolResources.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/SplatMaterial.h"
#include "renderer/src/TexturesGroup.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesModuleResources.h"
#include "resources/src/ViewportMeshes.h"

#include <QUrl>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Qvx {

namespace {

// The sphere's view: 10 units in front of the eye, inside the frustum's 7.5 to 11.5.
Eigen::Matrix4f previewView(float scale)
{
    // A point is scaled about the origin first and then moved back, so the scale changes the size
    // on screen but not the distance of 10.
    Eigen::Matrix4f view = Eigen::Matrix4f::Identity();
    view.topLeftCorner<3, 3>() *= scale;
    view(2, 3) = -10.f;
    return view;
}

} // namespace

// The bindings hold the address of `textures` and the renderables those of the bindings. The
// struct therefore lives behind a unique_ptr and must not be moved, and each binding has its own
// allocation, which a growing vector leaves in place.
struct PreviewMeshes
{
    Owner<ResourceScene> scene;
    std::vector<std::unique_ptr<RenderableMeshes>> renderables;
    std::vector<std::unique_ptr<UvTileComponent>> bindings;
    // Never holds entries: every lookup falls through to the picker's preview group.
    TexturesGroup textures;
};

struct MaterialPickerGizmo::Impl_
{
    QPoint cursor;
    SplatMaterial shadow;
    std::unique_ptr<PreviewMeshes> meshes;
    ecs::ScopedEntity entity;

    Impl_(ecs::World& world, MaterialPickerGizmo* gizmo)
        : entity(K7Renderer::registerRenderable(world, gizmo, 12, K7Renderer::RenderableSpace::Also3D))
    {
    }

    // The entity goes first, while the shadow and the meshes that draw() uses still exist.
    ~Impl_() { entity.reset(); }

    // Returns an object in every case; a failed load leaves it without renderables, and draw()
    // then adds only the shadow.
    static std::unique_ptr<PreviewMeshes> loadPreviewMeshes()
    {
        auto made = std::make_unique<PreviewMeshes>();
        made->scene = ownScene(QStringLiteral("MaterialPicker"), QUrl(QStringLiteral("qt:///half-sphere.obj")));
        if (!made->scene)
            return made;
        // Held until the function returns, so it covers the whole conversion of the scene's
        // meshes.
        const ResourceLockGuard lock(ResourceLockGuard::Read, made->scene.get());
        if (!lock.isLocked() || !made->scene->scene())
            return made;
        const float radius = made->scene->preNormalizationRadius();
        // A radius that is not positive counts as 1.
        const float scale = radius > 0.f ? radius : 1.f;
        std::vector<ViewportMaterialMeshes> groups = buildViewportMeshes(*made->scene.get());
        for (ViewportMaterialMeshes& group : groups) {
            made->bindings.push_back(std::make_unique<UvTileComponent>(UvTileComponent { group.uid, &made->textures }));
            auto renderable = std::make_unique<RenderableMeshes>(std::move(group.parts), made->bindings.back().get());
            renderable->setRenderLayer(kBucket);
            // A sphere in the texture view too, not the flattened layout.
            renderable->setFlattenInTextureView(false);
            renderable->setSceneRadius(scale);
            made->renderables.push_back(std::move(renderable));
        }
        return made;
    }
};

MaterialPickerGizmo::MaterialPickerGizmo(ecs::World& world)
    : impl_(std::make_unique<Impl_>(world, this))
{
    initPaintEditorResources();
    initResourcesModuleResources();
    Impl_& d = *impl_;
    d.shadow.setDepthTest(false);
    d.shadow.setColor({ 1.f, 1.f, 1.f, 1.f });
    d.shadow.setCombineMode(SplatMaterial::TextureTimesColor);
    d.shadow.setTexture(QStringLiteral("qt:///materialPreviewShadow.png"), true, true);
    // When no context can be reached the lambda does not run and d.meshes stays null, which the
    // other methods check for.
    OpenGlManager::runWithContextData([&d](OglUtils::OglContextData&) {
        std::unique_ptr<PreviewMeshes> previous = std::move(d.meshes);
        d.meshes = Impl_::loadPreviewMeshes();
    });
}

MaterialPickerGizmo::~MaterialPickerGizmo()
{
    Impl_& d = *impl_;
    // The sphere's buffers go with a context current; without one reachable they go anyway.
    OpenGlManager::runWithContextData([&d](OglUtils::OglContextData&) { d.meshes.reset(); });
    d.meshes.reset();
}

void MaterialPickerGizmo::setVisible(bool visible)
{
    Impl_& d = *impl_;
    // Only the entity's mask is switched; the meshes and the links made by updatePreview() stay as
    // they are.
    d.entity.world()->registry.get<ecs::Mask>(d.entity.entity()).enabled = visible;
}

bool MaterialPickerGizmo::isVisible() const
{
    const Impl_& d = *impl_;
    return d.entity.world()->registry.get<ecs::Mask>(d.entity.entity()).enabled;
}

void MaterialPickerGizmo::updatePreview(
    const QPoint& cursor, TexturesGroup* textures, RenderableMeshesMaterial* material)
{
    Impl_& d = *impl_;
    // Stored before the check for meshes, since the shadow is placed by it even without a sphere.
    d.cursor = cursor;
    if (!d.meshes)
        return;
    // Material and group have to stay alive through the frames drawn until the next call replaces
    // them.
    for (const std::unique_ptr<RenderableMeshes>& renderable : d.meshes->renderables)
        renderable->setMaterial(material);
    d.meshes->textures.setParent(textures);
}

// Flips y, as the cursor counts it from the top: (100, 50) in a height of 600 gives x from 60 to
// 100 and y from 550 to 590, with the cursor at the corner (100, 550).
K7Renderer::Region MaterialPickerGizmo::previewBox(const QPoint& cursor, int height)
{
    return K7Renderer::Region(Eigen::Vector2i(cursor.x() - kBoxSize, height - cursor.y()),
        Eigen::Vector2i(cursor.x(), height - cursor.y() + kBoxSize));
}

int MaterialPickerGizmo::partCount() const
{
    return impl_->meshes ? int(impl_->meshes->renderables.size()) : 0;
}

const TexturesGroup* MaterialPickerGizmo::sphereTextures() const
{
    return impl_->meshes ? &impl_->meshes->textures : nullptr;
}

void MaterialPickerGizmo::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    K7Renderer::DrawParameters copy = parameters;
    // Replaces only the projection part of the copied camera. With edges at 1.1 on the near plane
    // at 7.5, the half width at distance 10 is 1.1 * 10 / 7.5, about 1.47.
    static_cast<ecs::CameraProjection&>(copy.camera) = K7Renderer::makeFrustum(-1.1f, 1.1f, -1.1f, 1.1f, 7.5f, 11.5f);
    const K7Renderer::Camera::Viewport& viewport = parameters.camera.viewport;
    const K7Renderer::Region box = previewBox(d.cursor, viewport.max().y() - viewport.min().y());
    copy.camera.viewport = box;

    // An empty scissor means no limit here. The box is in widget pixels and the scissor in target
    // pixels, so the box is scaled first: at a ratio of 1.5, x from 60 to 100 becomes 90 to 150.
    if (const K7Renderer::FrameDescription* frame = parameters.frame; frame && !frame->scissor.isEmpty()) {
        const auto toTarget = [](int value, float ratio) { return int(std::lroundf(float(value) * ratio)); };
        const Eigen::Vector2i lower(std::max(toTarget(box.min().x(), frame->pixelRatioX), frame->scissor.min().x()),
            std::max(toTarget(box.min().y(), frame->pixelRatioY), frame->scissor.min().y()));
        const Eigen::Vector2i upper(std::min(toTarget(box.max().x(), frame->pixelRatioX), frame->scissor.max().x()),
            std::min(toTarget(box.max().y(), frame->pixelRatioY), frame->scissor.max().y()));
        // The comparison is strict, as a box that only touches the scissor has no area in common
        // with it: a scissor ending at x = 90 skips a box that starts at 90.
        if (!(lower.x() < upper.x() && lower.y() < upper.y()))
            return;
    }

    // The shadow's quad, 1.5 times larger, fills the box; its outermost rim is cut.
    copy.camera.view = previewView(1.5f);
    K7Renderer::DrawItem quad;
    quad.geometry = static_cast<const OglUtils::OglMesh*>(OGLHelpers::screenQuad());
    quad.primitive = GL_TRIANGLES;
    // The shadow has no depth test and shares its bucket with the sphere, so it is added first to
    // lie behind it.
    d.shadow.addItem(list, kBucket, copy, quad, context);

    // At scale 1 the unit sphere stays within the half width of 1.47 and leaves a rim for the
    // shadow; at 1.5 it would be cut like the quad.
    copy.camera.view = previewView(1.f);
    if (d.meshes)
        for (const std::unique_ptr<RenderableMeshes>& renderable : d.meshes->renderables)
            renderable->render(list, copy, context);
}

} // namespace Qvx
