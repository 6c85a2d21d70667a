#pragma once

#include "data/src/DataType.h"
#include "data/src/DataValueMetaTypes.h"

#include <Eigen/Core>
#include <QObject>

namespace Qvx {

// Edits a borrowed float matrix (which must outlive it). Points are column vectors; the composing operations
// multiply on the right (M <- M * T, so T acts first on a point), the 2D ones on 3 x 3 homogeneous matrices, the
// 3D ones on 4 x 4; perspective, ortho and lookAt replace a 4 x 4 matrix. Angles of the rotations are degrees,
// the perspective's field of view radians. Nothing is checked: degenerate input gives non-finite elements.
// Every slot emits actionApplied once. GUI thread only.
class EigenMatrixController : public QObject
{
    Q_OBJECT

public:
    explicit EigenMatrixController(Eigen::MatrixXf* matrix, QObject* parent = nullptr);
    ~EigenMatrixController() override;

public slots:
    // The identity of the matrix's shape (ones where row equals column).
    void reset();
    void inverse();
    // A non-square matrix swaps its shape.
    void transpose();
    void translate2D(const Qvx::PaintData::Float2& value);
    void translate(const Qvx::PaintData::Float3& value);
    void rotate2D(float angleInDegrees);
    // The axis is used as given, not normalised.
    void rotate(float angleInDegrees, const Qvx::PaintData::Float3& axis);
    void scale2D(const Qvx::PaintData::Float2& value);
    void scale(const Qvx::PaintData::Float3& value);
    void perspective(float fovY, float aspectRatio, float nearPlane, float farPlane);
    // Note the order: left, top, right, bottom, near, far.
    void ortho(float leftPlane, float topPlane, float rightPlane, float bottomPlane, float nearPlane, float farPlane);
    void lookAt(
        const Qvx::PaintData::Float3& eye, const Qvx::PaintData::Float3& target, const Qvx::PaintData::Float3& up);

signals:
    void actionApplied();

private:
    void compose(const Eigen::MatrixXf& transform);

    Eigen::MatrixXf* matrix_;
};

} // namespace Qvx
