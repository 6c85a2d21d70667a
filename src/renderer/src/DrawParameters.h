#pragma once

#include "renderer/src/RendererCamera.h"

#include <Eigen/Core>
#include <cstdint>

namespace Qvx {
namespace K7Renderer {

struct FrameDescription;

// What a pass hands a renderable per entity (a render request): the camera record (matrices, viewport, the
// camera's mask bits as visibilityMask: bit 8 set in a 2D viewer's passes), the pass's frame and the entity's
// world matrix (from its Transform, or its 2D world matrix seen in 4×4).
struct DrawParameters
{
    Camera camera;
    // Null outside a pass (a renderable asked directly).
    const FrameDescription* frame = nullptr;
    Eigen::Matrix4f transform = Eigen::Matrix4f::Identity();

    // The camera's mask bits.
    uint32_t cameraMaskBits() const { return uint32_t(camera.visibilityMask); }

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

using RenderRequest = DrawParameters;

} // namespace K7Renderer
} // namespace Qvx
