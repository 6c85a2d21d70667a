/*
 * Holds a fixed, name-sorted list that turns a uniform's name into a small integer and a required
 * GL type, together with the log channels of the viewport materials. findAutoUniform searches the
 * list by halving and returns a position, and indexing kAutoUniforms with that position leads back
 * to the type. The search is right only while the entries stay sorted and fill the whole array.
 * Nothing here changes after static initialisation, so lookups need no lock.
 */
#include "renderer/src/AutoUniforms.h"

#include <algorithm>

namespace Qvx {

// A const object at namespace scope is private to its source file unless an extern declaration
// comes first, so the header must stay included here for other files to link to the channels and
// the table.
const LogChannel kSkyBoxLog = QStringLiteral("SkyBox");
const LogChannel kGenericMaterialLog = QStringLiteral("GenericMaterial");
const LogChannel kShadowLightRaysLog = QStringLiteral("ShadowLightRays");

// A new entry also needs kAutoUniformCount raised. Too many entries fail to compile, but too few
// leave default ones with empty names at the end, which breaks the order the search depends on. An
// insertion shifts the positions after it, so code should look positions up by name and not write
// them as numbers. An underscore sorts before lowercase letters, and a prefix sorts before the
// longer name, as with mvp_matrix and mvp_matrix_inverse.
const std::array<AutoUniform, kAutoUniformCount> kAutoUniforms { {
    AutoUniform { QStringLiteral("ao_blending_mode"), GL_INT },
    AutoUniform { QStringLiteral("aspect_ratio"), GL_FLOAT },
    AutoUniform { QStringLiteral("camera_proj_matrix"), GL_FLOAT_MAT4 },
    AutoUniform { QStringLiteral("camera_proj_matrix_inverse"), GL_FLOAT_MAT4 },
    AutoUniform { QStringLiteral("camera_view_matrix"), GL_FLOAT_MAT4 },
    AutoUniform { QStringLiteral("camera_view_matrix_inverse"), GL_FLOAT_MAT4 },
    AutoUniform { QStringLiteral("camera_view_matrix_it"), GL_FLOAT_MAT4 },
    AutoUniform { QStringLiteral("conversion_linear_to_srgb"), GL_BOOL },
    AutoUniform { QStringLiteral("displacement_select"), GL_INT },
    AutoUniform { QStringLiteral("dither"), GL_BOOL },
    AutoUniform { QStringLiteral("environment_exposure"), GL_FLOAT },
    AutoUniform { QStringLiteral("environment_irrad_mat_blue"), GL_FLOAT_MAT4 },
    AutoUniform { QStringLiteral("environment_irrad_mat_green"), GL_FLOAT_MAT4 },
    AutoUniform { QStringLiteral("environment_irrad_mat_red"), GL_FLOAT_MAT4 },
    AutoUniform { QStringLiteral("environment_max_lod"), GL_FLOAT },
    AutoUniform { QStringLiteral("environment_rotation"), GL_FLOAT },
    AutoUniform { QStringLiteral("facing"), GL_INT },
    AutoUniform { QStringLiteral("fovy"), GL_FLOAT },
    AutoUniform { QStringLiteral("is_2d_view"), GL_BOOL },
    AutoUniform { QStringLiteral("is_perspective_projection"), GL_BOOL },
    AutoUniform { QStringLiteral("main_light"), GL_FLOAT_VEC4 },
    AutoUniform { QStringLiteral("material_lod_check_needed"), GL_BOOL },
    AutoUniform { QStringLiteral("material_lod_mask"), GL_UNSIGNED_INT_SAMPLER_2D },
    AutoUniform { QStringLiteral("mvp_matrix"), GL_FLOAT_MAT4 },
    AutoUniform { QStringLiteral("mvp_matrix_inverse"), GL_FLOAT_MAT4 },
    AutoUniform { QStringLiteral("normal_blending_mode"), GL_INT },
    AutoUniform { QStringLiteral("normal_y_coeff"), GL_FLOAT },
    AutoUniform { QStringLiteral("per_frag_binormal"), GL_BOOL },
    AutoUniform { QStringLiteral("random_seed"), GL_INT },
    AutoUniform { QStringLiteral("scene_original_radius"), GL_FLOAT },
    AutoUniform { QStringLiteral("screen_size"), GL_FLOAT_VEC4 },
    AutoUniform { QStringLiteral("selection_edited"), GL_BOOL },
    AutoUniform { QStringLiteral("selection_enable"), GL_BOOL },
    AutoUniform { QStringLiteral("shadow_mask"), GL_SAMPLER_2D },
    AutoUniform { QStringLiteral("shadow_mask_enable"), GL_BOOL },
    AutoUniform { QStringLiteral("shadow_mask_opacity"), GL_FLOAT },
    AutoUniform { QStringLiteral("sss_depth"), GL_SAMPLER_2D },
    AutoUniform { QStringLiteral("sss_diffuse"), GL_SAMPLER_2D },
    AutoUniform { QStringLiteral("sss_nb_samples"), GL_INT },
    AutoUniform { QStringLiteral("sub_pixel_offset"), GL_FLOAT_VEC2 },
    AutoUniform { QStringLiteral("tess_displacement_amount"), GL_FLOAT },
    AutoUniform { QStringLiteral("tess_edge_invlength"), GL_FLOAT },
    AutoUniform { QStringLiteral("tess_mode"), GL_INT },
    AutoUniform { QStringLiteral("tess_subdivision_count"), GL_FLOAT },
    AutoUniform { QStringLiteral("texture_blue_noise"), GL_SAMPLER_2D },
    AutoUniform { QStringLiteral("texture_environment"), GL_SAMPLER_2D },
    AutoUniform { QStringLiteral("uvtile_indices"), GL_INT_VEC2 },
    AutoUniform { QStringLiteral("uvtile_inverse_size"), GL_FLOAT_VEC2 },
    AutoUniform { QStringLiteral("uvtile_lod_bias"), GL_FLOAT },
    AutoUniform { QStringLiteral("uvtile_reference_sampler"), GL_SAMPLER_2D },
    AutoUniform { QStringLiteral("uvtile_size"), GL_FLOAT_VEC2 },
    AutoUniform { QStringLiteral("visibility_size_log2"), GL_UNSIGNED_INT_VEC2 },
    AutoUniform { QStringLiteral("visibility_uvtile_index"), GL_UNSIGNED_INT },
    AutoUniform { QStringLiteral("world_camera_direction"), GL_FLOAT_VEC3 },
    AutoUniform { QStringLiteral("world_eye_position"), GL_FLOAT_VEC3 },
} };

int32_t findAutoUniform(const QString& name)
{
    // Finds the first entry that is not less than the name, in about six comparisons for 55
    // entries. The comparator takes the entry first and the key second, as lower_bound requires.
    const auto found = std::lower_bound(kAutoUniforms.begin(), kAutoUniforms.end(), name,
        [](const AutoUniform& entry, const QString& n) { return entry.name < n; });
    // An absent name also gets a place, so equality decides: "aspect" lands on aspect_ratio and
    // gives -1, while "aspect_ratio" gives 1. The end test must come first, because a name sorting
    // after the last entry yields end(), which can't be dereferenced.
    return found != kAutoUniforms.end() && found->name == name ? int32_t(found - kAutoUniforms.begin()) : -1;
}

} // namespace Qvx
