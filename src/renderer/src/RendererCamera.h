#pragma once

#include "renderer/src/Camera.h"

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <cstdint>

namespace Qvx {
namespace K7Renderer {

// The projection block at the head of both camera records.
using Projection = ecs::CameraProjection;

// The camera a pass draws for, filled from a camera entity for each run (cameraFromEntity). The projection
// block comes first, as in ecs::Camera.
struct Camera : Projection
{
    using Viewport = Eigen::AlignedBox<std::int32_t, 2>;

    // World to camera: the inverse of the camera entity's world matrix.
    Eigen::Matrix4f view = Eigen::Matrix4f::Identity();
    // The part of the target the camera draws to, in logical pixels (max exclusive as a size). Empty by default.
    Viewport viewport;
    // Copied from the camera component; the renderer core does not read it.
    std::int32_t order = 0;
    // Matched against the mask bits of the entities when render lists are gathered.
    std::int32_t visibilityMask = -1;
    // 1: gathered from entities placed by a Transform, 0: by a Transform2D.
    std::int32_t is3d = 1;

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

} // namespace K7Renderer
} // namespace Qvx
