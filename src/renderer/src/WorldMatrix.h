#pragma once

#include "renderer/src/EntityRef.h"

#include <Eigen/Core>

namespace Qvx {
namespace ecs {

// The matrix that places an entity: its Transform's world matrix, else its Transform2D seen in 4x4. The
// entity must have one of the two.
Eigen::Matrix4f worldMatrix(const EntityRef& entity);
// The inverse of worldMatrix (no singularity test): a camera entity's view matrix.
Eigen::Matrix4f viewMatrix(const EntityRef& entity);

} // namespace ecs
} // namespace Qvx
