#pragma once

// A fill's projection volume reflected about the world planes through its centre, written back as a
// position, a proper rotation and signed sizes. Plain values; any thread.

#include "gizmo/src/Transform3D.h"

namespace Qvx {

// The matrix T(translation) diag(factors) R S split again by its polar decomposition (Jacobi SVD): the
// translation stays, the orthogonal factor becomes the rotation and the symmetric factor's diagonal the
// scale. When the orthogonal factor is a reflection, the sign goes onto the local axis of the largest
// singular value, so the rotation stays proper and the box it spans is the reflected one. `factors` are
// 1 or -1 per world axis.
Transform3D mirrorInWorldSpace(const Transform3D& transform, const Eigen::Vector3f& factors);

} // namespace Qvx
