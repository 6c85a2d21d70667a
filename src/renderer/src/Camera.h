#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <cstdint>

namespace Qvx {
namespace ecs {

// The projection part of a camera, as the projection builders return it (OpenGL conventions: view space looks
// down -z, clip depth -1..1).
struct CameraProjection
{
    enum Kind : std::int32_t
    {
        Perspective = 0,
        Orthographic = 1,
    };

    std::int32_t kind = Perspective;
    Eigen::Matrix4f projection = Eigen::Matrix4f::Identity();
    float zNear = 0.f;
    float zFar = 0.f;
    float fovY = 0.f;
    float width = 0.f;
    float height = 0.f;
    float aspect = 0.f;

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// Kind, the sixteen matrix entries and the six floats all equal (floats by ==, so a NaN makes them unequal).
inline bool operator==(const CameraProjection& a, const CameraProjection& b)
{
    return a.kind == b.kind && a.projection == b.projection && a.zNear == b.zNear && a.zFar == b.zFar
        && a.fovY == b.fovY && a.width == b.width && a.height == b.height && a.aspect == b.aspect;
}
inline bool operator!=(const CameraProjection& a, const CameraProjection& b)
{
    return !(a == b);
}

// A camera entity carries this, an ecs::Mask and an ecs::Transform (3D) or ecs::Transform2D (2D) that places
// the camera in the world.
struct Camera : CameraProjection
{
    using Viewport = Eigen::AlignedBox<std::int32_t, 2>;

    // Window pixels of the viewer widget, both edges inside. Empty by default (min at the largest int32, max at
    // the smallest), so a camera whose viewport was never set contains no point.
    Viewport viewport;
    // Higher orders are tried first when the cameras of one viewer are picked through.
    std::int32_t order = 0;

    void setProjection(const CameraProjection& value) { static_cast<CameraProjection&>(*this) = value; }
    bool viewportContains(std::int32_t x, std::int32_t y) const
    {
        return viewport.min().x() <= x && x <= viewport.max().x() && viewport.min().y() <= y && y <= viewport.max().y();
    }
};

} // namespace ecs
} // namespace Qvx
