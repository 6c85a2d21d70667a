/*
 * Keeps a copy of the GL state of one context and sends only what differs from it. The copy is
 * right only while changes go through this object; after other code has touched GL state,
 * resetStates marks the copy unknown and sends the states again. Clear values and point size are
 * cached the same way, beside the main state record. The object also owns a vertex array, which
 * resetStates binds. The context must be current from construction to destruction.
 */
#include "oglutils/src/OglContextData.h"

#include <limits>

namespace Qvx::OglUtils {

// The position in the table is the flag's bit number, so the order must match the flags in
// OglStates. A bit out of range gives 0.
GLenum OglStates::capability(int bit)
{
    static constexpr GLenum kCapabilities[kFlagCount] = {
        GL_SCISSOR_TEST,
        GL_BLEND,
        GL_PROGRAM_POINT_SIZE,
        GL_DEPTH_TEST,
        GL_CULL_FACE,
        GL_FRAMEBUFFER_SRGB,
        GL_POLYGON_OFFSET_FILL,
        GL_LINE_SMOOTH,
        GL_TEXTURE_CUBE_MAP_SEAMLESS,
    };
    return bit >= 0 && bit < kFlagCount ? kCapabilities[bit] : 0;
}

namespace {

// The cache's "must be re-sent" value for every field: one that no real state has.
OglStates unknownStates(const OglStates& saved)
{
    OglStates s;
    // Inverting makes every flag differ from the saved ones. With 9 flags the mask is 0x1FF: saved
    // 0x003 becomes 0x1FC, and setStates then sees a difference of 0x1FF and sends all of them.
    s.flags = ~saved.flags & ((1u << OglStates::kFlagCount) - 1);
    s.colorMask = ~0u;
    // GL accepts no negative width or height, so no valid rectangle equals this one.
    s.viewport = { { -1, -1, -1, -1 } };
    s.scissor = { { -1, -1, -1, -1 } };
    s.blendEquationRgb = s.blendEquationAlpha = GLenum(-1);
    s.blendSrcRgb = s.blendSrcAlpha = s.blendDstRgb = s.blendDstAlpha = GLenum(-1);
    s.cullFace = GLenum(-1);
    // A bool has no spare value for "unknown", so the opposite of the saved one forces the call.
    s.depthMask = !saved.depthMask;
    s.depthFunc = GLenum(-1);
    return s;
}

} // namespace

GLuint OglContextData::createVertexArray()
{
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return name;
}

OglContextData::OglContextData()
    : vertexArray_(createVertexArray())
    , framebufferBinder(framebuffer)
{
    // A new context starts from states sent explicitly, not from what the driver happens to hold.
    resetStates();
}

OglContextData::~OglContextData()
{
    // The record may end before its context (tests, a thread handing its context back): do not leak it.
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray_);
}

void OglContextData::setStates(const OglStates& wanted)
{
    // Set bits mark flags to switch: cached 011 and wanted 110 give 101, so bit 0 is disabled, bit
    // 2 enabled and bit 1 left alone.
    const uint32_t diff = wanted.flags ^ states_.flags;
    if (diff != 0) {
        for (int bit = 0; bit < OglStates::kFlagCount; ++bit) {
            if (!(diff & (1u << bit)))
                continue;
            if (wanted.flags & (1u << bit))
                glEnable(OglStates::capability(bit));
            else
                glDisable(OglStates::capability(bit));
        }
    }
    states_.flags = wanted.flags;

    if (wanted.viewport != states_.viewport) {
        glViewport(wanted.viewport[0], wanted.viewport[1], wanted.viewport[2], wanted.viewport[3]);
        states_.viewport = wanted.viewport;
    }
    if (wanted.colorMask != states_.colorMask) {
        // Bits 0 to 3 are red, green, blue and alpha; 7 writes colour but keeps alpha.
        const uint32_t m = wanted.colorMask;
        glColorMask(GLboolean(m & 1), GLboolean((m >> 1) & 1), GLboolean((m >> 2) & 1), GLboolean((m >> 3) & 1));
        states_.colorMask = m;
    }
    // While the test is off the rectangle is neither sent nor cached, so a changed one still
    // counts as different once the test is enabled.
    if (wanted.has(OglStates::ScissorTest) && wanted.scissor != states_.scissor) {
        glScissor(wanted.scissor[0], wanted.scissor[1], wanted.scissor[2], wanted.scissor[3]);
        states_.scissor = wanted.scissor;
    }
    // Blend settings wait in the same way until blending is on. Equations and factors are compared
    // as two groups, each sent whole when one of its members differs.
    if (wanted.has(OglStates::Blend)) {
        if (wanted.blendEquationRgb != states_.blendEquationRgb
            || wanted.blendEquationAlpha != states_.blendEquationAlpha) {
            if (wanted.blendEquationRgb == wanted.blendEquationAlpha)
                glBlendEquation(wanted.blendEquationRgb);
            else
                glBlendEquationSeparate(wanted.blendEquationRgb, wanted.blendEquationAlpha);
            states_.blendEquationRgb = wanted.blendEquationRgb;
            states_.blendEquationAlpha = wanted.blendEquationAlpha;
        }
        if (wanted.blendSrcRgb != states_.blendSrcRgb || wanted.blendDstRgb != states_.blendDstRgb
            || wanted.blendSrcAlpha != states_.blendSrcAlpha || wanted.blendDstAlpha != states_.blendDstAlpha) {
            if (wanted.blendSrcRgb == wanted.blendSrcAlpha && wanted.blendDstRgb == wanted.blendDstAlpha)
                glBlendFunc(wanted.blendSrcRgb, wanted.blendDstRgb);
            else
                glBlendFuncSeparate(wanted.blendSrcRgb, wanted.blendDstRgb, wanted.blendSrcAlpha, wanted.blendDstAlpha);
            states_.blendSrcRgb = wanted.blendSrcRgb;
            states_.blendDstRgb = wanted.blendDstRgb;
            states_.blendSrcAlpha = wanted.blendSrcAlpha;
            states_.blendDstAlpha = wanted.blendDstAlpha;
        }
    }
    if (wanted.depthMask != states_.depthMask) {
        glDepthMask(wanted.depthMask ? GL_TRUE : GL_FALSE);
        states_.depthMask = wanted.depthMask;
    }
    if (wanted.cullFace != states_.cullFace) {
        glCullFace(wanted.cullFace);
        states_.cullFace = wanted.cullFace;
    }
    if (wanted.depthFunc != states_.depthFunc) {
        glDepthFunc(wanted.depthFunc);
        states_.depthFunc = wanted.depthFunc;
    }
}

// glClear obeys the scissor test and the colour and depth write masks, so set the states the clear
// needs beforehand. Clear values are sent only for the buffers named in the mask.
void OglContextData::clear(const std::array<float, 4>& color, float depth, GLbitfield mask)
{
    if (mask & GL_COLOR_BUFFER_BIT) {
        // One differing channel is enough to send the whole colour, after which the loop ends.
        for (size_t i = 0; i < 4; ++i) {
            // A NaN never equals the cache, so it always reaches GL.
            if (!(color[i] == clearColor_[i])) {
                glClearColor(color[0], color[1], color[2], color[3]);
                clearColor_ = color;
                break;
            }
        }
    }
    if ((mask & GL_DEPTH_BUFFER_BIT) && !(depth == clearDepth_)) {
        glClearDepth(depth);
        clearDepth_ = depth;
    }
    glClear(mask);
}

void OglContextData::resetStates()
{
    const OglStates saved = states_;
    // Field by field rather than a byte fill: a bool filled with 0xFF is not a valid bool.
    states_ = unknownStates(saved);
    // Also brings the copy back to the saved values. With scissoring or blending off, those fields
    // keep their unknown markers and are sent when next enabled.
    setStates(saved);
    glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
    glClearDepth(clearDepth_);
    // Point size is not sent here; infinity makes the next setPointSize with a finite size reach
    // GL.
    pointSize_ = std::numeric_limits<float>::infinity();
    glBindVertexArray(vertexArray_);
}

void OglContextData::setPointSize(float size)
{
    if (size == pointSize_)
        return;
    pointSize_ = size;
    glPointSize(size);
}

} // namespace Qvx::OglUtils
