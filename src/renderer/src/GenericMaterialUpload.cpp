// The per-draw upload of the generic material: the automatic values chosen by their table position, the
// channel textures, the user's tweak values, and the material's texture binder. Nothing here looks a uniform up
// by name: the locations come from the technique's records.
#include "renderer/src/AutoUniforms.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/GenericMaterialImpl.h"
#include "renderer/src/MeshMaterialUniforms.h"
#include "renderer/src/SkyBoxData.h"
#include "renderer/src/TexturesBinder.h"
#include "renderer/src/TweakUniforms.h"
#include "resources/src/AbstractResource.h"
#include "shaders/src/TextureCache.h"
#include "svt/src/SVTPool.h"

#include <Eigen/LU>
#include <QCoreApplication>
#include <cmath>

namespace Qvx {

namespace {

using Impl = GenericMaterial::Impl_;
using OglUtils::OglSamplerParam;

const TexturesGroup::Key kOpacityChannel = TexturesGroup::DocumentChannelKey { QString(), 8 };

const OglSamplerParam kShadowMaskSampler[]
    = { { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE, {} }, { GL_TEXTURE_MIN_FILTER, GL_NEAREST, {} } };
const OglSamplerParam kSubsurfaceSampler[]
    = { { GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER, {} }, { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} } };
const OglSamplerParam kNearestRepeatSampler[]
    = { { GL_TEXTURE_WRAP_S, GL_REPEAT, {} }, { GL_TEXTURE_MIN_FILTER, GL_NEAREST, {} } };
// S repeats, so a lookup past the left or right edge wraps round, while T stops at the top and
// bottom. The mipmap filter needs a texture with a complete mip chain.
const OglSamplerParam kEnvironmentSampler[] = { { GL_TEXTURE_WRAP_S, GL_REPEAT, {} },
    { GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE, {} }, { GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR, {} } };

// Taking the table by array reference lets N follow its length, so the end pointer stays right
// when a row is added.
template <size_t N>
void bindEngineTexture(K7Renderer::TexturesBinder& textures, OglUtils::OglProgram::Binder& binder,
    const std::string& name, GLuint texture, const OglSamplerParam (&sampler)[N])
{
    textures.bind(binder, name.c_str(), texture, std::begin(sampler), std::end(sampler));
}

void setMat4(GLint location, const Eigen::Matrix4f& m)
{
    // Eigen stores matrices by column unless told otherwise, which is the order GL expects, hence
    // no transpose.
    glUniformMatrix4fv(location, 1, GL_FALSE, m.data());
}

void setVec3(GLint location, const Eigen::Vector3f& v)
{
    glUniform3fv(location, 1, v.data());
}

// The result points into `environment` and lives no longer than it does. Null passes through, so
// callers test one pointer.
const EnvironmentMap* environmentMapOf(const SkyBoxData* environment)
{
    return environment ? &environment->environment : nullptr;
}

// The first light ray turned about the vertical axis by the environment's rotation; zero without one.
Eigen::Vector4f mainLight(const SkyBoxData* environment)
{
    const EnvironmentMap* map = environmentMapOf(environment);
    if (!map || map->lightRays.empty())
        return Eigen::Vector4f::Zero();
    const LightRay& ray = map->lightRays.front();
    // The rotation is counted in whole turns. At 0.25 the cosine is about 0 and the sine about 1,
    // so a ray along (1, 0, 0) becomes (0, 0, -1); its weight goes into w unchanged.
    const float theta = environment->rotation * 6.2831855f;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    return Eigen::Vector4f(c * ray.x + s * ray.z, ray.y, c * ray.z - s * ray.x, ray.weight);
}

} // namespace

// --- the texture binder

Impl::TextureBinder::TextureBinder(
    Impl_& impl, K7Renderer::TexturesBinder& textures, const MaterialParameters& snapshot)
    : warned_(impl.shaderUpdateWarned)
    , shader_(impl.shader)
    , textures_(textures)
{
    // Only this entry changes later: bindTextureDescription rewrites the filter for each texture,
    // while the other three hold for the binder's whole life.
    samplerParameters_[0] = { GL_TEXTURE_MIN_FILTER, GL_LINEAR, {} };
    samplerParameters_[1] = { GL_TEXTURE_WRAP_S, GL_REPEAT, {} };
    samplerParameters_[2] = { GL_TEXTURE_LOD_BIAS, 0, { { snapshot.lodBias, 0.f, 0.f, 0.f } } };
    // The setting is a power of two: 4 gives 16, and a negative value gives 1. The clamp to 30
    // keeps the shift defined and the result positive in a 32-bit GLint.
    samplerParameters_[3]
        = { GL_TEXTURE_MAX_ANISOTROPY_EXT, GLint(1) << std::clamp(snapshot.anisotropyLog2, 0, 30), {} };
}

Impl::TextureBinder::~TextureBinder()
{
    // Reporting from the destructor covers every way out of the scope. finish clears its list, so
    // an explicit call before this does not report the names twice.
    finish();
}

void Impl::TextureBinder::bindTexture(const TexturesGroup::Texture& texture, OglUtils::OglProgram::Binder& binder,
    const std::string& name, int32_t form, int32_t flag)
{
    const OglUtils::OglTexture resolved = texture.glTexture();
    // Collects names for finish to report; the texture is bound either way. The isSvtTile test
    // must come before std::get, which throws when the variant holds another type.
    if (!warned_ && form != 2 && texture.isSvtTile()) {
        const SVT::SVTPool* pool = std::get<TexturesGroup::SvtTile>(texture.value).pool;
        if (pool && pool->isSparse())
            outdatedNames_.append(QString::fromStdString(name));
    }
    bindTextureDescription(resolved, binder, name.c_str(), flag);
}

void Impl::TextureBinder::bindTextureDescription(
    const OglUtils::OglTexture& texture, OglUtils::OglProgram::Binder& binder, const char* name, int32_t flag)
{
    // A mipmap filter on a texture without mip levels makes it incomplete in GL, and it would not
    // sample properly, so the filter follows the description.
    samplerParameters_[0].value = texture.desc.hasMipmaps() ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    textures_.bind(binder, name, texture, flag, samplerParameters_.data(), samplerParameters_.data() + 4);
}

void Impl::TextureBinder::finish()
{
    if (outdatedNames_.isEmpty())
        return;
    // Set before logging, this stops bindTexture from collecting more names, so one binder makes
    // at most one report.
    warned_ = true;
    logError(kGenericMaterialLog,
        QCoreApplication::translate("GenericMaterial",
            "Shader API has been updated. Textures may briefly flash white in the viewport. Updating the shader via "
            "the shader settings window or resource updater plugin could resolve the issue"));
    // The cast gives null when the shader is gone or is not an AbstractResource; the message then
    // carries an empty address.
    const auto* resource = qobject_cast<const AbstractResource*>(shader_.data());
    const QString url = resource ? resource->resourceUrl().absolute().toString() : QString();
    logDebugWarning(kGenericMaterialLog).noquote()
        << QStringLiteral("Deprecated channels binding syntax on shader %1.").arg(url);
    logDebugWarning(kGenericMaterialLog).noquote()
        << QStringLiteral("Auto stack channel uniforms should now use the SamplerSparse type: %2")
               .replace(QLatin1String("%2"), outdatedNames_.join(QLatin1String(", ")));
    outdatedNames_.clear();
}

// --- the upload

Eigen::Matrix4f Impl::irradianceMatrix(const MaterialParameters& snapshot, int32_t channel)
{
    const EnvironmentMap* map = environmentMapOf(snapshot.environment);
    if (!map)
        return Eigen::Matrix4f::Identity();
    // Channel 0 is red, 1 is green and any other value is blue. QMatrix4x4 keeps its floats by
    // column as Eigen does, so the map needs no transpose, and returning by value copies it out of
    // the environment.
    const QMatrix4x4& m = channel == 0 ? map->irradiance.red
        : channel == 1                 ? map->irradiance.green
                                       : map->irradiance.blue;
    return Eigen::Map<const Eigen::Matrix4f>(m.constData());
}

// Unlike the uploads below, these two uniforms are found by name through the binder and need no
// technique record.
void Impl::setFallbackUniforms(const MaterialParameters& snapshot, OglUtils::OglProgram::Binder& binder)
{
    OglUtils::setInt(binder.uniform("isTextureView"), snapshot.is2dView ? 1 : 0);
    OglUtils::setMat4(binder.uniform("mvp_matrix"), snapshot.mvpMatrix.data());
}

void Impl::uploadCustomParameter(
    const TechniqueParameter& parameter, OglUtils::OglProgram::Binder& binder, TextureBinder& textureBinder) const
{
    const std::string& name = parameter.target.name();
    const TweakValueEntry* tweak = tweakValues.find(name);
    // With no tweak of that name nothing is sent, and the uniform keeps the value the program last
    // received.
    if (!tweak)
        return;
    const GLenum type = GLenum(parameter.target.glType());
    if (type == GL_SAMPLER_2D) {
        // A sampler tweak serves as a switch to the texture path: the picture comes from the
        // member `textures`, keyed by the parameter's name, and not from the tweak's value. In
        // uploadUniforms the same word names the binder argument instead.
        const TexturesGroup::Key key = parameter.declaration.name;
        if (!textures->contains(key, true))
            return;
        // Without a channel record form 1 applies, which lets bindTexture report a sparse tile;
        // form 2 would keep it quiet.
        const int32_t form = parameter.channel ? parameter.channel->form : 1;
        textureBinder.bindTexture(textures->texture(key, true), binder, name, form, 1);
        return;
    }
    setUniformFromTweakOfType(type, OglUtils::OglProgram::Uniform { parameter.target.location() }, tweak->value);
}

// Works in stages set by the change bits: the alpha test and the face sign each have their own,
// and bit 4 opens the full walk over the technique's parameters. A draw that changes only the
// first two therefore avoids the matrices and textures.
void Impl::uploadUniforms(const UploadBinding& binding, OglUtils::OglProgram::Binder& binder,
    K7Renderer::TexturesBinder& textures, const K7Renderer::RendererParameters& parameters)
{
    const Technique& t = technique(binding.profile, binding.technique);
    const MaterialParameters& mp = binding.snapshot;
    const TexturesGroup* textureSet = binding.textureSet;

    if (t.alphaTestLocation != -1 && (parameters.changes & K7Renderer::RendererParameters::FlagChanged) != 0) {
        bool alphaTest = parameters.flag;
        // The Visibility technique looks at the Shading technique of the same profile: if that one
        // uses the opacity channel and the texture set contains it, the test goes on even though
        // the flag is off.
        if (!alphaTest && binding.technique == K7Renderer::Visibility) {
            alphaTest = technique(binding.profile, K7Renderer::Shading).usesOpacityChannel && textureSet
                && textureSet->contains(kOpacityChannel, false);
        }
        glUniform1i(t.alphaTestLocation, alphaTest ? 1 : 0);
    }
    if (t.facingParameter && (parameters.changes & K7Renderer::RendererParameters::FaceSignChanged) != 0)
        glUniform1i(t.facingParameter->target.location(), parameters.faceSign);
    if ((parameters.changes & 4u) == 0)
        return;

    // Stands in when the caller gives no pass parameters, so the cases below can read `fr` without
    // a null test.
    static const K7Renderer::FrameRenderParameters kNoPassParameters;
    const K7Renderer::FrameRenderParameters& fr
        = parameters.passParameters ? *parameters.passParameters : kNoPassParameters;
    const bool linearOutput = parameters.frame && parameters.frame->linearOutput;
    const SkyBoxData* env = mp.environment;
    const EnvironmentMap* map = environmentMapOf(env);
    const DisplacementTessellationSettings& dt = displacementTessellation;
    const RenderableMeshesMaterial::SVTUVTileIndexDesc& desc = binding.uvTile;
    const float width = float(mp.viewport.max[0] - mp.viewport.min[0]);
    const float height = float(mp.viewport.max[1] - mp.viewport.min[1]);
    // An empty set in place of a null pointer, because the channel cases below need a reference.
    static const TexturesGroup kNoTextures;
    const TexturesGroup& channelTextures = textureSet ? *textureSet : kNoTextures;

    // One binder serves the whole loop, so the outdated names of all parameters end up in a single
    // report when it is destroyed.
    TextureBinder textureBinder(*this, textures, mp);
    for (const TechniqueParameter& parameter : t.parameters) {
        // A target without info has nothing in the program to receive a value.
        if (!parameter.target.info())
            continue;
        if (parameter.declaration.kind == OGLHelpers::ShaderParam::Custom) {
            uploadCustomParameter(parameter, binder, textureBinder);
            continue;
        }
        const GLint l = parameter.target.location();
        const std::string& name = parameter.target.name();
        // The numbers are a contract with whatever fills autoIndex; parseTextureAutoName hands out
        // 56 to 59. Renumbering one side alone would send values to the wrong uniforms. Numbers
        // without a case, such as 16 and 55, reach the default and upload nothing.
        switch (parameter.autoIndex) {
        case 0:
            glUniform1i(l, mp.aoBlendingMode);
            break;
        case 1:
            glUniform1f(l, mp.aspectRatio);
            break;
        case 2:
            setMat4(l, mp.projectionMatrix);
            break;
        case 3:
            setMat4(l, mp.projectionMatrix.inverse());
            break;
        case 4:
            setMat4(l, mp.viewMatrix);
            break;
        case 5:
            setMat4(l, mp.viewMatrix.inverse());
            break;
        case 6:
            // The inverse transpose keeps normals perpendicular to their surface even when the
            // matrix scales unevenly.
            setMat4(l, mp.viewMatrix.inverse().transpose());
            break;
        // Both uniforms carry the opposite of linearOutput. With no frame it counts as false, so
        // they receive 1.
        case 7:
        case 9:
            glUniform1i(l, linearOutput ? 0 : 1);
            break;
        case 8:
            glUniform1i(l, dt.sourceChannel);
            break;
        case 10:
            glUniform1f(l, env ? env->exposure : 0.0f);
            break;
        // The subtraction turns the table position into a colour channel: 11 gives 2 (blue), 12
        // gives 1 (green) and 13 gives 0 (red).
        case 11:
        case 12:
        case 13:
            setMat4(l, irradianceMatrix(mp, 13 - parameter.autoIndex));
            break;
        case 14:
            glUniform1f(l, map ? float(map->maxLod) : 1.0f);
            break;
        case 15:
            glUniform1f(l, env ? env->rotation : 0.0f);
            break;
        case 17:
            glUniform1f(l, mp.fovy);
            break;
        case 18:
            glUniform1i(l, mp.is2dView ? 1 : 0);
            break;
        case 19:
            glUniform1i(l, mp.perspective ? 1 : 0);
            break;
        case 20:
            glUniform4fv(l, 1, mainLight(env).data());
            break;
        case 21:
            // On only when a mask texture exists and, besides that, either the check is asked for
            // or displacement tessellation is active.
            glUniform1i(l, desc.lodMaskTexture != 0 && (desc.lodCheckNeeded || dt.isActive()) ? 1 : 0);
            break;
        case 22:
            bindEngineTexture(textures, binder, name, desc.lodMaskTexture, kNearestRepeatSampler);
            break;
        case 23:
            setMat4(l, mp.mvpMatrix);
            break;
        case 24:
            setMat4(l, mp.mvpMatrix.inverse());
            break;
        case 25:
            glUniform1i(l, mp.normalBlendingMode);
            break;
        case 26:
            // Any non-zero setting gives -1, and zero gives 1.
            glUniform1f(l, mp.normalMapSyscoord != 0 ? -1.0f : 1.0f);
            break;
        case 27:
            glUniform1i(l, mp.tangentSpaceMode == 1 ? 1 : 0);
            break;
        case 28:
            glUniform1i(l, fr.frameIndex);
            break;
        case 29:
            glUniform1f(l, mp.sceneRadius);
            break;
        case 30: {
            // The size comes with its reciprocals, so 800 by 400 is sent as 800, 400, 0.00125,
            // 0.0025 and the shader can multiply instead of divide.
            const GLfloat size[4] = { width, height, 1.0f / width, 1.0f / height };
            glUniform4fv(l, 1, size);
            break;
        }
        // State 2 turns on both this uniform and the next; any other non-zero state turns on only
        // the next.
        case 31:
            glUniform1i(l, mp.selectionState == 2 ? 1 : 0);
            break;
        case 32:
            glUniform1i(l, mp.selectionState != 0 ? 1 : 0);
            break;
        case 33:
            bindEngineTexture(textures, binder, name, mp.shadowsEnabled && !mp.is2dView ? GLuint(fr.shadowTexture) : 0u,
                kShadowMaskSampler);
            break;
        case 34:
            glUniform1i(l, mp.shadowsEnabled && fr.shadowTexture != 0 ? 1 : 0);
            break;
        case 35:
            // Turns a percentage into a fraction: 40 becomes 0.4.
            glUniform1f(l, mp.shadowOpacity * 0.01f);
            break;
        case 36:
            bindEngineTexture(textures, binder, name, GLuint(fr.subsurfaceDepthTexture), kSubsurfaceSampler);
            break;
        case 37:
            bindEngineTexture(textures, binder, name, GLuint(fr.subsurfaceDiffuseTexture), kSubsurfaceSampler);
            break;
        case 38:
            glUniform1i(l, fr.subsurfaceSampleCount);
            break;
        case 39: {
            // Depends on the frame index as well as the viewport size, so it has to be sent again
            // when either changes.
            const Eigen::Vector2f offset = K7Renderer::subpixelOffset(fr.frameIndex, width, height);
            glUniform2fv(l, 1, offset.data());
            break;
        }
        case 40:
            glUniform1f(l, dt.scale);
            break;
        case 41:
            glUniform1f(l, dt.maxLength);
            break;
        case 42:
            glUniform1i(l, dt.subdivMode);
            break;
        case 43:
            glUniform1f(l, dt.subdivCount);
            break;
        // The noise comes from the channel texture set as a full OglTexture, not a bare GL name,
        // so it skips bindEngineTexture and passes the same sampler table directly.
        case 44: {
            const OglUtils::OglTexture noise
                = channelTextures.texture(TexturesGroup::AdditionalKeys::BlueNoise, true).glTexture();
            textures.bind(
                binder, name.c_str(), noise, std::begin(kNearestRepeatSampler), std::end(kNearestRepeatSampler));
            break;
        }
        case 45:
            bindEngineTexture(
                textures, binder, name, map && map->texture ? map->texture->id() : 0u, kEnvironmentSampler);
            break;
        case 46: {
            const std::pair<int32_t, int32_t> indices = desc.uvTileIndices({ 0, 0 });
            const GLint v[2] = { indices.first, indices.second };
            glUniform2iv(l, 1, v);
            break;
        }
        // The reciprocals of what case 50 sends: fields of 4 and 2 give 0.25 and 0.5 here, and 4
        // and 2 there. Both must read the same two fields.
        case 47: {
            const GLfloat v[2] = { 1.0f / float(desc.layout.fields[2]), 1.0f / float(desc.layout.fields[3]) };
            glUniform2fv(l, 1, v);
            break;
        }
        case 48:
            glUniform1f(l, mp.lodBias);
            break;
        case 49: {
            // Created on first use and kept in the member for later uploads. If creation yields
            // nothing, an empty OglTexture is bound. The sampler goes by a fixed name here, not by
            // the parameter's.
            if (!referenceSampler)
                referenceSampler = OGLHelpers::defaultTexture(6);
            const OglUtils::OglTexture reference
                = referenceSampler ? referenceSampler->texture() : OglUtils::OglTexture {};
            textureBinder.bindTextureDescription(reference, binder, "uvtile_reference_sampler", 1);
            break;
        }
        case 50: {
            const GLfloat v[2] = { float(desc.layout.fields[2]), float(desc.layout.fields[3]) };
            glUniform2fv(l, 1, v);
            break;
        }
        case 51:
            glUniform2uiv(l, 1, desc.visibilitySizeLog2.data());
            break;
        case 52:
            glUniform1ui(l, desc.uvTileIndex);
            break;
        case 53:
            setVec3(l, mp.cameraDirection);
            break;
        case 54:
            setVec3(l, mp.eyePosition);
            break;
        // All four kinds of channel value go through uploadChannel, which gets its textures bound
        // by the lambda, so they pass the outdated-name test as well. The lambda captures locals
        // by reference and must not outlive this call.
        case 56:
        case 57:
        case 58:
        case 59:
            uploadChannel(parameter, channelTextures,
                [&](const TexturesGroup::Texture& texture, const std::string& sampler, int32_t form, int32_t flag) {
                    textureBinder.bindTexture(texture, binder, sampler, form, flag);
                });
            break;
        default:
            break;
        }
    }
}

} // namespace Qvx
