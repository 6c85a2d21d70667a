#pragma once

// The orientation of a fill's 3D projection is stored as three angles: the rotation R_X(a) R_Y(b) R_Z(c) for
// column vectors. Reading a rotation back always gives the canonical triple, a in [0, pi] and b, c in
// [-pi, pi], whatever triple produced it. Plain values; any thread.

#include <Eigen/Core>

namespace Qvx {

Eigen::Matrix3f rotationFromEulerAnglesXYZ(const Eigen::Vector3f& angles);
Eigen::Vector3f eulerAnglesXYZ(const Eigen::Matrix3f& rotation);

} // namespace Qvx
