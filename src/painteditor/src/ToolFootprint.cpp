/*
 * Builds the matrix that puts the brush footprint under the pointer. toolFootprintMatrix takes a
 * position from the mesh hit, or else from a camera-facing plane, asks brushWorldSize for the
 * diameter there and pixelWorldSize for the lower limit, then composes roll, scale, tilt and
 * translation ahead of view and projection. Both sizes depend on the position, so it has to be
 * settled first. Nothing is kept here between calls; the caller's scaleCache is handed through to
 * the hit.
 */
#include "painteditor/src/ToolFootprint.h"

#include "paintdata/src/DataBrushes.h"
#include "renderer/src/Camera.h"
#include "renderer/src/CameraMath.h"
#include "renderer/src/CollisionShapePlane.h"
#include "renderer/src/MeshHit.h"
#include "renderer/src/World.h"
#include "renderer/src/WorldMatrix.h"

#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {

// Below this a cross product gives no direction worth normalising.
constexpr float kDegenerate = 1e-6f;

bool alignsToSurface(int alignment)
{
    return alignment == PaintData::DataBrushAlignment_Tangent || alignment == PaintData::DataBrushAlignment_TangentWrap;
}

// The rows of a view matrix's 3x3 part are the camera's axes in world space. Normalising drops any
// scale the view carries.
Eigen::Vector3f viewRow(const Eigen::Matrix4f& view, int row)
{
    return Eigen::Vector3f(view(row, 0), view(row, 1), view(row, 2)).normalized();
}

} // namespace

float pixelWorldSize(const ecs::EntityRef& camera, const Eigen::Vector3f& position)
{
    const ecs::Camera& cam = camera.world->registry.get<ecs::Camera>(camera.entity);
    const float height = float(cam.viewport.max().y() - cam.viewport.min().y());
    // An empty viewport gives 0 rather than a division by zero; in toolFootprintMatrix the brush
    // size alone then sets the radius.
    if (!(height > 0.f))
        return 0.f;
    if (cam.kind == ecs::CameraProjection::Orthographic)
        return cam.height / height;
    const float depth = (ecs::viewMatrix(camera) * position.homogeneous()).z();
    // With a 90 degree field of view, a depth of 5 and 1000 pixels this is 1 * 5 * 2 / 1000 =
    // 0.01.
    return std::tan(cam.fovY * 0.5f) * std::abs(depth) * 2.f / height;
}

float brushWorldSize(const PaintData::DataBrush& brush, const Eigen::Vector3f& position, const ecs::EntityRef& camera,
    bool is2D, const MeshHit& hit, float& scaleCache)
{
    const float size = brush.brushSize;
    const int space = brush.brushSizeSpace;
    const Eigen::Matrix4f view = ecs::viewMatrix(camera);
    if (is2D) {
        const float unit = view.block<3, 1>(0, 0).norm();
        if (space == PaintData::DataBrushSizeSpace_Viewport)
            return size * unit;
        // A world length is divided by the world length of one UV unit: 0.5 at a scale of 2 covers
        // 0.25 UV, before the view's own scale is applied.
        if (space == PaintData::DataBrushSizeSpace_Object)
            return size / hit.uvToWorldScale(scaleCache) * unit;
        return size;
    }
    if (space == PaintData::DataBrushSizeSpace_Object)
        return size;
    if (space == PaintData::DataBrushSizeSpace_Texture)
        return size * hit.uvToWorldScale(scaleCache);
    // One unit right of and above the view axis at the position's depth, in normalised device coordinates.
    const Eigen::Vector4f eye = view * position.homogeneous();
    const Eigen::Matrix4f& projection = camera.world->registry.get<ecs::Camera>(camera.entity).projection;
    const Eigen::Vector4f clip = projection * Eigen::Vector4f(eye.w(), eye.w(), eye.z(), eye.w());
    // The larger coordinate belongs to the shorter viewport side, so the size is a fraction of
    // that side. In a square 90 degree view at depth 5 it is 0.2, and size 0.1 spans 0.1 / (0.5 *
    // 0.2) = 1 unit.
    const float m = std::max(clip.x() / clip.w(), clip.y() / clip.w());
    return size / (0.5f * std::abs(m));
}

std::optional<Eigen::Matrix4f> toolFootprintMatrix(const ecs::EntityRef& camera, const MeshHit& hit,
    const QPoint& cursor, const PaintData::DataBrush& brush, bool is2D, float rotation, float& scaleCache)
{
    const Eigen::Matrix4f view = ecs::viewMatrix(camera);
    const Eigen::Matrix4f& projection = camera.world->registry.get<ecs::Camera>(camera.entity).projection;
    const Eigen::Vector3f facing = viewRow(view, 2);
    const int alignment = brush.alignment;

    Eigen::Vector3f position;
    Eigen::Vector3f normal = facing;
    if (hit.valid) {
        position = hit.position;
        if (alignsToSurface(alignment))
            normal = hit.normal.normalized();
    } else {
        const CollisionShapePlane plane(Eigen::Vector3f::Zero(), facing);
        const std::optional<CollisionSystem::SurfaceHit> onPlane = plane.intersect(ecs::cameraRay(cursor, camera));
        if (!onPlane)
            return std::nullopt;
        position = onPlane->position;
    }

    const float size = brushWorldSize(brush, position, camera, is2D, hit, scaleCache);
    const float s = std::max(pixelWorldSize(camera, position), size * 0.5f);
    Eigen::Matrix4f model = Eigen::Matrix4f::Identity();
    model.topLeftCorner<3, 3>() = Eigen::AngleAxisf(rotation, Eigen::Vector3f::UnitZ()).toRotationMatrix() * s;

    if (!is2D) {
        Eigen::Matrix3f frame;
        if (alignment == PaintData::DataBrushAlignment_UV && hit.valid) {
            frame.col(0) = hit.tangent.normalized();
            frame.col(1) = hit.bitangent.normalized();
            frame.col(2) = normal;
        } else {
            // For a camera-facing normal this yields the camera's up axis, and y cross normal its
            // right axis, so an unrotated footprint stands upright on screen.
            Eigen::Vector3f y = normal.cross(viewRow(view, 0));
            if (y.norm() < kDegenerate) // a normal along the camera's right axis: lay the up axis down instead
                y = normal.cross(viewRow(view, 1));
            y.normalize();
            frame.col(0) = y.cross(normal).normalized();
            frame.col(1) = y;
            frame.col(2) = normal;
        }
        // The roll is the right-hand factor, so it acts in the footprint's own plane before the
        // frame tilts it.
        model.topLeftCorner<3, 3>() = frame * model.topLeftCorner<3, 3>();
    }
    model.block<3, 1>(0, 3) = position;
    return Eigen::Matrix4f(projection * view * model);
}

} // namespace Qvx
