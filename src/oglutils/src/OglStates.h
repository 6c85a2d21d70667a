#pragma once

#include "oglutils/src/OglInclude.h"

#include <array>
#include <cstdint>

namespace Qvx::OglUtils {

// The fixed-function state a pass wants. Passes fill one, let the target framebuffer set the viewport, and
// apply it through OglContextData::setStates, which sends only what differs from the context's cache.
struct OglStates
{
    // Capability bits, in the order their glEnable/glDisable calls are issued.
    enum Flag : uint32_t
    {
        ScissorTest = 1u << 0,
        Blend = 1u << 1,
        ProgramPointSize = 1u << 2,
        DepthTest = 1u << 3,
        CullFace = 1u << 4,
        FramebufferSrgb = 1u << 5,
        PolygonOffsetFill = 1u << 6,
        LineSmooth = 1u << 7,
        TextureCubeMapSeamless = 1u << 8,
    };
    static constexpr int kFlagCount = 9;
    static GLenum capability(int bit);

    uint32_t flags = 0;
    uint32_t colorMask = 15; // bit 0 red, 1 green, 2 blue, 3 alpha
    std::array<int32_t, 4> viewport { { -1, -1, -1, -1 } };
    std::array<int32_t, 4> scissor { { -1, -1, -1, -1 } }; // used only with ScissorTest
    GLenum blendEquationRgb = GL_FUNC_ADD;
    GLenum blendEquationAlpha = GL_FUNC_ADD;
    GLenum blendSrcRgb = GL_ONE;
    GLenum blendSrcAlpha = GL_ONE;
    GLenum blendDstRgb = GL_ZERO;
    GLenum blendDstAlpha = GL_ZERO;
    GLenum cullFace = GL_BACK;
    bool depthMask = true;
    GLenum depthFunc = GL_LESS;

    void set(Flag flag, bool on) { flags = on ? (flags | flag) : (flags & ~uint32_t(flag)); }
    bool has(Flag flag) const { return (flags & flag) != 0; }
    void setBlend(GLenum src, GLenum dst)
    {
        blendSrcRgb = blendSrcAlpha = src;
        blendDstRgb = blendDstAlpha = dst;
    }
};

} // namespace Qvx::OglUtils
