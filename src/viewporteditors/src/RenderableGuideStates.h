#pragma once

// The item setters the guides' draws share.

#include "renderer/src/DrawItem.h"

#include <Eigen/Core>

namespace Qvx {
namespace detail {

// Uploads "transform" and "color".
K7Renderer::DrawItem::UniformSetter transformAndColor(const Eigen::Matrix4f& transform, const Eigen::Vector4f& color);

// Depth test on, depth writes and face culling off, blending of straight alpha on or off.
K7Renderer::DrawItem::StateSetter overlayStates(bool blend);

} // namespace detail
} // namespace Qvx
