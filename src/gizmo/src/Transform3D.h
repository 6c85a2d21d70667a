#pragma once

// The decomposed transform the 3D gizmos edit and their handles produce, and the small functions the handles,
// the manipulators and the viewport editors share on it. Plain values; any thread.

#include <Eigen/Core>

namespace Qvx {

// Translation, rotation (column i is local axis i in world space) and scale along the local axes.
struct Transform3D
{
    Transform3D() = default;
    // Splits an affine matrix: translation from its last column; the upper-left block polar-split into a proper
    // rotation and a symmetric scaling, whose diagonal is the scale (shear is dropped; a mirror leaves the
    // reflection in a negative scale component).
    explicit Transform3D(const Eigen::Matrix4f& m);

    Eigen::Vector3f translation = Eigen::Vector3f::Zero();
    Eigen::Matrix3f rotation = Eigen::Matrix3f::Identity();
    Eigen::Vector3f scale = Eigen::Vector3f::Ones();
};

// Exact comparison of the fifteen floats: -0 equals 0, a NaN anywhere makes the values unequal.
bool operator==(const Transform3D& a, const Transform3D& b);
bool operator!=(const Transform3D& a, const Transform3D& b);

// T(translation) x R(rotation) x diag(scale).
Eigen::Matrix4f toMatrix(const Transform3D& t);
// t with its rotation turned on the left by `angle` radians about the unit world `axis` (right-handed).
Transform3D rotateAboutAxis(const Transform3D& t, const Eigen::Vector3f& axis, float angle);
// t scaled along the world axes through its origin by `factors`, decomposed again: T x diag(factors) x R x S.
Transform3D scaleInWorldAxes(const Transform3D& t, const Eigen::Vector3f& factors);
// The height of the view frustum at the gizmo's distance: |camera - gizmo| x 2 tan(fovY / 2), fovY in radians.
float screenScale(float fovY, const Eigen::Vector3f& cameraPosition, const Eigen::Vector3f& gizmoPosition);

} // namespace Qvx
