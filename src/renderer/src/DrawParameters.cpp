/*
 * Scales the viewport's two corners, not its origin and size, so viewports that share an edge
 * still share it after rounding. Halves round away from zero: edge 101 at factor 1.5 is 151.5 and
 * becomes 152.
 */
#include "renderer/src/DrawParameters.h"

#include <cmath>

namespace Qvx {
namespace K7Renderer {

ecs::Camera::Viewport toPixelRect(const ecs::Camera::Viewport& viewport, const RenderTargetDescription& target)
{
    auto scaled = [](int32_t edge, float factor) { return int32_t(std::lround(float(edge) * factor)); };
    return ecs::Camera::Viewport(
        Eigen::Vector2i(scaled(viewport.min().x(), target.scaleX), scaled(viewport.min().y(), target.scaleY)),
        Eigen::Vector2i(scaled(viewport.max().x(), target.scaleX), scaled(viewport.max().y(), target.scaleY)));
}

} // namespace K7Renderer
} // namespace Qvx
