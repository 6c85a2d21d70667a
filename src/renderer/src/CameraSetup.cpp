/*
 * Turns entities into cameras and builds the matrices they use. The entity setup leaves a default
 * projection and an empty viewport, so the caller still has to set both before the camera can show
 * or pick anything. The projection builders return a complete CameraProjection, with the matrix
 * and the scalar values it was made from, ready for Camera::setProjection.
 */
#include "renderer/src/CameraSetup.h"

#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"

#include <algorithm>
#include <cmath>

namespace Qvx {
namespace K7Renderer {

namespace {

// Replaces existing components, so calling it again discards an earlier projection, viewport and
// order. It dereferences the world, which both callers check first.
void setupCamera(ecs::ScopedEntity& entity, std::uint32_t bits)
{
    ecs::Registry& registry = entity.world()->registry;
    registry.emplace_or_replace<ecs::Camera>(entity.entity());
    registry.emplace_or_replace<ecs::Mask>(entity.entity(), bits);
}

} // namespace

void setupCamera2D(ecs::ScopedEntity& entity, std::uint32_t bits)
{
    // An entity handle without a world is left untouched.
    if (!entity.world())
        return;
    setupCamera(entity, bits);
    entity.world()->registry.emplace_or_replace<ecs::Transform2D>(entity.entity());
}

void setupCamera3D(ecs::ScopedEntity& entity, std::uint32_t bits)
{
    if (!entity.world())
        return;
    setupCamera(entity, bits);
    entity.world()->registry.emplace_or_replace<ecs::Transform<>>(entity.entity());
}

// For fovY 90 degrees, aspect 2, near 1 and far 3, f is 1, the diagonal starts 0.5, 1, -2 and the
// depth offset is -3. View z -1 then gives -1 / 1 = -1 and z -3 gives 3 / 3 = 1, the two ends of
// clip depth. The aspect must not be zero and zNear must differ from zFar.
ecs::CameraProjection makePerspective(float fovY, float aspect, float zNear, float zFar)
{
    const float tanHalf = std::tan(fovY / 2.f);
    const float f = 1.f / tanHalf;
    ecs::CameraProjection result;
    result.kind = ecs::CameraProjection::Perspective;
    result.projection = Eigen::Matrix4f::Zero();
    result.projection(0, 0) = f / aspect;
    result.projection(1, 1) = f;
    result.projection(2, 2) = -(zFar + zNear) / (zFar - zNear);
    result.projection(2, 3) = -2.f * zNear * zFar / (zFar - zNear);
    result.projection(3, 2) = -1.f;
    result.zNear = zNear;
    result.zFar = zFar;
    result.fovY = fovY;
    result.height = 2.f * zNear * tanHalf;
    result.width = result.height * aspect;
    result.aspect = aspect;
    return result;
}

// Maps each extent linearly to -1..1 and keeps w at 1. With left 0 and right 800 the x scale is
// 0.0025 and the offset -1, so 0 goes to -1 and 800 to 1. Opposite bounds must differ, or a
// division by zero follows.
ecs::CameraProjection makeOrthographic(float left, float right, float bottom, float top, float zNear, float zFar)
{
    ecs::CameraProjection result;
    result.kind = ecs::CameraProjection::Orthographic;
    result.projection = Eigen::Matrix4f::Zero();
    result.projection(0, 0) = 2.f / (right - left);
    result.projection(1, 1) = 2.f / (top - bottom);
    result.projection(2, 2) = -2.f / (zFar - zNear);
    result.projection(0, 3) = -(right + left) / (right - left);
    result.projection(1, 3) = -(top + bottom) / (top - bottom);
    result.projection(2, 3) = -(zFar + zNear) / (zFar - zNear);
    result.projection(3, 3) = 1.f;
    result.zNear = zNear;
    result.zFar = zFar;
    result.fovY = 0.f;
    result.width = right - left;
    result.height = top - bottom;
    result.aspect = (right - left) / (top - bottom);
    return result;
}

Eigen::Matrix4f cameraLookingAt(const Eigen::Vector3f& eye, const Eigen::Vector3f& centre)
{
    const Eigen::Vector3f back = (eye - centre).normalized();
    // From eye (0, 0, 5) towards the origin, back is +z, right is +x and up is +y. The view
    // direction must not be parallel to y, where this cross product vanishes and leaves no right
    // axis.
    const Eigen::Vector3f right = Eigen::Vector3f::UnitY().cross(back).normalized();
    // Already of unit length, as back and right are perpendicular unit vectors.
    const Eigen::Vector3f up = back.cross(right);
    Eigen::Matrix4f world = Eigen::Matrix4f::Identity();
    world.block<3, 1>(0, 0) = right;
    world.block<3, 1>(0, 1) = up;
    world.block<3, 1>(0, 2) = back;
    world.block<3, 1>(0, 3) = eye;
    return world;
}

ecs::CameraProjection makeFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    ecs::CameraProjection result;
    result.kind = ecs::CameraProjection::Perspective;
    result.projection = Eigen::Matrix4f::Zero();
    result.projection(0, 0) = 2.f * zNear / (right - left);
    result.projection(1, 1) = 2.f * zNear / (top - bottom);
    result.projection(0, 2) = (right + left) / (right - left);
    result.projection(1, 2) = (top + bottom) / (top - bottom);
    // With near 1 and far 3 these entries are 2 and 3: view z -1 gives 1 / 2 = 0.5 and z -3 gives
    // -3 / 4 = -0.75, so nearer points have the larger depth.
    result.projection(2, 2) = (zNear + zFar) / (zFar - zNear);
    result.projection(2, 3) = 2.f * zFar * zNear / (zFar - zNear);
    result.projection(3, 2) = -1.f;
    result.projection(3, 3) = 1.f;
    result.zNear = zNear;
    result.zFar = zFar;
    // An off-centre frustum reports the symmetric angle that reaches its farther edge: bottom -1,
    // top 0.5 and near 1 give 90 degrees.
    result.fovY = 2.f * std::atan2(std::max(std::fabs(bottom), std::fabs(top)), zNear);
    result.width = right - left;
    result.height = top - bottom;
    result.aspect = (right - left) / (top - bottom);
    return result;
}

} // namespace K7Renderer
} // namespace Qvx
