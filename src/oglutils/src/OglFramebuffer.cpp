/*
 * Changes the attachments of a GL framebuffer object and mirrors each change in members, so that
 * size, viewport and sRGB switch come from memory instead of GL queries. The send functions pair a
 * GL call with its bookkeeping. The public attach and detach calls follow them with a status read,
 * while the Binder strings several together and reads once at the end. They all act on whatever is
 * bound to GL_FRAMEBUFFER, so this object has to be bound first.
 */
#include "oglutils/src/OglFramebuffer.h"

#include <algorithm>

namespace Qvx::OglUtils {

OglFramebuffer::OglFramebuffer()
{
    glGenFramebuffers(1, &id_);
}

OglFramebuffer::~OglFramebuffer()
{
    if (id_ != 0)
        glDeleteFramebuffers(1, &id_);
}

bool OglFramebuffer::attachColor(uint32_t index, const OglTexture& texture, int32_t level)
{
    if (index >= kMaxColorAttachments)
        return false;
    sendColor(index, texture, level);
    readStatus();
    return true;
}

void OglFramebuffer::detachColorsFrom(uint32_t start)
{
    sendDetachColorsFrom(start);
    readStatus();
}

void OglFramebuffer::attachDepth(const OglTexture& texture, int32_t level)
{
    // The status is read only when something was sent; detaching an already empty depth slot costs
    // no GL call.
    if (sendDepth(texture, level))
        readStatus();
}

void OglFramebuffer::detachDepth()
{
    if (sendDetachDepth())
        readStatus();
}

// Leaves colorCount_ as it is; the Binder's attachTextures set it once the leftovers are detached.
void OglFramebuffer::sendColor(uint32_t index, const OglTexture& texture, int32_t level)
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D, texture.id, level);
    colorAttachments_[index] = Attachment { texture, level };
}

void OglFramebuffer::sendDetachColorsFrom(uint32_t start)
{
    // With three colours and start 1, indices 1 and 2 are detached and the count drops to 1. The
    // minimum keeps a start beyond the count from raising it.
    for (uint32_t index = start; index < colorCount_; ++index) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D, 0, 0);
        colorAttachments_[index] = Attachment {};
    }
    colorCount_ = std::min(colorCount_, start);
}

bool OglFramebuffer::sendDepth(const OglTexture& texture, int32_t level)
{
    // Names only: a pass without depth after one with depth detaches once, later ones send nothing.
    if (texture.id == 0 && depthAttachment_.texture.id == 0)
        return false;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture.id, level);
    depthAttachment_ = Attachment { texture, level };
    return true;
}

bool OglFramebuffer::sendDetachDepth()
{
    if (depthAttachment_.texture.id == 0)
        return false;
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    depthAttachment_ = Attachment {};
    return true;
}

void OglFramebuffer::readStatus()
{
    status_ = glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

std::pair<int32_t, int32_t> OglFramebuffer::size() const
{
    if (colorCount_ == 0)
        return { defaultWidth_, defaultHeight_ };
    const Attachment& a = colorAttachments_[0];
    const auto side = [&](uint32_t full) {
        // Mip sizes halve per level and stop at 1: 1024 x 4 at level 3 gives 128 x 1. Shifting 32
        // bits by 32 or more is undefined, so such levels, like negative ones, yield 0 and end as
        // 1.
        const uint32_t shifted = a.level >= 0 && a.level < 32 ? full >> a.level : 0;
        return std::max<int32_t>(1, int32_t(shifted));
    };
    return { side(a.texture.desc.width), side(a.texture.desc.height) };
}

void OglFramebuffer::setupStates(OglStates& states) const
{
    const auto s = size();
    states.viewport = { { 0, 0, s.first, s.second } };
    // Without colours the switch keeps whatever value the caller had in states.
    if (colorCount_ != 0)
        states.set(OglStates::FramebufferSrgb, colorAttachments_[0].texture.desc.internalFormat == GL_SRGB8_ALPHA8);
}

OglFramebuffer::Binder::Binder(OglFramebuffer& framebuffer)
    : target_(GL_FRAMEBUFFER)
    , framebuffer_(&framebuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
}

OglFramebuffer::Binder::~Binder()
{
    // Binds 0 rather than the previously bound framebuffer, so an outer target has to be bound
    // again.
    if (target_ != GLenum(-1))
        glBindFramebuffer(target_, 0);
}

void OglFramebuffer::Binder::attachTextures(const OglTexture& color, int32_t level, const OglTexture& depth)
{
    framebuffer_->sendColor(0, color, level);
    framebuffer_->sendDetachColorsFrom(1);
    // Set only now, because the detach loop above needs the old count to find the leftovers.
    framebuffer_->colorCount_ = 1;
    framebuffer_->sendDepth(depth, 0);
    framebuffer_->readStatus();
}

void OglFramebuffer::Binder::attachTextures(
    const OglTexture* colorsBegin, const OglTexture* colorsEnd, const OglTexture& depth)
{
    // An empty range gives 0, which detaches every counted colour.
    const uint32_t count = uint32_t(std::min<ptrdiff_t>(colorsEnd - colorsBegin, kMaxColorAttachments));
    for (uint32_t i = 0; i < count; ++i)
        framebuffer_->sendColor(i, colorsBegin[i], 0);
    framebuffer_->sendDetachColorsFrom(count);
    framebuffer_->colorCount_ = count;
    framebuffer_->sendDepth(depth, 0);
    framebuffer_->readStatus();
}

void OglFramebuffer::Binder::setDefaultSize(int32_t width, int32_t height)
{
    // Dropping the colours first brings the count to 0, which makes size() report the default
    // size.
    framebuffer_->sendDetachColorsFrom(0);
    framebuffer_->sendDetachDepth();
    framebuffer_->defaultWidth_ = width;
    framebuffer_->defaultHeight_ = height;
    if (width > 0 && height > 0) {
        glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_DEFAULT_WIDTH, width);
        glFramebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_DEFAULT_HEIGHT, height);
    }
    framebuffer_->readStatus();
}

} // namespace Qvx::OglUtils
