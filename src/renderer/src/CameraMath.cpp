/*
 * Converts between viewer pixels and world space for one camera entity. Unprojection runs from
 * pixel to normalised device coordinates, through the inverse projection to view space and through
 * the camera's world matrix to the world; projection takes the opposite path with the view matrix.
 * Both measure the viewport as max minus min, so it needs a non-zero width and height.
 */
#include "renderer/src/CameraMath.h"

#include "renderer/src/Camera.h"
#include "renderer/src/World.h"
#include "renderer/src/WorldMatrix.h"

#include <Eigen/LU>

namespace Qvx {
namespace ecs {

Eigen::Vector4f unproject(const QPoint& point, float depth, const EntityRef& camera)
{
    const Camera& cam = camera.world->registry.get<Camera>(camera.entity);
    const Eigen::Vector2i min = cam.viewport.min();
    const Eigen::Vector2i max = cam.viewport.max();
    const float width = float(max.x() - min.x());
    const float height = float(max.y() - min.y());
    // With a viewport of 0..800 by 0..600, pixel (400, 0) at depth 0 gives (0, 1, -1): y is
    // flipped because window rows run downwards.
    const Eigen::Vector4f ndc(2.f * float(point.x() - min.x()) / width - 1.f,
        2.f * (1.f - float(point.y() - min.y()) / height) - 1.f, 2.f * depth - 1.f, 1.f);
    return worldMatrix(camera) * (cam.projection.inverse() * ndc);
}

Ray cameraRay(const QPoint& point, const EntityRef& camera)
{
    const Eigen::Vector4f nearPoint = unproject(point, 0.f, camera);
    const Eigen::Vector4f farPoint = unproject(point, 1.f, camera);
    // unproject leaves w undivided, so both ends need the division before they can be subtracted.
    const Eigen::Vector3f origin = nearPoint.head<3>() / nearPoint.w();
    const Eigen::Vector3f end = farPoint.head<3>() / farPoint.w();
    Ray ray;
    ray.origin = origin;
    ray.direction = (end - origin).normalized();
    return ray;
}

ProjectedPoint project(const Eigen::Vector4f& point, const EntityRef& camera)
{
    const Camera& cam = camera.world->registry.get<Camera>(camera.entity);
    const Eigen::Vector4f clip = (cam.projection * viewMatrix(camera)) * point;
    const Eigen::Vector3f ndc = clip.head<3>() / clip.w();
    const Eigen::Vector2i min = cam.viewport.min();
    const Eigen::Vector2i max = cam.viewport.max();
    const float width = float(max.x() - min.x());
    const float height = float(max.y() - min.y());
    ProjectedPoint result;
    // The cast truncates, so the added 0.5 rounds non-negative coordinates to the nearest pixel.
    result.x = static_cast<std::int32_t>(width * (ndc.x() * 0.5f + 0.5f) + float(min.x()) + 0.5f);
    result.y = static_cast<std::int32_t>(height * (1.f - (ndc.y() * 0.5f + 0.5f)) + float(min.y()) + 0.5f);
    result.depth = ndc.z() * 0.5f + 0.5f;
    return result;
}

} // namespace ecs
} // namespace Qvx
