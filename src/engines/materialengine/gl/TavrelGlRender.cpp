// The OpenGL engine's node renderer: each node image is drawn by a GLSL 4.50 program into a float target on
// the caller's current context and read back, so the rest of the engine (cache, encoding, results) is the
// CPU engine's own.
#include "engines/materialengine/src/GlslGraph.h"
#include "engines/materialengine/src/MaterialGraph.h"

#include <GL/glew.h>
// After GLEW: the current-context query.
#include <GL/glx.h>
#include <algorithm>
#include <map>
#include <mutex>
#include <string>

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

} // namespace

// False, with nothing written, without a current context or when the program does not build.
bool renderNodeGl(
    const Graph& graph, int node, std::uint32_t width, std::uint32_t height, const RenderValues& values, Rgba* out)
{
    if (!glReady() || width == 0 || height == 0)
        return false;
    const GlslProgram source = glslProgram(graph, node);
    const GLuint program = programFor(source);
    if (!program)
        return false;

    // What the caller had bound, given back at the end.
    GLint previousFramebuffer = 0, previousProgram = 0, previousArray = 0, previousActive = 0;
    GLint previousViewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousActive);
    glGetIntegerv(GL_VIEWPORT, previousViewport);

    GLuint target = 0, framebuffer = 0, array = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32F, GLsizei(width), GLsizei(height));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    std::vector<GLuint> images(source.imageUids.size(), 0);
    std::vector<float> parameters(std::max<std::size_t>(2, 2 * graph.nodes.size()), 0.f);
    for (std::size_t k = 0; k < graph.nodes.size(); ++k) {
        parameters[2 * k] = values.parameter(graph.nodes[k].parameters[0]);
        parameters[2 * k + 1] = values.parameter(graph.nodes[k].parameters[1]);
    }
    glUseProgram(program);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto found = values.images.find(source.imageUids[i]);
        const bool present
            = found != values.images.end() && found->second.pixels && found->second.width && found->second.height;
        for (std::size_t k = 0; k < graph.nodes.size(); ++k) {
            if (graph.nodes[k].kind == Node::ImageInput && graph.nodes[k].imageInputUid == source.imageUids[i])
                parameters[2 * k + 1] = present ? 0.f : -1.f;
        }
        glActiveTexture(GLenum(GL_TEXTURE0 + i));
        glGenTextures(1, &images[i]);
        glBindTexture(GL_TEXTURE_2D, images[i]);
        const GLsizei w = present ? GLsizei(found->second.width) : 1, h = present ? GLsizei(found->second.height) : 1;
        const std::uint8_t none[4] = { 0, 0, 0, 0 };
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
            present ? static_cast<const void*>(found->second.pixels) : none);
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
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_FLOAT, out);
    }

    glBindVertexArray(GLuint(previousArray));
    glDeleteVertexArrays(1, &array);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    if (!images.empty())
        glDeleteTextures(GLsizei(images.size()), images.data());
    glActiveTexture(GLenum(previousActive));
    glUseProgram(GLuint(previousProgram));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    return complete;
}

} // namespace TavrelEngine
