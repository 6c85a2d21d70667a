#include "viewporteditors/src/MirrorInWorldSpace.h"

#include <Eigen/LU>
#include <Eigen/SVD>

namespace Qvx {

Transform3D mirrorInWorldSpace(const Transform3D& transform, const Eigen::Vector3f& factors)
{
    const Eigen::Matrix3d m = (factors.asDiagonal() * transform.rotation * transform.scale.asDiagonal()).cast<double>();
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(m, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d rotation = svd.matrixU() * svd.matrixV().transpose();
    // The symmetric factor: the sizes along the local axes, diagonal for any rotated box.
    Eigen::Matrix3d stretch = svd.matrixV() * svd.singularValues().asDiagonal() * svd.matrixV().transpose();
    if (rotation.determinant() < 0.0) {
        // The local axis that carries the largest singular value takes the reflection; of equal ones (a
        // uniform size, up to float rounding) the first, so the choice does not follow the rounding.
        const Eigen::Vector3d sizes = stretch.diagonal().cwiseAbs();
        const double largest = sizes.maxCoeff();
        Eigen::Index axis = 0;
        while (sizes[axis] < largest * (1.0 - 1e-5))
            ++axis;
        rotation.col(axis) = -rotation.col(axis);
        stretch.row(axis) = -stretch.row(axis);
    }
    Transform3D out;
    out.translation = transform.translation;
    out.rotation = rotation.cast<float>();
    out.scale = stretch.diagonal().cast<float>();
    return out;
}

} // namespace Qvx
