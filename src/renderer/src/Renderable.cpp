/*
 * Supplies what a renderable inherits unless it overrides it: no bounding box.
 */
#include "renderer/src/Renderable.h"

namespace Qvx {
namespace K7Renderer {

Renderable::~Renderable() = default;

std::optional<Eigen::AlignedBox3f> Renderable::boundingBox() const
{
    return std::nullopt;
}

} // namespace K7Renderer
} // namespace Qvx
