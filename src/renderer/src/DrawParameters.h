#pragma once

#include "renderer/src/Camera.h"

#include <Eigen/Core>
#include <cstdint>

namespace Qvx {
namespace K7Renderer {

// What a render target tells renderables: the factors that turn logical widget pixels into its pixels.
struct RenderTargetDescription
{
    float scaleX = 1.f;
    float scaleY = 1.f;
};

// What a pass hands a renderable per entity: its camera (matrices, viewport and mask bits), the render
// target's description and the entity's transform (from its Transform, or its 2D world matrix seen in 4×4).
struct DrawParameters
{
    ecs::Camera camera;
    Eigen::Matrix4f view = Eigen::Matrix4f::Identity();
    // The camera entity's mask bits: bit 8 set in a 2D (texture) viewer's passes.
    uint32_t cameraMaskBits = 0;
    RenderTargetDescription target;
    Eigen::Matrix4f transform = Eigen::Matrix4f::Identity();

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// A viewport rectangle in logical pixels (both edges inside) in the target's pixels: each edge scaled by the
// factor of its axis and rounded to the nearest integer.
ecs::Camera::Viewport toPixelRect(const ecs::Camera::Viewport& viewport, const RenderTargetDescription& target);

} // namespace K7Renderer
} // namespace Qvx
