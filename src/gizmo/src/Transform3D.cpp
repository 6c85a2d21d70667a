/*
 * Converts between a 4x4 matrix and separate translation, rotation and scale, and derives turned
 * or scaled copies from a given value. A turn changes the rotation directly, while a scale along
 * world axes has to go through a matrix and be split again by the constructor.
 */
#include "gizmo/src/Transform3D.h"

#include <Eigen/Geometry>
#include <cmath>

namespace Qvx {

Transform3D::Transform3D(const Eigen::Matrix4f& m)
{
    translation = m.block<3, 1>(0, 3);
    Eigen::Affine3f affine(m);
    Eigen::Matrix3f rotationPart;
    Eigen::Matrix3f scalingPart;
    affine.computeRotationScaling(&rotationPart, &scalingPart);
    rotation = rotationPart;
    scale = scalingPart.diagonal();
}

bool operator==(const Transform3D& a, const Transform3D& b)
{
    // Eigen's == compares coefficient by coefficient with the float ==.
    return a.translation == b.translation && a.rotation == b.rotation && a.scale == b.scale;
}

bool operator!=(const Transform3D& a, const Transform3D& b)
{
    return !(a == b);
}

Eigen::Matrix4f toMatrix(const Transform3D& t)
{
    Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
    m.block<3, 3>(0, 0) = t.rotation * t.scale.asDiagonal();
    m.block<3, 1>(0, 3) = t.translation;
    return m;
}

Transform3D rotateAboutAxis(const Transform3D& t, const Eigen::Vector3f& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Eigen::Matrix3f skew;
    skew << 0.f, -axis.z(), axis.y(), axis.z(), 0.f, -axis.x(), -axis.y(), axis.x(), 0.f;
    // Rodrigues' formula, which gives a pure rotation only for an axis of length 1. About z by 90
    // degrees it takes x to y.
    const Eigen::Matrix3f turn = c * Eigen::Matrix3f::Identity() + (1.f - c) * axis * axis.transpose() + s * skew;
    Transform3D result = t;
    result.rotation = turn * t.rotation;
    return result;
}

Transform3D scaleInWorldAxes(const Transform3D& t, const Eigen::Vector3f& factors)
{
    Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
    // The factors stand left of the rotation, so they act along world axes. Unequal factors on a
    // tilted object produce a shear, which the split then drops.
    m.block<3, 3>(0, 0) = factors.asDiagonal() * t.rotation * t.scale.asDiagonal();
    m.block<3, 1>(0, 3) = t.translation;
    return Transform3D(m);
}

float screenScale(float fovY, const Eigen::Vector3f& cameraPosition, const Eigen::Vector3f& gizmoPosition)
{
    // At distance 10 with a field of view of 90 degrees this is 10 * 2 * tan(45°) = 20.
    return (cameraPosition - gizmoPosition).norm() * 2.f * std::tan(fovY / 2.f);
}

} // namespace Qvx
