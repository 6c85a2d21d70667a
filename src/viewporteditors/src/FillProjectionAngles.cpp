/*
 * Converts between three angles and the rotation they make, the product of turns about X, Y and Z
 * in that order.
 */
#include "viewporteditors/src/FillProjectionAngles.h"

#include <Eigen/Geometry>
#include <cmath>

namespace Qvx {

Eigen::Matrix3f rotationFromEulerAnglesXYZ(const Eigen::Vector3f& angles)
{
    using Eigen::AngleAxisf;
    using Eigen::Vector3f;
    return (AngleAxisf(angles.x(), Vector3f::UnitX()) * AngleAxisf(angles.y(), Vector3f::UnitY())
        * AngleAxisf(angles.z(), Vector3f::UnitZ()))
        .toRotationMatrix();
}

Eigen::Vector3f eulerAnglesXYZ(const Eigen::Matrix3f& m)
{
    // Solved for the first angle in [-pi, 0] and negated at the end, which puts it in [0, pi].
    const float pi = static_cast<float>(M_PI);
    float a = std::atan2(m(1, 2), m(2, 2));
    const float s = std::sqrt(m(0, 0) * m(0, 0) + m(0, 1) * m(0, 1));
    float b;
    // Shifting a by pi is made up for by a negative cosine of b, so the rotation stays the same:
    // an X turn of -0.5 reads back as about 2.64, with b and c at pi in size.
    if (a > 0.0f) {
        a -= pi;
        b = std::atan2(-m(0, 2), -s);
    } else {
        b = std::atan2(-m(0, 2), s);
    }
    const float sa = std::sin(a);
    const float ca = std::cos(a);
    // Uses the a already chosen, so c takes up the rest of the turn even where a and c share an
    // axis.
    const float c = std::atan2(sa * m(2, 0) - ca * m(1, 0), ca * m(1, 1) - sa * m(2, 1));
    return Eigen::Vector3f(-a, -b, -c);
}

} // namespace Qvx
