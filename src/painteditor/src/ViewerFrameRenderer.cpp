/*
 * Sets up the scene and interface cameras of one viewer in a shared ECS world and renders through
 * them. The constructor builds the compositor chain, keeps plain pointers to three of its passes
 * and moves the chain onto the scene entity; the invalidation and accumulation calls then go
 * through those pointers. For a frame, updateCameras writes projection, viewport and pose into the
 * entities, and render draws the cameras of the viewer's kind into the given texture. The active
 * layer of the chain decides whether the shadow pass takes part.
 */
#include "painteditor/src/ViewerFrameRenderer.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OpenGlManager.h"
#include "painteditor/src/SceneRender.h"
#include "painteditor/src/UICompositor.h"
#include "posteffects/src/PostEffectsCompositor.h"
#include "posteffects/src/PostEffectsManager_.h"
#include "renderer/src/Camera.h"
#include "renderer/src/CameraRenderer.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/CompositorChain.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RendererCamera.h"
#include "renderer/src/ShadowMask.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"

namespace Qvx {

namespace {

// Allocated at static initialisation, the only time the allocator may be called.
const uint32_t kFullLayer = K7Renderer::CompositorChain::newPassBit();
// A bit of its own, so that a pass can be registered for one layer or, by combining the bits, for
// both.
const uint32_t kPlainLayer = K7Renderer::CompositorChain::newPassBit();

} // namespace

uint32_t ViewerFrameRenderer::fullLayer()
{
    return kFullLayer;
}

uint32_t ViewerFrameRenderer::plainLayer()
{
    return kPlainLayer;
}

// The order of the steps matters: the camera setup has to give both entities their Camera
// component before its order is set, and the pass pointers are taken before ownership moves into
// the chain.
ViewerFrameRenderer::ViewerFrameRenderer(ecs::World& world, bool textureView)
    : world_(world)
    , textureView_(textureView)
    , sceneEntity_(world)
    , interfaceEntity_(world)
{
    if (textureView)
        K7Renderer::setupCamera2D(sceneEntity_, sceneCameraBits(true));
    else
        K7Renderer::setupCamera3D(sceneEntity_, sceneCameraBits(false));
    K7Renderer::setupCamera2D(interfaceEntity_, interfaceCameraBits(textureView));
    world.registry.get<ecs::Camera>(sceneEntity_.entity()).order = 0;
    world.registry.get<ecs::Camera>(interfaceEntity_.entity()).order = 1;

    auto shadow = std::make_unique<K7Renderer::ShadowMask>();
    // The scene pass reads temporal antialiasing and subsurface scattering from the project's post effects.
    auto scene = std::make_unique<SceneRender>([] {
        // Looked up at each call instead of being captured, so the manager may appear or go away
        // later; without one the pass receives an empty Object.
        const PostEffectsManager_* manager = PostEffectsManager_::instance();
        return manager ? manager->parameters() : Object();
    });
    auto ui = std::make_unique<UICompositor>();
    // Non-owning pointers. Moving a unique_ptr does not move the object it owns, so they stay
    // usable for as long as the chain keeps the passes.
    shadowMask_ = shadow.get();
    sceneRender_ = scene.get();
    interfaceCompositor_ = ui.get();
    K7Renderer::CompositorChain chain;
    chain.addCompositor(kFullLayer, std::move(shadow));
    chain.addKeptCompositor(kPlainLayer | kFullLayer, std::move(scene));
    // Post effects belong to the 3D view only, and sit between the scene and the interface so that
    // they do not affect the interface drawing.
    if (!textureView)
        chain.addCompositor(kPlainLayer | kFullLayer, std::make_unique<PostEffectsCompositor>());
    chain.addCompositor(kPlainLayer | kFullLayer, std::move(ui));
    // Rendering starts without shadows until setFullLayerActive(true) is called.
    chain.setActiveMask(kPlainLayer);
    world.registry.emplace<K7Renderer::CompositorChain>(sceneEntity_.entity(), std::move(chain));
}

ViewerFrameRenderer::~ViewerFrameRenderer()
{
    // The chain is cleared while its entity still exists and only if the thread has a GL context;
    // the entities are reset afterwards in either case.
    if (auto* chain = world_.registry.try_get<K7Renderer::CompositorChain>(sceneEntity_.entity()))
        if (OglUtils::OglContextData* context = OpenGlManager::threadContext().data)
            chain->clear(*context);
    interfaceEntity_.reset();
    sceneEntity_.reset();
}

void ViewerFrameRenderer::invalidateScene()
{
    sceneRender_->invalidate();
}

void ViewerFrameRenderer::addDirtyBox(const float minimum[3], const float maximum[3])
{
    // Eigen treats a box as empty when a minimum exceeds its maximum, so the corners must be given
    // in order on each axis.
    sceneRender_->addDirtyBox(Eigen::AlignedBox3f(
        Eigen::Vector3f(minimum[0], minimum[1], minimum[2]), Eigen::Vector3f(maximum[0], maximum[1], maximum[2])));
}

bool ViewerFrameRenderer::isSceneClean() const
{
    return sceneRender_->isClean();
}

// Both accumulating passes are switched together, so neither keeps refining while the other is
// held.
void ViewerFrameRenderer::setAccumulationSuspended(bool suspended)
{
    sceneRender_->setAccumulationSuspended(suspended);
    shadowMask_->setPaused(suspended);
}

void ViewerFrameRenderer::continueAccumulation()
{
    sceneRender_->continueAccumulation();
}

void ViewerFrameRenderer::setSubsurfaceScatteringDisabled(bool disabled)
{
    sceneRender_->setSubsurfaceScatteringDisabled(disabled);
}

void ViewerFrameRenderer::requestInterfaceRedraw()
{
    interfaceCompositor_->setFullRedraw();
}

void ViewerFrameRenderer::invalidateShadows()
{
    shadowMask_->invalidate();
}

void ViewerFrameRenderer::setShadowsEnabled(bool enabled)
{
    shadowMask_->setEnabled(enabled);
}

void ViewerFrameRenderer::setShadowParameters(uint64_t lightsPerFrame, float bias, float slopeBias, float jitter,
    float normalShadowed, float normalLit, int32_t mask)
{
    shadowMask_->setParameters(lightsPerFrame, bias, slopeBias, jitter, normalShadowed, normalLit, mask);
}

bool ViewerFrameRenderer::isAccumulating() const
{
    return shadowMask_->isAccumulating() || sceneRender_->isAccumulating();
}

// For a widget of 800 by 600 the viewport corners are (0, 0) and (799, 599), the upper one being
// inclusive, while the interface projection spans 0 to 800 and 0 to 600 and the perspective aspect
// is 800 / 600.
void ViewerFrameRenderer::updateCameras(const ViewerCameraState& state)
{
    // At least one pixel each way keeps the aspect ratio and the orthographic ranges from dividing
    // by zero when the widget is collapsed.
    const float w = float(std::max(state.width, 1));
    const float h = float(std::max(state.height, 1));
    const ecs::Camera::Viewport viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(int(w) - 1, int(h) - 1));

    ecs::Camera& ui = world_.registry.get<ecs::Camera>(interfaceEntity_.entity());
    ui.setProjection(K7Renderer::makeOrthographic(0.f, w, 0.f, h, 0.f, 1.f));
    ui.viewport = viewport;

    ecs::Camera& scene = world_.registry.get<ecs::Camera>(sceneEntity_.entity());
    if (state.orthographic)
        scene.setProjection(K7Renderer::makeOrthographic(
            -state.halfWidth, state.halfWidth, -state.halfHeight, state.halfHeight, state.zNear, state.zFar));
    else
        scene.setProjection(K7Renderer::makePerspective(state.fieldOfView, w / h, state.zNear, state.zFar));
    scene.viewport = viewport;

    // Eigen matrices are column-major by default, which matches the layout of the state's array.
    // The matrix must be invertible, because the entity stores the camera's pose in the world, the
    // inverse of the model-view.
    const Eigen::Matrix4f modelView = Eigen::Map<const Eigen::Matrix4f>(state.modelView.data());
    const Eigen::Matrix4f pose = modelView.inverse();
    if (auto* transform = world_.registry.try_get<ecs::Transform3D>(sceneEntity_.entity())) {
        transform->local = pose;
    } else if (auto* flat = world_.registry.try_get<ecs::Transform2D>(sceneEntity_.entity())) {
        // The 2D transform keeps the x and y parts of the pose as a 3 by 3 homogeneous matrix,
        // filled row by row, and the depth goes to z separately. A pose translated by (5, 7, 2)
        // gives a last column of (5, 7, 1) and a z of 2.
        flat->local << pose(0, 0), pose(0, 1), pose(0, 3), pose(1, 0), pose(1, 1), pose(1, 3), 0.f, 0.f, 1.f;
        flat->z = pose(2, 3);
    }
}

// Rebuilt from the entity on each call, so it reflects the last updateCameras. The view is the
// right-hand factor and thus applies to a point first.
std::array<float, 16> ViewerFrameRenderer::viewProjection() const
{
    K7Renderer::Camera camera;
    K7Renderer::cameraFromEntity(world_, sceneEntity_.entity(), camera);
    const Eigen::Matrix4f matrix = camera.projection * camera.view;
    std::array<float, 16> out;
    Eigen::Map<Eigen::Matrix4f>(out.data()) = matrix;
    return out;
}

// The mask is replaced, not extended: choosing the plain layer drops the shadow pass, which is
// registered for the full layer alone, while the other passes carry both bits and keep running.
void ViewerFrameRenderer::setFullLayerActive(bool full)
{
    world_.registry.get<K7Renderer::CompositorChain>(sceneEntity_.entity())
        .setActiveMask(full ? kFullLayer : kPlainLayer);
}

void ViewerFrameRenderer::render(OglUtils::OglContextData& context, unsigned targetTexture, int width, int height,
    int pixelRatio, const std::function<bool(uint32_t)>& renderableFilter)
{
    // Width and height are converted to unsigned here and must not be negative; unlike in
    // updateCameras, they are not clamped.
    const OglUtils::OglTexture target { targetTexture, { uint32_t(width), uint32_t(height), 0, GL_RGBA8 } };
    const uint32_t kindBit = textureView_ ? uint32_t(ecs::ViewerKind2D) : uint32_t(ecs::ViewerKind3D);
    K7Renderer::renderCameras(kindBit, renderableFilter, world_, float(pixelRatio), target, context, 1);
}

void ViewerFrameRenderer::releaseResources(OglUtils::OglContextData& context)
{
    // The chain stays on the entity, so the pass pointers remain usable afterwards, in contrast to
    // destruction.
    world_.registry.get<K7Renderer::CompositorChain>(sceneEntity_.entity()).releaseResources(context);
}

void ViewerFrameRenderer::flush()
{
    // Hands the queued GL commands to the driver without waiting for them to finish.
    glFlush();
}

} // namespace Qvx
