/*
 * Composes the 3x3 matrix of a placement about the square's middle, splits such a matrix back into
 * its fields, and supplies the small angle and vector functions. A flip shows how they combine:
 * the camera gives the screen's angle, matrix() places the record, a mirror is multiplied on from
 * the left, and setFromMatrix() reads the product back into a record. Points are column vectors,
 * so the rightmost factor acts first.
 */
#include "gizmo/src/Transform2DParameters.h"

#include "renderer/src/CameraMath.h"

#include <cmath>
#include <cstdint>

namespace Qvx {

namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
const Eigen::Vector2f kMiddle(0.5f, 0.5f);
} // namespace

namespace Transform2DMatrices {

Eigen::Matrix3f translation(const Eigen::Vector2f& v)
{
    Eigen::Matrix3f m = Eigen::Matrix3f::Identity();
    m.block<2, 1>(0, 2) = v;
    return m;
}

Eigen::Matrix3f rotation(float angle)
{
    Eigen::Matrix3f m = Eigen::Matrix3f::Identity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m(0, 0) = c;
    m(0, 1) = -s;
    m(1, 0) = s;
    m(1, 1) = c;
    return m;
}

Eigen::Matrix3f scaling(const Eigen::Vector2f& v)
{
    Eigen::Matrix3f m = Eigen::Matrix3f::Identity();
    m(0, 0) = v.x();
    m(1, 1) = v.y();
    return m;
}

Eigen::Vector2f map(const Eigen::Matrix3f& m, const Eigen::Vector2f& p)
{
    return (m * Eigen::Vector3f(p.x(), p.y(), 1.f)).head<2>();
}

} // namespace Transform2DMatrices

using namespace Transform2DMatrices;

Eigen::Matrix3f Transform2DParameters::matrix() const
{
    // Read from the right: the middle goes to the origin, the square is scaled and turned there,
    // then put back and moved. With scale 2 alone, (1, 0.5) becomes (0.5, 0), (1, 0) and finally
    // (1.5, 0.5). The qualified names are needed because the members translation and rotation hide
    // the functions.
    return Transform2DMatrices::translation(translation + kMiddle) * Transform2DMatrices::rotation(rotation)
        * scaling(scale) * Transform2DMatrices::translation(-kMiddle);
}

void Transform2DParameters::setFromMatrix(const Eigen::Matrix3f& m)
{
    // Rotation columns have length 1, so each column's length is the size of that scale. A turn of
    // 120 degrees at scale (1, 1) has -0.5 on the diagonal and reads back as scale (-1, -1) with
    // 300 degrees, which is the same matrix.
    scale.x() = std::copysign(m.col(0).norm(), m(0, 0));
    scale.y() = std::copysign(m.col(1).norm(), m(1, 1));
    // A zero first column has no direction: the rotation stays, so no NaN reaches the document.
    if (scale.x() != 0.f && std::isfinite(scale.x()))
        rotation = wrapAngle(std::atan2(m(1, 0) / scale.x(), m(0, 0) / scale.x()));
    // Takes out the shift that scaling and turning about the middle put into the last column. A
    // pure scale of 2 has -0.5 there, and (1 - 2) * 0.5 is -0.5 too, so the translation is 0.
    translation.x() = m(0, 2) - ((1.f - m(0, 0)) * 0.5f + (0.f - m(0, 1)) * 0.5f);
    translation.y() = m(1, 2) - ((0.f - m(1, 0)) * 0.5f + (1.f - m(1, 1)) * 0.5f);
}

bool operator==(const Transform2DParameters& a, const Transform2DParameters& b)
{
    return a.translation.x() == b.translation.x() && a.translation.y() == b.translation.y() && a.rotation == b.rotation
        && a.scale.x() == b.scale.x() && a.scale.y() == b.scale.y() && a.center.x() == b.center.x()
        && a.center.y() == b.center.y();
}

bool operator!=(const Transform2DParameters& a, const Transform2DParameters& b)
{
    return !(a == b);
}

float wrapAngle(float angle)
{
    // fmod keeps the sign of its input, so a negative remainder gets one turn added: -π/2 becomes
    // 3π/2.
    const float r = std::fmod(angle, kTwoPi);
    return r < 0.f ? r + kTwoPi : r;
}

float snapAngle45(float angle)
{
    // Adds half a step and lets the cast cut the fraction: 50 degrees gives 1.61 steps, so 1,
    // which is 45 degrees. The cast cuts towards zero, which rounds down only while the sum is not
    // negative.
    return float(std::int32_t((angle + 0.3926991f) / 0.7853982f)) * 0.7853982f;
}

float snapAngle90(float angle)
{
    return float(std::int32_t((angle + 0.7853982f) / 1.5707964f)) * 1.5707964f;
}

float angleBetween(const Eigen::Vector2f& a, const Eigen::Vector2f& b)
{
    const float cross = a.x() * b.y() - b.x() * a.y();
    const float dot = a.x() * b.x() + a.y() * b.y();
    // Negating both arguments turns the result by half a turn, and adding π turns it back, which
    // moves the range from [-π, π] to [0, 2π]. From (1, 0) to (0, 1) it is -π/2 + π = π/2.
    return std::atan2(-cross, -dot) + kPi;
}

Eigen::Vector2f rotateVector(float angle, const Eigen::Vector2f& v)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Eigen::Vector2f(c * v.x() - s * v.y(), s * v.x() + c * v.y());
}

Eigen::Vector2f nearestAxis(const Eigen::Vector2f& d)
{
    // For d = (-1, -3) the angle is about 252 degrees, snapped to 270, which gives -y. The
    // component meant to be 0 can keep a tiny rounding error.
    return rotateVector(snapAngle90(angleBetween(Eigen::Vector2f(1.f, 0.f), d)), Eigen::Vector2f(1.f, 0.f));
}

float screenAxisAngle(const ecs::EntityRef& camera)
{
    const ecs::ProjectedPoint o = ecs::project(Eigen::Vector4f(0.f, 0.f, 0.f, 1.f), camera);
    const ecs::ProjectedPoint x = ecs::project(Eigen::Vector4f(1.f, 0.f, 0.f, 1.f), camera);
    const Eigen::Vector2f e(float(x.x - o.x), float(x.y - o.y));
    return angleBetween(e, Eigen::Vector2f(1.f, 0.f));
}

Transform2DParameters flipInScreenSpace(
    const Transform2DParameters& parameters, const Eigen::Vector2f& factors, const ecs::EntityRef& camera)
{
    const float g = screenAxisAngle(camera);
    const Eigen::Matrix3f m = parameters.matrix();
    const Eigen::Vector2f pivot = map(m, parameters.center);
    // Turning to the screen's axes, flipping and turning back is R(-g) F R(g), which equals R(-2g)
    // F when exactly one factor is -1. The pivot was mapped through m first because the mirror
    // acts after m.
    const Eigen::Matrix3f mirror = Transform2DMatrices::translation(pivot) * Transform2DMatrices::rotation(-2.f * g)
        * scaling(factors) * Transform2DMatrices::translation(-pivot);
    Transform2DParameters result = parameters;
    result.setFromMatrix(mirror * m);
    return result;
}

} // namespace Qvx
