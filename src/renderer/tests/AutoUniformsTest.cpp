// The automatic uniform table: 55 names in QString order with the GL type each uniform must have, found by exact,
// case-sensitive name; and the log channels of the viewport materials.
#include "renderer/src/AutoUniforms.h"

#include <gtest/gtest.h>

namespace Qvx {
namespace {

TEST(AutoUniforms, TableIsSortedTypedAndSearchedExactly)
{
    ASSERT_EQ(kAutoUniforms.size(), 55u);
    // A strict comparison of neighbours proves the order and also rules out duplicate names.
    for (size_t i = 1; i < kAutoUniforms.size(); ++i) {
        EXPECT_LT(kAutoUniforms[i - 1].name, kAutoUniforms[i].name) << i;
        EXPECT_LT(kAutoUniforms[i - 1].name.toLatin1(), kAutoUniforms[i].name.toLatin1()) << "byte order " << i;
    }
    // Spot checks that pin positions as well as types: a name added before "fovy" would move it
    // from 17 to 18, along with the rows after it.
    const struct
    {
        const char* name;
        int index;
        GLenum type;
    } rows[] = {
        { "ao_blending_mode", 0, GL_INT },
        { "conversion_linear_to_srgb", 7, GL_BOOL },
        { "facing", 16, GL_INT },
        { "fovy", 17, GL_FLOAT },
        { "main_light", 20, GL_FLOAT_VEC4 },
        { "material_lod_mask", 22, GL_UNSIGNED_INT_SAMPLER_2D },
        { "mvp_matrix", 23, GL_FLOAT_MAT4 },
        { "screen_size", 30, GL_FLOAT_VEC4 },
        { "sub_pixel_offset", 39, GL_FLOAT_VEC2 },
        { "texture_blue_noise", 44, GL_SAMPLER_2D },
        { "texture_environment", 45, GL_SAMPLER_2D },
        { "uvtile_indices", 46, GL_INT_VEC2 },
        { "visibility_size_log2", 51, GL_UNSIGNED_INT_VEC2 },
        { "visibility_uvtile_index", 52, GL_UNSIGNED_INT },
        { "world_camera_direction", 53, GL_FLOAT_VEC3 },
        { "world_eye_position", 54, GL_FLOAT_VEC3 },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(findAutoUniform(QString::fromLatin1(row.name)), row.index) << row.name;
        EXPECT_EQ(kAutoUniforms[size_t(row.index)].type, row.type) << row.name;
    }
    // Near misses for the search: other letter case, a prefix of "fovy", an extension of it, the
    // empty name, and "zzz", which sorts behind the last entry. "channel_basecolor" is absent
    // because channel names are parsed by parseTextureAutoName instead.
    for (const char* absent : { "Fovy", "FOVY", "fov", "fovyy", "", "channel_basecolor", "zzz" })
        EXPECT_EQ(findAutoUniform(QString::fromLatin1(absent)), -1) << absent;
    // Channel names are compared as whole strings, so renaming one fails here.
    EXPECT_EQ(kSkyBoxLog, QStringLiteral("SkyBox"));
    EXPECT_EQ(kGenericMaterialLog, QStringLiteral("GenericMaterial"));
    EXPECT_EQ(kShadowLightRaysLog, QStringLiteral("ShadowLightRays"));
}

} // namespace
} // namespace Qvx
