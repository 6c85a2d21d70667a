#pragma once

#include "oglutils/src/OglFramebuffer.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglStates.h"

#include <array>

namespace Qvx::OglUtils {

// Per-context record handed to every GL task: the state last sent to GL (so state sets are applied by
// difference), the clear values and point size, the context's default vertex array, its program cache and
// its own framebuffer, bound for the record's whole life. Build and destroy it with its context current.
class OglContextData
{
public:
    OglContextData();
    ~OglContextData();
    OglContextData(const OglContextData&) = delete;
    OglContextData& operator=(const OglContextData&) = delete;

    // Sends what differs from the cache, in a fixed order: capabilities, viewport, colour mask, scissor box
    // (only with the scissor test on), blending (only with blending on), depth mask, cull face, depth function.
    void setStates(const OglStates& wanted);
    // Clears the bound framebuffer; the clear colour and depth are sent only when they changed.
    void clear(const std::array<float, 4>& color, float depth, GLbitfield mask);
    // Re-sends every known state after foreign GL code ran. Framebuffer, program, buffer and texture
    // bindings are not restored.
    void resetStates();
    void setPointSize(float size);

    const OglStates& cachedStates() const { return states_; }
    GLuint vertexArray() const { return vertexArray_; }

private:
    static GLuint createVertexArray();

    OglStates states_;
    std::array<float, 4> clearColor_ { { 0.f, 0.f, 0.f, 0.f } };
    float clearDepth_ = 1.0f;
    float pointSize_ = 0.0f;
    GLuint vertexArray_ = 0;

public:
    OglProgramCache programCache;
    OglFramebuffer framebuffer;
    OglFramebuffer::Binder framebufferBinder;
};

} // namespace Qvx::OglUtils
