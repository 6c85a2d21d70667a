#pragma once

// Uniform values that the viewport's own mesh materials (the channel views, the wireframe) share with the generic
// material: the sub-pixel offset of an accumulated frame and the sparse-pool lookups of a texture set.
#include "oglutils/src/OglProgram.h"
#include "renderer/src/RenderableMeshesMaterial.h"
#include "renderer/src/TexturesGroup.h"

#include <Eigen/Core>
#include <cstdint>
#include <string>

namespace Qvx {

namespace K7Renderer {

class TexturesBinder;

// The clip-space offset of frame `frameIndex` of an accumulation: the R2 low-discrepancy sequence, one step per
// frame, scaled to one pixel of a `width` × `height` viewport.
Eigen::Vector2f subpixelOffset(int32_t frameIndex, float width, float height);

// How the mesh materials sample their textures: linear (trilinear when mipmapped), repeating along S, with a level
// bias and 2^anisotropyLog2 anisotropy.
struct SamplerSettings
{
    float lodBias = 0.0f;
    int32_t anisotropyLog2 = 0;
};

// "uvtile_reference_sampler" (the shared default texture of kind 6), "uvtile_size", "uvtile_inverse_size" and
// "uvtile_lod_bias" = the settings' bias, when the program samples the reference texture.
void setUvTileUniforms(OglUtils::OglProgram::Binder& binder, TexturesBinder& textures,
    const RenderableMeshesMaterial::SVTUVTileIndexDesc& desc, const SamplerSettings& sampler = {});

// "material_lod_check_needed" and, when it is set, the LOD mask texture on "material_lod_mask", when the program
// has the mask; `forceCheck` asks for the check whenever a mask texture exists.
void setMaterialLodMaskUniforms(OglUtils::OglProgram::Binder& binder, TexturesBinder& textures,
    const RenderableMeshesMaterial::SVTUVTileIndexDesc& desc, bool forceCheck);

// Binds a texture group's texture (a GL texture or a tile of the sparse pool) to the SamplerSparse `prefix`
// ("tex" sets "tex.tex", "tex.size", "tex.is_set" and "tex.lod_mask_select"); returns its description (empty
// for none).
OglUtils::OglTextureDesc bindSparseSampler(OglUtils::OglProgram::Binder& binder, TexturesBinder& textures,
    const std::string& prefix, const TextureReference& texture, const SamplerSettings& sampler = {});

} // namespace K7Renderer
} // namespace Qvx
