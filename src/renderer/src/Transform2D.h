#pragma once

#include "renderer/src/EntityRef.h"

#include <Eigen/Core>
#include <optional>

namespace Qvx {
namespace ecs {

// Placement of a 2D entity: a homogeneous 2D matrix (translation in the third column) and a depth. The depth
// is the entity's own: children do not inherit it. The parent is resolved at use, as for Transform.
struct Transform2D
{
    std::optional<EntityRef> parent;
    Eigen::Matrix3f local = Eigen::Matrix3f::Identity();
    float z = 0.f;

    Eigen::Matrix3f world() const;
    // The world matrix seen in 4x4: columns (m00, m10, 0, 0), (m01, m11, 0, 0), (0, 0, 1, 0), (m02, m12, z, 1).
    Eigen::Matrix4f world4() const;
};

} // namespace ecs
} // namespace Qvx
