/*
 * Computes and uploads uniform values and sampler bindings for mesh materials. setUvTileUniforms()
 * and setMaterialLodMaskUniforms() first look for their sampler in the program and upload nothing
 * without it, while bindSparseSampler() has no such test. Filtering follows the texture's
 * description through samplerParameters(), except for the LOD mask, which has a fixed
 * nearest-filter set.
 */
#include "renderer/src/MeshMaterialUniforms.h"

#include "renderer/src/TexturesBinder.h"
#include "shaders/src/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Qvx::K7Renderer {

namespace {

float fract(float v)
{
    // Floor rather than truncation, so negative values wrap upward: -0.25 gives 0.75.
    return v - std::floor(v);
}

std::array<OglUtils::OglSamplerParam, 4> samplerParameters(
    const OglUtils::OglTextureDesc& desc, const SamplerSettings& settings)
{
    // The mipmap filter is chosen only when levels exist, because OpenGL treats a texture lacking
    // them as incomplete under it. The bias travels in the float slot, the other values in the
    // integer one. An anisotropyLog2 of 4 gives 16; the clamp keeps the shift within a positive
    // GLint.
    return { { { GL_TEXTURE_WRAP_S, GL_REPEAT, {} },
        { GL_TEXTURE_MIN_FILTER, desc.hasMipmaps() ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR, {} },
        { GL_TEXTURE_LOD_BIAS, 0, { { settings.lodBias, 0.f, 0.f, 0.f } } },
        { GL_TEXTURE_MAX_ANISOTROPY_EXT, GLint(1) << std::clamp(settings.anisotropyLog2, 0, 30), {} } } };
}

const OglUtils::OglSamplerParam kNearestRepeat[]
    = { { GL_TEXTURE_WRAP_S, GL_REPEAT, {} }, { GL_TEXTURE_MIN_FILTER, GL_NEAREST, {} } };

} // namespace

Eigen::Vector2f subpixelOffset(int32_t frameIndex, float width, float height)
{
    // Going through unsigned keeps the sequence index from being negative.
    const float n = float(uint32_t(frameIndex));
    const float jx = fract(0.7548777f * n + 0.5f);
    const float jy = fract(0.5698403f * n + 0.5f);
    // Clip space is 2 wide, so ±1/width is half a pixel either way. Frame 0 gives 0.5 on both axes
    // and no offset; frame 1 gives jx = 0.2549, about -0.0049 at width 100.
    return Eigen::Vector2f((2.0f * jx - 1.0f) / width, (2.0f * jy - 1.0f) / height);
}

void setUvTileUniforms(OglUtils::OglProgram::Binder& binder, TexturesBinder& textures,
    const RenderableMeshesMaterial::SVTUVTileIndexDesc& desc, const SamplerSettings& settings)
{
    if (!binder.findSampler("uvtile_reference_sampler"))
        return;
    const OGLHelpers::SharedTexture reference = OGLHelpers::defaultTexture(6);
    const OglUtils::OglTexture texture = reference ? reference->texture() : OglUtils::OglTexture {};
    const auto sampler = samplerParameters(texture.desc, settings);
    textures.bind(binder, "uvtile_reference_sampler", texture, sampler.data(), sampler.data() + sampler.size());
    const GLfloat size[2] = { float(desc.layout.fields[2]), float(desc.layout.fields[3]) };
    const GLfloat inverse[2] = { 1.0f / size[0], 1.0f / size[1] };
    OglUtils::setVec2(binder.uniform("uvtile_size"), size);
    OglUtils::setVec2(binder.uniform("uvtile_inverse_size"), inverse);
    OglUtils::setFloat(binder.uniform("uvtile_lod_bias"), settings.lodBias);
}

void setMaterialLodMaskUniforms(OglUtils::OglProgram::Binder& binder, TexturesBinder& textures,
    const RenderableMeshesMaterial::SVTUVTileIndexDesc& desc, bool forceCheck)
{
    if (!binder.findSampler("material_lod_mask"))
        return;
    // Forcing the check has no effect without a mask texture: the flag is then uploaded as 0 and
    // nothing is bound.
    const bool needed = desc.lodMaskTexture != 0 && (desc.lodCheckNeeded || forceCheck);
    OglUtils::setInt(binder.uniform("material_lod_check_needed"), needed ? 1 : 0);
    if (needed)
        textures.bind(
            binder, "material_lod_mask", desc.lodMaskTexture, std::begin(kNearestRepeat), std::end(kNearestRepeat));
}

OglUtils::OglTextureDesc bindSparseSampler(OglUtils::OglProgram::Binder& binder, TexturesBinder& textures,
    const std::string& prefix, const TextureReference& texture, const SamplerSettings& settings)
{
    const OglUtils::OglTexture resolved = texture.isValid() ? texture.glTexture() : OglUtils::OglTexture {};
    const auto sampler = samplerParameters(resolved.desc, settings);
    textures.bind(binder, (prefix + ".tex").c_str(), resolved, sampler.data(), sampler.data() + sampler.size());
    // A zero extent counts as 1 so that the reciprocals stay finite: a 0 by 0 description uploads
    // 1, 1, 1, 1.
    const float w = float(std::max(resolved.desc.width, 1u));
    const float h = float(std::max(resolved.desc.height, 1u));
    const GLfloat size[4] = { w, h, 1.0f / w, 1.0f / h };
    OglUtils::setVec4(binder.uniform(prefix + ".size"), size);
    // Decided by the GL id, so a valid reference that resolves to id 0 still counts as unset.
    OglUtils::setInt(binder.uniform(prefix + ".is_set"), resolved.id != 0 ? 1 : 0);
    texture.uploadLodMaskSelect(binder.uniform(prefix + ".lod_mask_select").location);
    return resolved.desc;
}

} // namespace Qvx::K7Renderer
