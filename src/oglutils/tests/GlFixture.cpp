/*
 * Gives GL tests a live context, turns driver error messages into test failures, and draws into
 * small targets that are read back as bytes. GlTest::SetUp creates the context, starts the GL
 * layer and then installs GlDebugErrors. Its callback stores messages during the test, and
 * TearDown reports them as failures before the callback and the context go. The drawing helpers
 * work on the current context, so they must be built and destroyed between those two steps.
 */
#include "GlFixture.h"

#include <cstdlib>
#include <sstream>

namespace Qvx::OglTest {

GlDebugErrors::GlDebugErrors()
{
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output runs onMessage on the calling thread, inside the GL call at fault, so
    // messages_ needs no lock.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    // GL keeps the raw pointer, so this object must stay at its address until the destructor
    // clears the callback.
    glDebugMessageCallback(&GlDebugErrors::onMessage, this);
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
}

GlDebugErrors::~GlDebugErrors()
{
    glDebugMessageCallback(nullptr, nullptr);
    glDisable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
}

void GLAPIENTRY GlDebugErrors::onMessage(
    GLenum, GLenum type, GLuint, GLenum, GLsizei length, const GLchar* message, const void* self)
{
    if (type != GL_DEBUG_TYPE_ERROR)
        return;
    auto* errors = const_cast<GlDebugErrors*>(static_cast<const GlDebugErrors*>(self));
    errors->messages_.emplace_back(message, size_t(length));
}

GlLogCapture::GlLogCapture()
{
    // The lambda captures this, which is why the destructor replaces it with an empty callback.
    OglUtils::glLogger().setCallback([this](Logger::LogSeverity severity, std::string, std::string message) {
        lines.emplace_back(int(severity), std::move(message));
    });
}

GlLogCapture::~GlLogCapture()
{
    OglUtils::glLogger().setCallback({});
}

void GlTest::SetUp()
{
    context_ = std::make_unique<Qvx::GlTestContext>();
    ASSERT_TRUE(context_->isValid()) << context_->error().toStdString();
    ASSERT_TRUE(OglUtils::initializeGl());
    ASSERT_TRUE(OglUtils::glCapabilities().khrDebug);
    debug_ = std::make_unique<GlDebugErrors>();
}

void GlTest::TearDown()
{
    // debug_ stays null when an assertion in SetUp stopped it early.
    if (debug_) {
        // A test that provokes GL errors on purpose has to call clear() before it ends, or it
        // fails here.
        for (const std::string& m : debug_->messages())
            ADD_FAILURE() << "GL error reported: " << m;
        debug_.reset();
    }
    context_.reset();
}

ColorTarget::ColorTarget(int width, int height)
    : width_(width)
    , height_(height)
{
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glGenVertexArrays(1, &vertexArray_);
    // The attachment, the status check and the clear below act on the bound framebuffer, so it is
    // bound first.
    bind();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

ColorTarget::~ColorTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteTextures(1, &texture_);
}

void ColorTarget::bind()
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glBindVertexArray(vertexArray_);
    glViewport(0, 0, width_, height_);
}

std::array<int, 4> ColorTarget::pixel(int x, int y)
{
    // Only the read binding moves; the framebuffer bound for drawing stays.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    uint8_t p[4] = { 0, 0, 0, 0 };
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return { p[0], p[1], p[2], p[3] };
}

bool near(const std::array<int, 4>& a, const std::array<int, 4>& b, int tolerance)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[size_t(i)] - b[size_t(i)]) > tolerance)
            return false;
    return true;
}

std::string str(const std::array<int, 4>& p)
{
    std::ostringstream s;
    s << "(" << p[0] << ", " << p[1] << ", " << p[2] << ", " << p[3] << ")";
    return s.str();
}

GLuint makeTexture(int width, int height, const std::vector<uint8_t>& rgba)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The corners come from gl_VertexID, so no vertex buffer is needed: ids 0 to 3 give (0,0), (1,0),
// (0,1), (1,1), and id 2 lands at (-1, 1) in clip space.
const char* kQuadVertex = R"(#version 330 core
uniform vec2 uvScale = vec2(1.0);
uniform vec2 uvOffset = vec2(0.0);
out vec2 uv;
void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = corner * uvScale + uvOffset;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

} // namespace Qvx::OglTest
