#pragma once

// The placement of a square in the 2D (UV) view that the 2D transform gizmo edits: translation, rotation and
// scale of the unit square about its middle (0.5, 0.5), and the gizmo's pivot in the square's own
// coordinates (0 to 1 across it; it does not enter the matrix). Angles are radians, counter-clockwise in the
// 2D world (y up). With the angle and vector helpers the gizmo and its handles use. Main thread only.

#include "renderer/src/EntityRef.h"

#include <Eigen/Core>

namespace Qvx {

struct Transform2DParameters
{
    Eigen::Vector2f translation { 0.f, 0.f };
    float rotation = 0.f;
    Eigen::Vector2f scale { 1.f, 1.f };
    Eigen::Vector2f center { 0.5f, 0.5f };

    // T(translation) T(c0) R(rotation) S(scale) T(-c0), c0 = (0.5, 0.5); column vectors.
    Eigen::Matrix3f matrix() const;
    // Translation, rotation and scale from a matrix made of them (a shear is not detected); the signs of the
    // scale follow the diagonal, so a half turn comes back as rotation 0 with scale (-1, -1). `center` stays.
    // A zero first column keeps the previous rotation instead of making it NaN.
    void setFromMatrix(const Eigen::Matrix3f& m);

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// All seven floats compare with ==: 0 equals -0, and a record holding a NaN equals nothing, itself included.
bool operator==(const Transform2DParameters& a, const Transform2DParameters& b);
bool operator!=(const Transform2DParameters& a, const Transform2DParameters& b);

// Into [0, 2π).
float wrapAngle(float angle);
// To the nearest multiple of π/4 (of π/2), halves rounding up, for angles from -π/8 (-π/4) on.
float snapAngle45(float angle);
float snapAngle90(float angle);
// The counter-clockwise angle from a to b, in [0, 2π].
float angleBetween(const Eigen::Vector2f& a, const Eigen::Vector2f& b);
Eigen::Vector2f rotateVector(float angle, const Eigen::Vector2f& v);
// The unit vector of the coordinate axis (+x, +y, -x or -y) nearest in angle to d.
Eigen::Vector2f nearestAxis(const Eigen::Vector2f& d);
// The angle from the world x axis as the camera draws it to the window's x axis (window terms, y down): 0 for
// an unrotated 2D view.
float screenAxisAngle(const ecs::EntityRef& camera);
// The record mirrored about its pivot along the window axes: factors (-1, 1) flip along the screen's x axis,
// (1, -1) along its y axis. `center` stays.
Transform2DParameters flipInScreenSpace(
    const Transform2DParameters& parameters, const Eigen::Vector2f& factors, const ecs::EntityRef& camera);

namespace Transform2DMatrices {
Eigen::Matrix3f translation(const Eigen::Vector2f& v);
Eigen::Matrix3f rotation(float angle);
Eigen::Matrix3f scaling(const Eigen::Vector2f& v);
// The first two entries of m · (p, 1).
Eigen::Vector2f map(const Eigen::Matrix3f& m, const Eigen::Vector2f& p);
} // namespace Transform2DMatrices

} // namespace Qvx
