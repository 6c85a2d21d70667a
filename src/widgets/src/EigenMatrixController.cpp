/*
 * Applies transform, projection and view operations to a matrix owned elsewhere. The translate,
 * rotate and scale slots only build a homogeneous matrix and leave the multiplication and the
 * signal to compose; the other slots write the matrix themselves. In both cases actionApplied
 * comes after the last element is written, so a receiver can read the finished matrix.
 */
#include "widgets/src/EigenMatrixController.h"

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <cmath>

namespace Qvx {

namespace {

// Pi / 180: an angle of 180 becomes about 3.14159.
constexpr float kDegreesToRadians = 0.017453292f;

} // namespace

EigenMatrixController::EigenMatrixController(Eigen::MatrixXf* matrix, QObject* parent)
    : QObject(parent)
    , matrix_(matrix)
{
}

EigenMatrixController::~EigenMatrixController() = default;

// The product needs as many columns in the matrix as the transform has rows: a 3 x 4 matrix takes
// a 4 x 4 transform and stays 3 x 4, while a 3 x 3 one is left unchanged. The signal goes out
// either way. Eigen evaluates a product into a temporary before assigning, so the matrix may stand
// on both sides.
void EigenMatrixController::compose(const Eigen::MatrixXf& transform)
{
    // Shapes the dialog never offers an operation for are left as they are.
    if (matrix_->cols() == transform.rows())
        *matrix_ = *matrix_ * transform;
    emit actionApplied();
}

void EigenMatrixController::reset()
{
    matrix_->setIdentity();
    emit actionApplied();
}

void EigenMatrixController::inverse()
{
    // The inverse is evaluated into a matrix of its own first, so no element is overwritten while
    // it is still being read. A matrix that is not square keeps its contents.
    if (matrix_->rows() == matrix_->cols())
        *matrix_ = Eigen::MatrixXf(matrix_->inverse());
    emit actionApplied();
}

void EigenMatrixController::transpose()
{
    // Assigning transpose() back to the same matrix would read elements already overwritten; the
    // in-place form avoids that and also resizes.
    matrix_->transposeInPlace();
    emit actionApplied();
}

void EigenMatrixController::translate2D(const PaintData::Float2& value)
{
    Eigen::MatrixXf t = Eigen::MatrixXf::Identity(3, 3);
    // The offset sits in the last column, which the homogeneous 1 of a point picks up: an offset
    // of (5, 7) takes (1, 1, 1) to (6, 8, 1).
    t(0, 2) = value.x();
    t(1, 2) = value.y();
    compose(t);
}

void EigenMatrixController::translate(const PaintData::Float3& value)
{
    Eigen::MatrixXf t = Eigen::MatrixXf::Identity(4, 4);
    t.block<3, 1>(0, 3) = value;
    compose(t);
}

void EigenMatrixController::rotate2D(float angleInDegrees)
{
    const float theta = angleInDegrees * kDegreesToRadians;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    Eigen::MatrixXf r = Eigen::MatrixXf::Identity(3, 3);
    // A positive angle turns x towards y: 90 degrees takes (1, 0) to (0, 1).
    r(0, 0) = c;
    r(0, 1) = -s;
    r(1, 0) = s;
    r(1, 1) = c;
    compose(r);
}

void EigenMatrixController::rotate(float angleInDegrees, const PaintData::Float3& axis)
{
    const float theta = angleInDegrees * kDegreesToRadians;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const float e = 1.0f - c;
    const float x = axis.x();
    const float y = axis.y();
    const float z = axis.z();
    Eigen::MatrixXf r = Eigen::MatrixXf::Identity(4, 4);
    // Rodrigues' formula, a pure rotation only for an axis of length 1. At 90 degrees, c = 0 and s
    // = e = 1: the axis (0, 0, 1) gives 1 in r(2, 2), but (0, 0, 2) gives 4 and so scales as well.
    r(0, 0) = x * x * e + c;
    r(0, 1) = x * y * e - z * s;
    r(0, 2) = x * z * e + y * s;
    r(1, 0) = x * y * e + z * s;
    r(1, 1) = y * y * e + c;
    r(1, 2) = y * z * e - x * s;
    r(2, 0) = x * z * e - y * s;
    r(2, 1) = y * z * e + x * s;
    r(2, 2) = z * z * e + c;
    compose(r);
}

void EigenMatrixController::scale2D(const PaintData::Float2& value)
{
    Eigen::MatrixXf t = Eigen::MatrixXf::Identity(3, 3);
    t(0, 0) = value.x();
    t(1, 1) = value.y();
    compose(t);
}

void EigenMatrixController::scale(const PaintData::Float3& value)
{
    Eigen::MatrixXf t = Eigen::MatrixXf::Identity(4, 4);
    t(0, 0) = value.x();
    t(1, 1) = value.y();
    t(2, 2) = value.z();
    compose(t);
}

void EigenMatrixController::perspective(float fovY, float aspectRatio, float nearPlane, float farPlane)
{
    const float half = fovY * 0.5f;
    // The cotangent of half the field of view; an angle of pi / 2 gives 1.
    const float g = float(1.0 / std::tan(double(half)));
    const float n = nearPlane;
    const float f = farPlane;
    // Resizes too, so the former shape does not matter. The elements set below map the near plane
    // to depth -1 and the far plane to 1: with n = 1 and f = 3, z = -1 gives -1 / 1 and z = -3
    // gives 3 / 3.
    matrix_->setZero(4, 4);
    (*matrix_)(0, 0) = g / aspectRatio;
    (*matrix_)(1, 1) = g;
    (*matrix_)(2, 2) = -(n + f) / (f - n);
    (*matrix_)(2, 3) = -2.0f * n * f / (f - n);
    (*matrix_)(3, 2) = -1.0f;
    emit actionApplied();
}

void EigenMatrixController::ortho(
    float leftPlane, float topPlane, float rightPlane, float bottomPlane, float nearPlane, float farPlane)
{
    const float l = leftPlane;
    const float t = topPlane;
    const float r = rightPlane;
    const float b = bottomPlane;
    const float n = nearPlane;
    const float f = farPlane;
    matrix_->setIdentity(4, 4);
    // The general branch scales and then shifts: l = 0 and r = 4 give a scale of 0.5 and an offset
    // of -1, so x = 0 lands on -1 and x = 4 on 1.
    if (r == -l && t == -b) {
        // A symmetric volume: exact zeros in the offsets.
        (*matrix_)(0, 0) = 1.0f / r;
        (*matrix_)(1, 1) = 1.0f / t;
    } else {
        (*matrix_)(0, 0) = 2.0f / (r - l);
        (*matrix_)(0, 3) = -(r + l) / (r - l);
        (*matrix_)(1, 1) = 2.0f / (t - b);
        (*matrix_)(1, 3) = -(t + b) / (t - b);
    }
    (*matrix_)(2, 2) = -2.0f / (f - n);
    (*matrix_)(2, 3) = -(n + f) / (f - n);
    emit actionApplied();
}

void EigenMatrixController::lookAt(
    const PaintData::Float3& eye, const PaintData::Float3& target, const PaintData::Float3& up)
{
    // Plain divisions: a zero length gives non-finite elements, as the other degenerate inputs do.
    const Eigen::Vector3f towards = target - eye;
    const Eigen::Vector3f forward = towards / towards.norm();
    const Eigen::Vector3f upward = up / up.norm();
    // An up vector parallel to the viewing direction makes this product zero, and the next
    // division non-finite.
    const Eigen::Vector3f across = forward.cross(upward);
    const Eigen::Vector3f side = across / across.norm();
    // Derived anew from two perpendicular unit vectors, so the caller's up need not be
    // perpendicular to the viewing direction.
    const Eigen::Vector3f viewUp = side.cross(forward);
    matrix_->setIdentity(4, 4);
    matrix_->block<1, 3>(0, 0) = side.transpose();
    matrix_->block<1, 3>(1, 0) = viewUp.transpose();
    // The view looks along negative z, hence the sign. With the eye at (0, 0, 5), the target at
    // the origin and y up, the origin ends at z = -5, in front of the viewer.
    matrix_->block<1, 3>(2, 0) = -forward.transpose();
    (*matrix_)(0, 3) = -side.dot(eye);
    (*matrix_)(1, 3) = -viewUp.dot(eye);
    (*matrix_)(2, 3) = forward.dot(eye);
    emit actionApplied();
}

} // namespace Qvx
