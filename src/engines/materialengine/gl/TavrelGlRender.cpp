// The OpenGL engine's node renderer: each node image is drawn by a GLSL 4.50 program on the caller's current
// context, either into a float target that is read back (the rest of the engine, cache and encoding, is then
// the CPU engine's own) or straight into a texture of the output's format that the caller takes over.
#include "engines/materialengine/src/GlslGraph.h"
#include "engines/materialengine/src/MaterialGraph.h"

#include <GL/glew.h>
// After GLEW: the current-context query.
#include <GL/glx.h>
#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace TavrelEngine {

namespace {

GLuint compile(GLenum kind, const std::string& source)
{
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Programs by fragment source, per context; a context's programs go with the context.
GLuint programFor(const GlslProgram& source)
{
    static std::mutex lock;
    static std::map<std::pair<void*, std::string>, GLuint> programs;
    void* context = reinterpret_cast<void*>(glXGetCurrentContext());
    std::lock_guard<std::mutex> guard(lock);
    const auto key = std::make_pair(context, source.fragment);
    const auto found = programs.find(key);
    if (found != programs.end() && glIsProgram(found->second))
        return found->second;
    const GLuint vertex = compile(GL_VERTEX_SHADER, source.vertex);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, source.fragment);
    GLuint program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (program)
        programs[key] = program;
    return program;
}

bool glReady()
{
    if (!glXGetCurrentContext())
        return false;
    if (!glCreateProgram) {
        glewExperimental = GL_FALSE;
        glewInit();
    }
    return glCreateProgram != nullptr;
}

// The GL storage of an engine pixel format, as the host's surfaces hold it: luminance as red, RGB with an
// opaque alpha, BGRA as RGBA (a texture has no byte order). Zero for a code the engine does not write.
struct GlFormat
{
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool opaque = false;
};

GlFormat glFormatOf(std::int32_t engineFormat)
{
    const auto code = std::uint32_t(engineFormat);
    if (engineFormat < 0 || (code & ~std::uint32_t(12 | 16 | 64)) != 0)
        return {};
    const std::uint32_t layout = code & 12u;
    const bool wide = (code & 16u) != 0, floating = (code & 64u) != 0, grey = layout == 12;
    GlFormat f;
    f.opaque = layout == 8;
    f.format = grey ? GL_RED : (layout == 8 ? GL_RGB : (layout == 4 ? GL_BGRA : GL_RGBA));
    if (floating && wide) {
        f.internalFormat = grey ? GL_R16F : GL_RGBA16F;
        f.type = GL_HALF_FLOAT;
    } else if (floating) {
        f.internalFormat = grey ? GL_R32F : GL_RGBA32F;
        f.type = GL_FLOAT;
    } else if (wide) {
        f.internalFormat = grey ? GL_R16 : GL_RGBA16;
        f.type = GL_UNSIGNED_SHORT;
    } else {
        f.internalFormat = grey ? GL_R8 : GL_RGBA8;
        f.type = GL_UNSIGNED_BYTE;
    }
    return f;
}

// A texture of one level, sampled linearly and clamped, as the host's surfaces expect.
GLuint newTexture(GLenum internalFormat, std::uint32_t width, std::uint32_t height)
{
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, internalFormat, GLsizei(width), GLsizei(height));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return texture;
}

// Draws the node into level 0 of `target` (width x height); with `readBack`, reads the target back as RGBA
// floats. An opaque target gets alpha 1. The caller's bindings are given back.
bool drawNode(const Graph& graph, int node, std::uint32_t width, std::uint32_t height, const RenderValues& values,
    GLuint target, bool opaque, Rgba* readBack)
{
    const GlslProgram source = glslProgram(graph, node);
    const GLuint program = programFor(source);
    if (!program)
        return false;

    GLint previousFramebuffer = 0, previousProgram = 0, previousArray = 0, previousActive = 0;
    GLint previousViewport[4] = {};
    GLfloat previousClear[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousActive);
    glGetIntegerv(GL_VIEWPORT, previousViewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previousClear);

    GLuint framebuffer = 0, array = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    // Images given as pixels are uploaded for the draw; textures of the caller are sampled as they are, a
    // one-component one swizzled to grey for the draw.
    std::vector<GLuint> uploaded;
    std::vector<std::pair<GLuint, std::array<GLint, 4>>> swizzled;
    std::vector<float> parameters(std::max<std::size_t>(2, 2 * graph.nodes.size()), 0.f);
    for (std::size_t k = 0; k < graph.nodes.size(); ++k) {
        parameters[2 * k] = values.parameter(graph.nodes[k].parameters[0]);
        parameters[2 * k + 1] = values.parameter(graph.nodes[k].parameters[1]);
    }
    glUseProgram(program);
    for (std::size_t i = 0; i < source.imageUids.size(); ++i) {
        const auto found = values.images.find(source.imageUids[i]);
        const bool sized = found != values.images.end() && found->second.width && found->second.height;
        const bool texture = sized && found->second.glTexture != 0 && glIsTexture(found->second.glTexture);
        const bool present = sized && (texture || found->second.pixels);
        for (std::size_t k = 0; k < graph.nodes.size(); ++k) {
            if (graph.nodes[k].kind == Node::ImageInput && graph.nodes[k].imageInputUid == source.imageUids[i])
                parameters[2 * k + 1] = present ? 0.f : -1.f;
        }
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        if (texture) {
            glBindTexture(GL_TEXTURE_2D, found->second.glTexture);
            if (found->second.grey) {
                std::array<GLint, 4> kept {};
                glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, kept.data());
                const GLint grey[4] = { GL_RED, GL_RED, GL_RED, GL_ONE };
                glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, grey);
                swizzled.emplace_back(found->second.glTexture, kept);
            }
        } else {
            uploaded.push_back(0);
            glGenTextures(1, &uploaded.back());
            glBindTexture(GL_TEXTURE_2D, uploaded.back());
            const GLsizei w = present ? GLsizei(found->second.width) : 1;
            const GLsizei h = present ? GLsizei(found->second.height) : 1;
            const std::uint8_t none[4] = { 0, 0, 0, 0 };
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                present ? static_cast<const void*>(found->second.pixels) : none);
        }
        glUniform1i(glGetUniformLocation(program, ("u_image" + std::to_string(i)).c_str()), GLint(i));
    }
    glUniform2i(glGetUniformLocation(program, "u_size"), GLint(width), GLint(height));
    glUniform1fv(glGetUniformLocation(program, "u_params"), GLsizei(parameters.size()), parameters.data());

    if (complete) {
        glGenVertexArrays(1, &array);
        glBindVertexArray(array);
        glViewport(0, 0, GLsizei(width), GLsizei(height));
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        if (opaque) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0.f, 0.f, 0.f, 1.f);
            glClear(GL_COLOR_BUFFER_BIT);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        }
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (readBack) {
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadBuffer(GL_COLOR_ATTACHMENT0);
            glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_FLOAT, readBack);
        }
    }

    for (const auto& [texture, kept] : swizzled) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, kept.data());
    }
    for (std::size_t i = 0; i < source.imageUids.size(); ++i) {
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glBindVertexArray(GLuint(previousArray));
    glDeleteVertexArrays(1, &array);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    if (!uploaded.empty())
        glDeleteTextures(GLsizei(uploaded.size()), uploaded.data());
    glActiveTexture(GLenum(previousActive));
    glUseProgram(GLuint(previousProgram));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    glClearColor(previousClear[0], previousClear[1], previousClear[2], previousClear[3]);
    return complete;
}

} // namespace

// False, with nothing written, without a current context or when the program does not build.
bool renderNodeGl(
    const Graph& graph, int node, std::uint32_t width, std::uint32_t height, const RenderValues& values, Rgba* out)
{
    if (!glReady() || width == 0 || height == 0)
        return false;
    const GLuint target = newTexture(GL_RGBA32F, width, height);
    const bool drawn = drawNode(graph, node, width, height, values, target, false, out);
    glDeleteTextures(1, &target);
    return drawn;
}

// A new texture holding the node's image in the engine pixel format; 0 without a current context, for a
// format the engine does not write, or when the program does not build.
std::uint32_t renderNodeGlTexture(const Graph& graph, int node, std::uint32_t width, std::uint32_t height,
    const RenderValues& values, std::int32_t engineFormat)
{
    const GlFormat f = glFormatOf(engineFormat);
    if (!glReady() || width == 0 || height == 0 || f.internalFormat == 0)
        return 0;
    GLuint target = newTexture(f.internalFormat, width, height);
    if (!drawNode(graph, node, width, height, values, target, f.opaque, nullptr)) {
        glDeleteTextures(1, &target);
        target = 0;
    }
    return target;
}

// A new texture holding encoded pixels of the engine pixel format (rows top first, unpadded); 0 as above.
std::uint32_t uploadTextureGl(const void* pixels, std::uint32_t width, std::uint32_t height, std::int32_t engineFormat)
{
    const GlFormat f = glFormatOf(engineFormat);
    if (!glReady() || width == 0 || height == 0 || f.internalFormat == 0)
        return 0;
    const GLuint texture = newTexture(f.internalFormat, width, height);
    GLint previous = 0, alignment = 4, unpackBuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), f.format, f.type, pixels);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpackBuffer));
    return texture;
}

// Deletes a texture the engine made, when a context is current.
void deleteTextureGl(std::uint32_t texture)
{
    if (texture && glReady())
        glDeleteTextures(1, &texture);
}

} // namespace TavrelEngine
