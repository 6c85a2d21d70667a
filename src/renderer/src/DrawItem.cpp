#include "renderer/src/DrawItem.h"

#include <utility>

namespace Qvx {
namespace K7Renderer {

DrawItem::DrawItem(DrawItem&& other) noexcept
{
    *this = std::move(other);
}

// Written out so that the source is left without its functions whatever the library's moved-from state is.
DrawItem& DrawItem::operator=(DrawItem&& other) noexcept
{
    if (this == &other)
        return *this;
    geometry = other.geometry;
    primitive = other.primitive;
    useCount = other.useCount;
    count = other.count;
    bounds = other.bounds;
    program = other.program;
    setUniforms = std::exchange(other.setUniforms, UniformSetter());
    refreshMask = other.refreshMask;
    uniformKey = other.uniformKey;
    gatherFlag = other.gatherFlag;
    setStates = std::exchange(other.setStates, StateSetter());
    return *this;
}

} // namespace K7Renderer
} // namespace Qvx
