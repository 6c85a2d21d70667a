/*
 * Renders the derived maps of an export on the GPU: mixed ambient occlusion, the workflow
 * conversions and the normal map. Each generator gives runPass a program name, a target format and
 * a callback that binds textures and sets uniforms; runPass creates the target, loads the program,
 * draws and detaches. Inputs are recognised by their position in the list, so the caller's order
 * matters. A null result means that there was no source to work from or that the program was not
 * usable. A current OpenGL context is required on the calling thread.
 */
#include "export/src/ExportGpuPasses.h"

#include "export/src/ExportShaderInput.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/ScreenQuad.h"
#include "oglutils/src/ShaderProgram.h"
#include "shaders/src/ShaderResources.h"

#include <QUrl>
#include <mutex>
#include <string>

// Q_INIT_RESOURCE declares a function and cannot be used inside a namespace, hence this helper at
// global scope.
static void initExportPassResourcesOnce()
{
    Q_INIT_RESOURCE(exportpasses);
}

namespace Qvx {

namespace {

using OglUtils::OglProgram;

// A list that is too short reads as texture name 0, meaning no texture, so trailing inputs may be
// left out.
GLuint textureOf(const std::vector<ResolvedInput>& inputs, std::size_t i)
{
    return i < inputs.size() ? inputs[i].texture : 0;
}

// Creates the output, draws the program over it with `bind` setting samplers and uniforms, and hands the
// texture over; the texture is deleted if anything throws on the way.
template <typename Bind>
SharedGlTexture runPass(OglUtils::OglContextData& context, const ExportTextureSet& set, const char* program,
    GLenum internalFormat, Bind&& bind)
{
    OglUtils::OglTextureDesc desc;
    desc.width = uint32_t(set.width());
    desc.height = uint32_t(set.height());
    desc.internalFormat = internalFormat;
    auto output = std::make_shared<OglUtils::OglAutoTexture>(OglUtils::OglAutoTexture::create(desc));

    const QString base = QStringLiteral("qt:///%1").arg(QLatin1String(program));
    OglProgram* loaded = OGLHelpers::loadProgram(base + QStringLiteral(".vert.glsl"),
        base + QStringLiteral(".frag.glsl"), context.programCache, nullptr, nullptr);
    // A program that does not build has logged why; its texture would hold nothing meaningful.
    if (!loaded || !loaded->isLinked())
        return nullptr;

    context.framebufferBinder.attachTextures(output->texture(), 0, OglUtils::OglTexture {});
    {
        // The program must be bound before `bind` sets its uniforms. This scope releases the mesh
        // and the program before the framebuffer is detached.
        OglProgram::Binder binder(*loaded);
        OglUtils::OglMesh::Binder quad(*OGLHelpers::screenQuad(), loaded->attributeLocations());
        {
            // The bindings live until the draw is done, and release their units after it.
            auto bindings = bind(binder);
            OglUtils::OglStates states;
            context.framebuffer.setupStates(states);
            context.setStates(states);
            quad.drawElements(GL_TRIANGLES);
        }
    }
    // Detaches the texture before it is handed over, so that the context's framebuffer no longer
    // refers to it when a later pass or the new owner uses it.
    context.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
    return output;
}

// A GLSL compiler may remove a uniform that the shader does not use, so a missing name is skipped
// and not treated as an error.
void setIntIfPresent(const OglProgram::Binder& binder, const char* name, int value)
{
    const OglProgram::Uniform u = binder.uniform(std::string(name));
    if (u.isValid())
        OglUtils::setInt(u, value);
}

void setFloatIfPresent(const OglProgram::Binder& binder, const char* name, float value)
{
    const OglProgram::Uniform u = binder.uniform(std::string(name));
    if (u.isValid())
        OglUtils::setFloat(u, value);
}

using Bindings = std::vector<OglProgram::TextureBinding>;

} // namespace

void initExportPassResources()
{
    static std::once_flag once;
    // Threads that arrive during the first call wait until the resources are registered; if that
    // call throws, the next one tries again.
    std::call_once(once, [] {
        initShaderResources();
        initExportPassResourcesOnce();
    });
}

SharedGlTexture generateMixedAO(
    OglUtils::OglContextData& context, const ExportTextureSet& set, const std::vector<ResolvedInput>& inputs)
{
    const GLuint painted = textureOf(inputs, 0);
    // hasMeshMap may be an empty callable, so it is tested before it is called. Either source is
    // enough; with neither, nothing is rendered.
    if (!(set.hasMeshMap && set.hasMeshMap(MeshMapUsage_AmbientOcclusion)) && painted == 0)
        return nullptr;
    initExportPassResources();
    const OGLHelpers::SharedTexture baseAo
        = meshMapTexture(set, MeshMapUsage_AmbientOcclusion, set.width(), set.height());
    return runPass(context, set, "ao-gen", GL_R8, [&](const OglProgram::Binder& binder) {
        Bindings bindings;
        bindings.emplace_back(binder, "ao_tex.tex", painted, clampLinearBegin(), clampLinearEnd());
        bindings.emplace_back(
            binder, "base_ao_tex.tex", baseAo ? baseAo->id() : 0u, clampLinearBegin(), clampLinearEnd());
        // Tells the shader whether the painted map exists, since its sampler is bound even when
        // the texture name is 0.
        setIntIfPresent(binder, "ao_tex.is_set", painted != 0 ? 1 : 0);
        setIntIfPresent(binder, "ao_blending_mode", set.aoBlending);
        setFloatIfPresent(binder, "ao_intensity", 1.f);
        return bindings;
    });
}

SharedGlTexture generateUberMap(
    OglUtils::OglContextData& context, const ExportTextureSet& set, int mode, const std::vector<ResolvedInput>& inputs)
{
    initExportPassResources();
    return runPass(context, set, "uber-gen", GL_RGBA32F, [&](const OglProgram::Binder& binder) {
        Bindings bindings;
        // Missing inputs are skipped without renumbering the rest: texture names 5, 0 and 7 bind
        // tex0 and tex2, and tex1 stays unbound.
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (inputs[i].texture != 0)
                bindings.emplace_back(binder, ("tex" + std::to_string(i)).c_str(), inputs[i].texture);
        }
        setIntIfPresent(binder, "mode", mode);
        return bindings;
    });
}

SharedGlTexture generateNormalMap(OglUtils::OglContextData& context, const ExportTextureSet& set,
    const std::vector<ResolvedInput>& inputs, bool directX)
{
    const GLuint gradient = textureOf(inputs, 0);
    const GLuint painted = textureOf(inputs, 1);
    // Any one of the three sources is enough: the mesh map, the height gradient or the painted
    // normal.
    if (!(set.hasMeshMap && set.hasMeshMap(MeshMapUsage_Normal)) && gradient == 0 && painted == 0)
        return nullptr;
    initExportPassResources();
    const OGLHelpers::SharedTexture baseNormal = meshMapTexture(set, MeshMapUsage_Normal, set.width(), set.height());
    return runPass(context, set, "normal-gen", GL_RGBA32F, [&](const OglProgram::Binder& binder) {
        Bindings bindings;
        setIntIfPresent(binder, "material_lod_check_needed", 0);
        bindings.emplace_back(binder, "height_grad_texture", gradient, clampLinearBegin(), clampLinearEnd());
        setIntIfPresent(binder, "height_grad_texture_is_set", gradient != 0 ? 1 : 0);
        OglUtils::OglTextureDesc baseDesc;
        // Without a mesh map the default description goes with texture name 0.
        if (baseNormal)
            baseDesc = baseNormal->desc();
        bindings.push_back(
            bindShaderInput(binder, "base_normal_texture", baseNormal ? baseNormal->id() : 0u, baseDesc));
        // The description needs its own bounds check, because textureOf guards only the texture
        // name.
        bindings.push_back(bindShaderInput(
            binder, "normal_texture", painted, inputs.size() > 1 ? inputs[1].desc : OglUtils::OglTextureDesc {}));
        // The project's convention and the output's are passed separately: a DirectX project
        // exporting an OpenGL map sends -1 here and 1 as normal_y_coeff.
        setFloatIfPresent(binder, "base_normal_y_coeff", set.normalMapSyscoord != 0 ? -1.f : 1.f);
        setIntIfPresent(binder, "normal_blending_mode", set.normalBlending);
        setFloatIfPresent(binder, "normal_y_coeff", directX ? -1.f : 1.f);
        return bindings;
    });
}

} // namespace Qvx
