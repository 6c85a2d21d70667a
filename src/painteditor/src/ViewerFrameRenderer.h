#pragma once

// The GL side of one paint viewer: its two camera entities in the viewport world (the scene camera with the
// viewer's compositor chain, and the interface camera), the passes of the chain, and the frame that renders
// every camera of the viewer's kind into the widget's colour texture. The widget (a QGLViewer, on Qt's GL
// headers) reaches GL only through this class, whose header includes no GL header.
//
// Chain of the scene camera: the shadow pass (full layer), the scene pass through a kept texture (plain and full)
// and the interface pass (plain and full). The plain layer leaves the shadows out.
//
// Threads: the GUI thread, with the OpenGL manager's context current for construction, render, release and
// destruction.
#include "renderer/src/ScopedEntity.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace Qvx {

class SceneRender;
class UICompositor;

namespace K7Renderer {
class ShadowMask;
}
namespace OglUtils {
class OglContextData;
}

// What the widget's camera says, in plain numbers.
struct ViewerCameraState
{
    int width = 1;
    int height = 1;
    bool orthographic = false;
    float halfWidth = 1.f;
    float halfHeight = 1.f;
    float fieldOfView = 0.785f;
    float zNear = 0.01f;
    float zFar = 100.f;
    // Column-major model-view matrix (world to camera).
    std::array<float, 16> modelView { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
};

class ViewerFrameRenderer
{
public:
    // The mask bits of the two cameras: texture view 9 and 33, 3D view 6 and 18.
    static uint32_t sceneCameraBits(bool textureView) { return textureView ? 9u : 6u; }
    static uint32_t interfaceCameraBits(bool textureView) { return textureView ? 33u : 18u; }
    // The chain's two layers, allocated once for the process.
    static uint32_t fullLayer();
    static uint32_t plainLayer();

    ViewerFrameRenderer(ecs::World& world, bool textureView);
    // Destroys both entities, the chain and its passes with them.
    ~ViewerFrameRenderer();
    ViewerFrameRenderer(const ViewerFrameRenderer&) = delete;
    ViewerFrameRenderer& operator=(const ViewerFrameRenderer&) = delete;

    const ecs::ScopedEntity& sceneEntity() const { return sceneEntity_; }
    const ecs::ScopedEntity& interfaceEntity() const { return interfaceEntity_; }
    K7Renderer::ShadowMask& shadowMask() const { return *shadowMask_; }
    SceneRender& sceneRender() const { return *sceneRender_; }
    UICompositor& interfaceCompositor() const { return *interfaceCompositor_; }

    // The passes, for the widget (whose file cannot see their GL-side classes).
    void invalidateScene();
    void addDirtyBox(const float minimum[3], const float maximum[3]);
    bool isSceneClean() const;
    void setAccumulationSuspended(bool suspended);
    void continueAccumulation();
    void setSubsurfaceScatteringDisabled(bool disabled);
    void requestInterfaceRedraw();
    void invalidateShadows();
    void setShadowsEnabled(bool enabled);
    void setShadowParameters(uint64_t lightsPerFrame, float bias, float slopeBias, float jitter, float normalShadowed,
        float normalLit, int32_t mask);
    // The shadow pass or the scene pass still converges.
    bool isAccumulating() const;

    // Copies the camera into both entities: the interface camera gets a pixel orthographic projection, the scene
    // camera the camera's projection and the inverse of its model-view as its transform.
    void updateCameras(const ViewerCameraState& camera);
    // Projection x view of the scene camera, column-major.
    std::array<float, 16> viewProjection() const;
    void setFullLayerActive(bool full);

    // Renders every camera whose mask has the viewer's kind bit into the texture (RGBA8, device pixels), each
    // through its chain.
    void render(OglUtils::OglContextData& context, unsigned targetTexture, int width, int height, int pixelRatio,
        const std::function<bool(uint32_t)>& renderableFilter);
    // The chain's intermediate textures and what its passes can rebuild.
    void releaseResources(OglUtils::OglContextData& context);

    // glFlush in the current context.
    static void flush();

private:
    ecs::World& world_;
    bool textureView_;
    ecs::ScopedEntity sceneEntity_;
    ecs::ScopedEntity interfaceEntity_;
    K7Renderer::ShadowMask* shadowMask_ = nullptr;
    SceneRender* sceneRender_ = nullptr;
    UICompositor* interfaceCompositor_ = nullptr;
};

} // namespace Qvx
