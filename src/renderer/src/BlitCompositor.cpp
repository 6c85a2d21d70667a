/*
 * Copies one image onto another with a single full-screen triangle and converts between linear
 * colour and sRGB when just one side is linear. BlitCompositor::render prepares the framebuffer
 * and states, then compares the two formats. Equal kinds go through drawCopy, which uses the
 * inline stages and the context's program cache. Different kinds use the linear2sRGB program,
 * loaded from the Qt resources on first need. Both paths build their vertices from gl_VertexID and
 * read no vertex buffer.
 */
#include "renderer/src/BlitCompositor.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"
#include "renderer/src/CompositorChain.h"
#include "renderer/src/RenderableEntity.h"
#include "shaders/src/ShaderResources.h"

#include <QString>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initRendererResourcesOnce()
{
    // The argument must match the base name of the .qrc file. The explicit call matters when the
    // resource sits in a static library, where the linker may drop an initialiser that nothing
    // refers to.
    Q_INIT_RESOURCE(renderer);
}

namespace Qvx {
namespace K7Renderer {

namespace {

// The #version directive has to come before the other lines of the shader. Defining QVX_SL_330
// here makes the vertex stage take its in/out branch and not the attribute/varying one.
#define QVX_COMMON_PROLOGUE                                                                                            \
    "#version 330\n"                                                                                                   \
    "#define QVX_SL_330 1\n"                                                                                           \
    "#define QVX_SAMPLER(name) uniform sampler2D name\n"                                                               \
    "vec3 hnormalize(vec4 v) { return v.xyz / v.w; }\n"

// Vertices 0, 1 and 2 get uv (0, 0), (0, 2) and (2, 0), hence positions (-1, -1), (-1, 3) and (3,
// -1). That triangle covers the whole viewport, and the visible part has uv from 0 to 1. It winds
// clockwise, so culling back faces under GL's default front face would remove it.
const char kVertexSource[]
    = QVX_COMMON_PROLOGUE "#ifdef QVX_SL_330\n"
                          "#define QVX_IN(type, name) in type name\n"
                          "#define QVX_OUT(type, name) out type name\n"
                          "#define QVX_SAMPLE(smp, uv) texture(smp, uv)\n"
                          "#else\n"
                          "#define QVX_IN(type, name) attribute type name\n"
                          "#define QVX_OUT(type, name) varying type name\n"
                          "#define QVX_SAMPLE(smp, uv) texture2D(smp, uv)\n"
                          "#endif\n"
                          "QVX_OUT(vec2, vuv0);\n"
                          "void main()\n"
                          "{\n"
                          "    vec2 uv0 = vec2(gl_VertexID == 2 ? 2.0 : 0.0, gl_VertexID == 1 ? 2.0 : 0.0);\n"
                          "    gl_Position = vec4(uv0 * 2.0 - 1.0, 0.0, 1.0);\n"
                          "    vuv0 = uv0;\n"
                          "}\n";

const char kFragmentSource[]
    = QVX_COMMON_PROLOGUE "#define QVX_IN(type, name) in type name\n"
                          "#define QVX_OUT(type, name) out type name\n"
                          "#define QVX_SAMPLE(smp, uv) texture(smp, uv)\n"
                          "#define QVX_SAMPLELOD(smp, uv, level) textureLod(smp, uv, level)\n"
                          "#define QVX_SAMPLEGRAD(smp, uv, dx, dy) textureGrad(smp, uv, dx, dy)\n"
                          "#define QVX_FRAGCOLOR ocolor0\n"
                          "QVX_OUT(vec4, ocolor0);\n"
                          "QVX_IN(vec2, vuv0);\n"
                          "QVX_SAMPLER(usrcsmp);\n"
                          "void main()\n"
                          "{\n"
                          "    QVX_FRAGCOLOR = QVX_SAMPLE(usrcsmp, vuv0);\n"
                          "}\n";

#undef QVX_COMMON_PROLOGUE

// GL's default minifying filter expects mipmaps; linear filtering lets a texture with a single
// level count as complete.
const OglUtils::OglSamplerParam kEncodeSampler[]
    = { { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} }, { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} } };

class BlitCompositor final : public Compositor
{
public:
    bool isEnabled() const override { return true; }
    int inputUsage() const override { return SampledInput; }
    int outputUsage() const override { return Replace; }
    int depthUsage() const override { return NoDepth; }
    GLenum outputFormat(GLenum requested) const override { return requested; }
    GLenum inputFormat(GLenum output) const override { return output; }
    Region damagedRegion(const Region& inputDamage, const Camera&, const FrameDescription&, CompositorContext&) override
    {
        // Source and target match pixel for pixel, so damage passes through unchanged, as does the
        // region asked of the input.
        return inputDamage;
    }
    Region inputRegion(const Region& outputRegion, const Camera&) const override { return outputRegion; }
    void render(const OglTextureRef& input, const Camera& camera, const FrameDescription& frame,
        const OglTextureRef& output, CompositorContext& context) override;
    void destroyResources(OglUtils::OglContextData&) override { }

private:
    const OglUtils::OglProgram* convert_ = nullptr;
};

void BlitCompositor::render(const OglTextureRef& input, const Camera& camera, const FrameDescription& frame,
    const OglTextureRef& output, CompositorContext& context)
{
    OglUtils::OglContextData& gl = *context.glContext();
    const bool outputLinear = isLinearCapable(output.desc.internalFormat);
    const bool inputLinear = isLinearCapable(input.desc.internalFormat);
    // The default texture in the depth slot means the copy runs without a depth attachment.
    gl.framebufferBinder.attachTextures(output, 0, OglUtils::OglTexture {});
    OglUtils::OglStates states;
    gl.framebuffer.setupStates(states);
    frame.applyViewport(camera, states);
    // Applied before the paths split, because drawCopy expects the viewport and states to be in
    // place already.
    gl.setStates(states);
    // Two linear or two non-linear formats need no conversion, so the values are copied as
    // sampled.
    if (outputLinear == inputLinear) {
        drawCopy(gl, input.id, nullptr, nullptr);
        return;
    }
    // Kept for later frames once loaded. After a failure it stays null, so this frame's target
    // gets no copy and the next render tries again.
    if (!convert_) {
        initRendererResources();
        convert_ = loadRenderableProgram(QStringLiteral("linear2sRGB"), gl);
        if (!convert_)
            return; // the loader logged why
    }
    OglUtils::OglProgram::Binder binder(*convert_);
    // The formats differ at this point, so one flag is enough: a linear output means the source
    // must be decoded (1), otherwise the linear source is encoded (0).
    OglUtils::setInt(binder.uniform("decode_srgb"), outputLinear ? 1 : 0);
    {
        // The block ends the texture binding before the binder gives up the program.
        OglUtils::OglProgram::TextureBinding texture(
            binder, "tex_src", 0, input.id, std::begin(kEncodeSampler), std::end(kEncodeSampler));
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
}

} // namespace

void initRendererResources()
{
    initShaderResources();
    initRendererResourcesOnce();
}

std::unique_ptr<Compositor> createBlitCompositor()
{
    return std::make_unique<BlitCompositor>();
}

// The strings are literals with static lifetime; callers must not free them.
const char* formatName(GLenum format)
{
    switch (format) {
    case GL_RGBA8:
        return "GL_RGBA8";
    case GL_RGBA16F:
        return "GL_RGBA16F";
    case GL_SRGB8_ALPHA8:
        return "GL_SRGB8_ALPHA8";
    default:
        return "GL_UNKNOWN_FORMAT";
    }
}

const char* copyVertexSource()
{
    return kVertexSource;
}

const char* copyFragmentSource()
{
    return kFragmentSource;
}

const OglUtils::OglProgram* copyProgram(OglUtils::OglContextData& context)
{
    // Built on the first call and shared by all contexts, while the linked program comes from the
    // cache of the context passed in.
    static const OglUtils::OglShaderSource vertex(kVertexSource);
    static const OglUtils::OglShaderSource fragment(kFragmentSource);
    return context.programCache.program(vertex, fragment);
}

void drawCopy(OglUtils::OglContextData& context, GLuint source, const OglUtils::OglSamplerParam* params,
    const OglUtils::OglSamplerParam* paramsEnd)
{
    const OglUtils::OglProgram* program = copyProgram(context);
    // A program that failed to link draws nothing and leaves the target as it was.
    if (!program->isLinked())
        return;
    OglUtils::OglProgram::Binder binder(*program);
    // Declared after the binder, so it is destroyed first and the texture is released while the
    // program is still bound.
    OglUtils::OglProgram::TextureBinding texture(binder, "usrcsmp", 0, source, params, paramsEnd);
    // No attributes are read, but a core profile still needs a vertex array object bound for the
    // draw.
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

} // namespace K7Renderer
} // namespace Qvx
