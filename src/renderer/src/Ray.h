#pragma once

#include <Eigen/Core>

namespace Qvx {

// A ray: origin and direction. Directions need not be unit: distances along a ray are in units of its length.
struct Ray
{
    Eigen::Vector3f origin = Eigen::Vector3f::Zero();
    Eigen::Vector3f direction = Eigen::Vector3f::Zero();
};

} // namespace Qvx
