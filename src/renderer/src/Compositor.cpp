/*
 * Derives from an output texture's description the GL state for drawing into it, and converts
 * between logical and device pixels. The constructors take the sRGB and linear flags from the
 * internal format and leave the scissor box empty for the caller to set in device pixels. clear
 * applies its state itself, while applyViewport just edits a state set that the caller has to
 * apply.
 */
#include "renderer/src/Compositor.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglStates.h"

#include <array>
#include <cmath>

namespace Qvx {
namespace K7Renderer {

namespace {

bool isSrgbFormat(GLenum internalFormat)
{
    return (OglUtils::internalFormatInfo(internalFormat).flags & OglUtils::OglFormatInfo::Srgb) != 0;
}

// Rounds halves away from zero: at ratio 1.5, 3 gives 4.5 and so 5, and -3 gives -5.
int32_t scaled(int32_t coordinate, float ratio)
{
    return int32_t(std::lroundf(float(coordinate) * ratio));
}

// Converts corners to GL's x, y, width, height: (10, 20)-(110, 70) becomes 10, 20, 100, 50. The
// box must not be empty, or the extents turn negative or overflow.
std::array<int32_t, 4> rectOf(const Region& box)
{
    return { { box.min().x(), box.min().y(), box.max().x() - box.min().x(), box.max().y() - box.min().y() } };
}

} // namespace

bool isLinearCapable(GLenum internalFormat)
{
    const OglUtils::OglFormatInfo info = OglUtils::internalFormatInfo(internalFormat);
    return info.type == GL_FLOAT || info.type == GL_HALF_FLOAT || (info.flags & OglUtils::OglFormatInfo::Srgb) != 0;
}

FrameDescription::FrameDescription(const OglUtils::OglTextureDesc& desc, const float ratio[2])
    : width(desc.width)
    , height(desc.height)
    , srgbWrite(isSrgbFormat(desc.internalFormat))
    , linearOutput(isLinearCapable(desc.internalFormat))
    , pixelRatioX(ratio[0])
    , pixelRatioY(ratio[1])
    , internalFormat(desc.internalFormat)
{
}

FrameDescription::FrameDescription(const int size[2], GLenum format, const float ratio[2])
    : FrameDescription(OglUtils::OglTextureDesc { uint32_t(size[0]), uint32_t(size[1]), 0, format }, ratio)
{
}

bool FrameDescription::hasScissor() const
{
    // A default-constructed box has min above max and fails here, so a frame whose scissor was not
    // set draws unclipped.
    const bool positive = scissor.min().x() < scissor.max().x() && scissor.min().y() < scissor.max().y();
    // A box over the whole target clips nothing, and the software renderer's scissored paths cost a third more.
    const bool wholeTarget = scissor.min().x() <= 0 && scissor.min().y() <= 0
        && scissor.max().x() >= int32_t(width) && scissor.max().y() >= int32_t(height);
    return positive && !wholeTarget;
}

void FrameDescription::clear(OglUtils::OglContextData& context, const float rgba[4], float depth, GLbitfield mask) const
{
    OglUtils::OglStates states;
    states.viewport = { { 0, 0, int32_t(width), int32_t(height) } };
    // glClear obeys the scissor box but ignores the viewport, so this box alone limits the cleared
    // area.
    if (hasScissor()) {
        states.set(OglUtils::OglStates::ScissorTest, true);
        states.scissor = rectOf(scissor);
    }
    states.set(OglUtils::OglStates::FramebufferSrgb, srgbWrite);
    context.setStates(states);
    context.clear({ { rgba[0], rgba[1], rgba[2], rgba[3] } }, depth, mask);
}

void FrameDescription::applyViewport(const Camera& camera, OglUtils::OglStates& states) const
{
    states.viewport = rectOf(toPixelRect(camera));
    // Without a box to apply, the caller's ScissorTest value stays as it was.
    if (hasScissor()) {
        states.set(OglUtils::OglStates::ScissorTest, true);
        states.scissor = rectOf(scissor);
    }
    states.set(OglUtils::OglStates::FramebufferSrgb, srgbWrite);
}

Region FrameDescription::toPixelRect(const Camera& camera) const
{
    return toPixelBox(camera.viewport);
}

Region FrameDescription::toPixelBox(const Region& box) const
{
    // An empty box stays empty (scaling INT_MAX would overflow).
    if (box.isEmpty())
        return box;
    // Corners are scaled, not sizes, so boxes that touch still touch: at ratio 1.5, 0..3 and 3..5
    // become 0..5 and 5..8.
    return Region(Eigen::Vector2i(scaled(box.min().x(), pixelRatioX), scaled(box.min().y(), pixelRatioY)),
        Eigen::Vector2i(scaled(box.max().x(), pixelRatioX), scaled(box.max().y(), pixelRatioY)));
}

Region FrameDescription::logicalViewport() const
{
    return Region(Eigen::Vector2i(0, 0),
        Eigen::Vector2i(
            int32_t(std::lroundf(float(width) / pixelRatioX)), int32_t(std::lroundf(float(height) / pixelRatioY))));
}

Compositor::~Compositor() = default;

void Compositor::releaseResources(OglUtils::OglContextData&) { }

} // namespace K7Renderer
} // namespace Qvx
