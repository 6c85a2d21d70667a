#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglTexture.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Qvx::OglUtils {

// A framebuffer object that remembers what is attached, so a pass re-attaching the same layout issues few
// calls and can derive its viewport and sRGB switch from the target. Does not own the attached textures.
// Attachment calls work on GL_FRAMEBUFFER and need this framebuffer bound there. Every change of the
// attachments reads the completeness back: passes check isComplete() before they draw, because an
// incomplete target (a format that cannot be rendered to, sizes that do not fit) would draw nothing or garbage.
class OglFramebuffer
{
public:
    static constexpr uint32_t kMaxColorAttachments = 4;

    struct Attachment
    {
        OglTexture texture;
        int32_t level = 0;
    };

    class Binder;

    OglFramebuffer();
    ~OglFramebuffer();
    OglFramebuffer(const OglFramebuffer&) = delete;
    OglFramebuffer& operator=(const OglFramebuffer&) = delete;

    // Indices at or above kMaxColorAttachments are refused (nothing is sent) and return false.
    bool attachColor(uint32_t index, const OglTexture& texture, int32_t level);
    void detachColorsFrom(uint32_t start);
    void truncateColors(uint32_t start) { detachColorsFrom(start); }
    void attachDepth(const OglTexture& texture, int32_t level);
    void detachDepth();

    // Size of colour attachment 0 at its level, or the default size without colour attachments.
    std::pair<int32_t, int32_t> size() const;
    // Viewport (0, 0, size); with colour attachments, the sRGB switch from attachment 0's format.
    void setupStates(OglStates& states) const;

    // glCheckFramebufferStatus after the last change made here; attachments made behind this object's back
    // are seen only at its next change.
    GLenum status() const { return status_; }
    bool isComplete() const { return status_ == GL_FRAMEBUFFER_COMPLETE; }

    GLuint id() const { return id_; }
    uint32_t colorCount() const { return colorCount_; }
    const Attachment& colorAttachment(uint32_t index) const { return colorAttachments_[index]; }
    const Attachment& depthAttachment() const { return depthAttachment_; }

private:
    friend class Binder;
    // The attachment calls without the completeness read, for changes made in several steps.
    void sendColor(uint32_t index, const OglTexture& texture, int32_t level);
    void sendDetachColorsFrom(uint32_t start);
    bool sendDepth(const OglTexture& texture, int32_t level);
    bool sendDetachDepth();
    void readStatus();

    GLuint id_ = 0;
    // A new framebuffer has no attachment.
    GLenum status_ = GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT;
    std::array<Attachment, kMaxColorAttachments> colorAttachments_ {};
    uint32_t colorCount_ = 0;
    Attachment depthAttachment_ {};
    int32_t defaultWidth_ = 0;
    int32_t defaultHeight_ = 0;
};

// Binds a framebuffer to GL_FRAMEBUFFER for its lifetime; release() leaves it bound.
class OglFramebuffer::Binder
{
public:
    explicit Binder(OglFramebuffer& framebuffer);
    ~Binder();
    Binder(const Binder&) = delete;
    Binder& operator=(const Binder&) = delete;

    // Colour at index 0 (always sent), the others detached, then the depth texture (name 0 detaches).
    void attachTextures(const OglTexture& color, int32_t level, const OglTexture& depth);
    // The range at indices 0.. (at most four are used), leftovers detached, then the depth texture.
    void attachTextures(const OglTexture* colorsBegin, const OglTexture* colorsEnd, const OglTexture& depth);
    // Rendering without attachments: everything detached, the default size set when both are positive.
    void setDefaultSize(int32_t width, int32_t height);
    void setNoAttachmentSize(int32_t width, int32_t height) { setDefaultSize(width, height); }

    GLenum target() const { return target_; }
    OglFramebuffer& framebuffer() const { return *framebuffer_; }
    void release() { target_ = GLenum(-1); }

private:
    GLenum target_;
    OglFramebuffer* framebuffer_;
};

} // namespace Qvx::OglUtils
