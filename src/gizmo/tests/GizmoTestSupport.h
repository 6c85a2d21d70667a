#pragma once

// What the gizmo tests share: an offscreen GL context, a resource registry with the "qt:///" archive mounted,
// the gizmo bundle registered, and camera entities placed by a look-at matrix.

#include "archive/src/QtResourceArchive.h"
#include "gizmo/src/GizmoMeshPair.h"
#include "gizmo/src/GizmoResources.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"
#include "renderer/src/Camera.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/World.h"
#include "resources/src/ResourcesManager.h"
#include "testsupport/src/GlTestContext.h"

#include <Eigen/Geometry>
#include <QPoint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::GizmoTest {

// A camera's world matrix: at `eye`, looking at `target`, `up` roughly up on screen.
inline Eigen::Matrix4f lookAt(const Eigen::Vector3f& eye, const Eigen::Vector3f& target, const Eigen::Vector3f& up)
{
    const Eigen::Vector3f back = (eye - target).normalized();
    const Eigen::Vector3f right = up.cross(back).normalized();
    const Eigen::Vector3f trueUp = back.cross(right);
    Eigen::Matrix4f world = Eigen::Matrix4f::Identity();
    world.block<3, 1>(0, 0) = right;
    world.block<3, 1>(0, 1) = trueUp;
    world.block<3, 1>(0, 2) = back;
    world.block<3, 1>(0, 3) = eye;
    return world;
}

// A 3D camera of `size` square pixels.
inline void makeCamera3D(ecs::ScopedEntity& camera, std::uint32_t bits, const ecs::CameraProjection& projection,
    const Eigen::Matrix4f& placement, int size)
{
    K7Renderer::setupCamera3D(camera, bits);
    ecs::Camera& component = camera.world()->registry.get<ecs::Camera>(camera.entity());
    component.setProjection(projection);
    component.viewport = ecs::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(size, size));
    camera.world()->registry.get<ecs::Transform<>>(camera.entity()).local = placement;
}

// The RGBA8 texels of a square texture, bottom row first.
inline std::vector<uint8_t> readRgba(GLuint texture, int size)
{
    std::vector<uint8_t> pixels(size_t(size * size * 4));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

// A square RGBA8 colour texture with a 24-bit depth texture, attached to the context's framebuffer, and the
// frame that draws to them; the textures go with the object.
struct ColorDepthTarget
{
    ColorDepthTarget(OglUtils::OglContextData& context, std::uint32_t size)
        : color { OglUtils::createTexture(GL_TEXTURE_2D),
            { size, size, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } }
        , depth { OglUtils::createTexture(GL_TEXTURE_2D),
            { size, size, OglUtils::OglTextureDesc::Immutable, GL_DEPTH_COMPONENT24 } }
        , frame(color.desc, kRatio)
    {
        color.setTextureData();
        depth.setTextureData();
        context.framebufferBinder.attachTextures(color, 0, depth);
    }
    ~ColorDepthTarget()
    {
        glDeleteTextures(1, &color.id);
        glDeleteTextures(1, &depth.id);
    }
    ColorDepthTarget(const ColorDepthTarget&) = delete;
    ColorDepthTarget& operator=(const ColorDepthTarget&) = delete;

    static constexpr float kRatio[2] = { 1.f, 1.f };
    OglUtils::OglTexture color;
    OglUtils::OglTexture depth;
    K7Renderer::FrameDescription frame;
};

class GizmoGlFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        registerGizmoResources();
        qt = std::make_unique<QtResourceArchive>(QUrl(QStringLiteral("qt:///")));
        ASSERT_TRUE(qt->mount());
    }

    GlTestContext gl;
    ResourcesManager_ registry;
    std::unique_ptr<QtResourceArchive> qt;
};

// A camera on +z looking at the origin; the 200-pixel view spans 2 world units, so a pixel is 0.01.
class HandleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeCamera3D(cameraEntity, ecs::Viewer3D | ecs::Scene3D,
            K7Renderer::makeOrthographic(-1.f, 1.f, -1.f, 1.f, 0.1f, 100.f),
            lookAt(Eigen::Vector3f(0, 0, 10), Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitY()), 200);
    }
    ecs::EntityRef camera() const { return cameraEntity.ref(); }
    template <typename T> T* component(ecs::Entity entity) { return world.registry.try_get<T>(entity); }

    ecs::World world;
    ecs::ScopedEntity cameraEntity { world };
    GizmoMeshPair pair; // empty: these tests pick nothing
    const QPoint centre { 100, 100 };
};

} // namespace Qvx::GizmoTest
