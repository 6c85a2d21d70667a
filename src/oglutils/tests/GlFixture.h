#pragma once

// Shared by the GL tests of this module: a real context with the GL layer started, a KHR_debug callback
// that fails the test on any error message the driver reports, and small drawing helpers.
#include "log/src/Logger.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgramCache.h"
#include "testsupport/src/GlTestContext.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Qvx::OglTest {

// Collects the driver's error messages while installed.
class GlDebugErrors
{
public:
    GlDebugErrors();
    ~GlDebugErrors();
    const std::vector<std::string>& messages() const { return messages_; }
    void clear() { messages_.clear(); }

private:
    static void GLAPIENTRY onMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
        const GLchar* message, const void* self);
    std::vector<std::string> messages_;
};

// Collects what the GL library writes to its own logger.
class GlLogCapture
{
public:
    GlLogCapture();
    ~GlLogCapture();
    std::vector<std::pair<int, std::string>> lines;
};

class GlTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<Qvx::GlTestContext> context_;
    std::unique_ptr<GlDebugErrors> debug_;
};

// An RGBA8 colour target of w x h with a framebuffer bound for drawing; read back as bytes, row 0 first.
class ColorTarget
{
public:
    ColorTarget(int width, int height);
    ~ColorTarget();
    void bind();
    std::array<int, 4> pixel(int x, int y);
    GLuint texture() const { return texture_; }

private:
    int width_, height_;
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
    GLuint vertexArray_ = 0;
};

bool near(const std::array<int, 4>& a, const std::array<int, 4>& b, int tolerance = 2);
std::string str(const std::array<int, 4>& p);

// A texture of w x h RGBA8 texels from bytes, row 0 first, without filtering parameters of its own.
GLuint makeTexture(int width, int height, const std::vector<uint8_t>& rgba);

// Vertex stage drawing a full-screen triangle strip of 4 vertices, passing uv scaled by `uvScale` and
// offset by `uvOffset` (both uniforms of that name; defaults 1 and 0).
extern const char* kQuadVertex;

} // namespace Qvx::OglTest
