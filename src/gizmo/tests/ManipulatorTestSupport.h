#pragma once

// The world the manipulator tests drive, shaped as the 3D viewer shapes it: a perspective scene camera (mask 6)
// and an overlay camera (mask 18) announced by ViewerAboutToDrawEvent, mouse events routed by the interactive
// viewport system, the redraw requests recorded.

#include "GizmoTestSupport.h"
#include "gizmo/src/RenderableMesh.h"
#include "oglutils/src/OglContextData.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/CameraRenderer.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/InteractiveObject.h"
#include "renderer/src/InteractiveViewportSystem.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/ScopedEventConnection.h"

#include <QMouseEvent>
#include <QObject>
#include <vector>

namespace Qvx::GizmoTest {

constexpr int kSize = 256;
inline const Eigen::Vector4f kHighlight(1.f, 1.f, 0.22f, 1.f);

// One frame of the cameras with the viewer bit through the camera driver, over black: RGBA8 of `size` square
// pixels, bottom row first.
inline std::vector<uint8_t> renderViewerFrame(ecs::World& world, uint32_t viewerBit, int size)
{
    OglUtils::OglContextData context;
    OglUtils::OglTexture target { OglUtils::createTexture(GL_TEXTURE_2D),
        { uint32_t(size), uint32_t(size), OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
    target.setTextureData();
    context.framebufferBinder.attachTextures(target, 0, OglUtils::OglTexture {});
    const float ratio[2] = { 1.f, 1.f };
    const float background[4] = { 0.f, 0.f, 0.f, 1.f };
    K7Renderer::FrameDescription(target.desc, ratio).clear(context, background, 1.f, GL_COLOR_BUFFER_BIT);
    K7Renderer::renderCameras(viewerBit, K7Renderer::RenderFilter(), world, 1.f, target, context, 1);
    std::vector<uint8_t> pixels = readRgba(target.id, size);
    glDeleteTextures(1, &target.id);
    return pixels;
}

// A user's pointer over one viewer: its events routed by the interactive viewport system.
struct Pointer
{
    InteractiveViewportSystem& system;
    int viewerKind;

    // The pointer comes onto the point and moves on it: the first move enters, the next one hovers.
    void hover(const QPoint& at)
    {
        for (const QPoint& p : { at - QPoint(1, 0), at }) {
            QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            system.mouseMoveEvent(viewerKind, &move);
        }
    }
    bool press(const QPoint& at)
    {
        QMouseEvent event(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        return system.mousePressEvent(viewerKind, &event);
    }
    void drag(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
        system.mouseMoveEvent(viewerKind, &event);
    }
    void release(const QPoint& at)
    {
        QMouseEvent event(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        system.mouseReleaseEvent(viewerKind, &event);
    }
};

// The camera on +x looks at the origin: screen right is world +y, screen up world +z.
class ManipulatorFixture : public GizmoGlFixture
{
protected:
    void SetUp() override
    {
        GizmoGlFixture::SetUp();
        makeCamera3D(sceneCamera, ecs::Viewer3D | ecs::Scene3D,
            K7Renderer::makePerspective(float(M_PI / 4), 1.f, 0.1f, 100.f),
            lookAt(Eigen::Vector3f(3, 0, 0), Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitZ()), kSize);
        K7Renderer::setupCamera2D(overlayCamera, ecs::Viewer3D | ecs::Overlay3D);
        ecs::Camera& overlay = world.registry.get<ecs::Camera>(overlayCamera.entity());
        overlay.setProjection(K7Renderer::makeOrthographic(0, kSize, 0, kSize, 0, 1));
        overlay.viewport = ecs::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
        overlay.order = 1;
        redraws = ecs::EventConnection::connect<RedrawEvent, &ManipulatorFixture::onRedraw>(world.dispatcher, this);
    }
    void TearDown() override { redraws.reset(); }

    void onRedraw(const RedrawEvent& event) { redrawKinds.push_back(event.viewerKind); }

    // What the viewer publishes before it draws.
    void aboutToDraw()
    {
        for (const ecs::ScopedEntity* camera : { &sceneCamera, &overlayCamera }) {
            ViewerAboutToDrawEvent event;
            event.viewerKind = 2;
            event.camera = camera->ref();
            world.dispatcher.publish(event);
        }
    }
    QPoint pixelOf(const Eigen::Vector3f& point)
    {
        const ecs::ProjectedPoint p = ecs::project(point.homogeneous(), sceneCamera.ref());
        return QPoint(p.x, p.y);
    }
    void hover(const QPoint& at) { pointer.hover(at); }
    bool press(const QPoint& at) { return pointer.press(at); }
    void drag(const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { pointer.drag(at, modifiers); }
    void release(const QPoint& at) { pointer.release(at); }
    // The meshes of the entities that route input to `object` and draw.
    std::vector<RenderableMesh*> meshesOf(QObject* manipulator)
    {
        std::vector<RenderableMesh*> meshes;
        world.registry.view<ecs::Handle<K7Renderer::Renderable>, ecs::Transform<>>().each(
            [&](ecs::Entity, ecs::Handle<K7Renderer::Renderable>& renderable, ecs::Transform<>&) {
                if (auto* mesh = dynamic_cast<RenderableMesh*>(renderable.get()))
                    meshes.push_back(mesh);
            });
        (void)manipulator;
        return meshes;
    }
    // Arrow entities (drawn and picked) with their world placement.
    std::vector<Eigen::Matrix4f> arrowPlacements()
    {
        std::vector<Eigen::Matrix4f> placements;
        world.registry.view<ecs::Handle<K7Renderer::Renderable>, ecs::Handle<InteractiveObject>, ecs::Transform<>>()
            .each([&](ecs::Entity, auto&, auto&, ecs::Transform<>& t) { placements.push_back(t.local); });
        return placements;
    }

    // One frame of the 3D viewer's cameras through the camera driver, over black: RGBA8, bottom row first.
    std::vector<uint8_t> renderFrame() { return renderViewerFrame(world, ecs::Viewer3D, kSize); }
    // The colour at a window point (rows run down there, up in the texture).
    static Eigen::Vector3f colourOf(const std::vector<uint8_t>& pixels, const QPoint& p)
    {
        const uint8_t* c = &pixels[size_t(((kSize - 1 - p.y()) * kSize + p.x()) * 4)];
        return Eigen::Vector3f(c[0], c[1], c[2]) / 255.f;
    }

    ecs::World world;
    ecs::ScopedEntity sceneCamera { world };
    ecs::ScopedEntity overlayCamera { world };
    InteractiveViewportSystem system { world };
    Pointer pointer { system, 2 };
    ecs::EventConnection redraws;
    std::vector<int> redrawKinds;
};

} // namespace Qvx::GizmoTest
