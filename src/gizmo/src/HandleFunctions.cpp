/*
 * Provides the stateless arithmetic behind handle colours, axis frames, snapping and picking along
 * a line. A handle typically takes a direction from axisDirection, turns the pointer into a
 * distance along it with rayLineParameter, and rounds the result with snapToStep.
 */
#include "gizmo/src/HandleFunctions.h"

#include "renderer/src/CameraMath.h"
#include "renderer/src/CollisionSystem.h"

#include <Eigen/Geometry>
#include <cmath>

namespace Qvx {

namespace {

const Eigen::Vector4f kHighlight(1.0f, 1.0f, 0.22f, 1.0f);
const Eigen::Vector4f kWhite(1.f, 1.f, 1.f, 1.f);

} // namespace

Eigen::Vector4f axisColor(int state, int axis)
{
    if (state == 1 || state == 2)
        return kHighlight;
    if (state != 0)
        return kWhite;
    switch (axis) {
    case 0:
        return Eigen::Vector4f(0.73f, 0.19f, 0.03f, 1.0f);
    case 1:
        return Eigen::Vector4f(0.39f, 0.62f, 0.14f, 1.0f);
    case 2:
        return Eigen::Vector4f(0.2f, 0.46f, 0.89f, 1.0f);
    default:
        return Eigen::Vector4f::Zero();
    }
}

Eigen::Vector4f neutralColor(int state)
{
    if (state == 0)
        return Eigen::Vector4f(0.8f, 0.8f, 0.8f, 1.0f);
    if (state == 1 || state == 2)
        return kHighlight;
    return kWhite;
}

Eigen::Vector3f axisDirection(ManipulationSpace space, const Transform3D& start, int axis)
{
    if (axis < 0 || axis > 2)
        return Eigen::Vector3f::Zero();
    switch (space) {
    case ObjectSpace:
        // The columns of the rotation are the object's own axes expressed in world space.
        return start.rotation.col(axis);
    case WorldSpace:
        return Eigen::Vector3f::Unit(axis);
    }
    return Eigen::Vector3f::Zero();
}

Eigen::Matrix3f frameRotation(ManipulationSpace space, const Transform3D& start)
{
    return space == ObjectSpace ? start.rotation : Eigen::Matrix3f::Identity();
}

std::array<Eigen::Matrix4f, 3> axisLocalMatrices()
{
    using Turn = Eigen::AngleAxisf;
    const float quarter = float(M_PI / 2);
    // The right-hand factor acts first: the turn about z takes +y to +x, which the turn about x
    // leaves alone. Together they cycle the axes, x to z, y to x and z to y; toZ cycles them the
    // other way.
    const Eigen::Quaternionf toX = Eigen::Quaternionf(Turn(-quarter, Eigen::Vector3f::UnitX()))
        * Eigen::Quaternionf(Turn(-quarter, Eigen::Vector3f::UnitZ()));
    const Eigen::Quaternionf toZ = Eigen::Quaternionf(Turn(quarter, Eigen::Vector3f::UnitZ()))
        * Eigen::Quaternionf(Turn(quarter, Eigen::Vector3f::UnitX()));
    std::array<Eigen::Matrix4f, 3> matrices;
    matrices.fill(Eigen::Matrix4f::Identity());
    matrices[0].block<3, 3>(0, 0) = toX.toRotationMatrix();
    matrices[2].block<3, 3>(0, 0) = toZ.toRotationMatrix();
    return matrices;
}

float snapToStep(float value, float step)
{
    if (step == 0.f)
        return value;
    // With step 0.5, 0.25 becomes 0.5 while -0.25 becomes 0, since floor rounds towards negative
    // infinity.
    return std::floor((value + step * 0.5f) / step) * step;
}

float clampMagnitude(float value, float minimum)
{
    // Keeps a value away from zero without changing its side: -0.003 with minimum 0.01 gives
    // -0.01, and 0 gives 0.01.
    return std::copysign(std::max(std::fabs(minimum), std::fabs(value)), value);
}

std::optional<float> rayLineParameter(
    const QPoint& mouse, const ecs::EntityRef& camera, const Eigen::Vector3f& origin, const Eigen::Vector3f& direction)
{
    if (direction.isZero())
        return std::nullopt;
    const Ray ray = ecs::cameraRay(mouse, camera);
    const std::optional<LineClosestPoints> closest = closestPointsOfLines(origin, direction, ray.origin, ray.direction);
    if (!closest)
        return std::nullopt;
    // t1 belongs to the first line passed in, the handle's axis, not to the camera ray.
    return closest->t1;
}

std::optional<float> pressedScaleParameter(std::optional<float> t)
{
    if (!t || *t < 0.01f)
        return std::nullopt;
    return t;
}

} // namespace Qvx
