/*
 * Checks functions of the GLSL shader library against reference formulas written in C++ or numbers
 * worked out by hand. A test wraps the library calls in a GLSL evaluate() function and hands it to
 * the harness with a table of inputs; the harness returns one Vec4 per input, whose components
 * pack up to four separate results. Uniforms are set in a callback that receives the linked
 * program. Textures a shader needs must be bound before the run, on units other than 0, and may be
 * deleted once the run has returned its values.
 */
#include "oglutils/src/OglInclude.h"
#include "shaders/tests/GlslHarness.h"

#include <cmath>
#include <gtest/gtest.h>

using Qvx::ShadersTest::GlslHarness;
using Qvx::ShadersTest::Vec4;

namespace {

// Google Test builds a fresh fixture, and so a fresh harness, for each test. The harness outlives
// the locals of the test body, so textures declared there are deleted while it still exists.
class GlslLibraryValues : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so a machine without a GL context
    // reports failures rather than skipped tests.
    void SetUp() override
    {
        if (!harness.unavailableReason().isEmpty())
            FAIL() << "no GL context: " << harness.unavailableReason().toStdString();
    }

    // Compares every output with the reference of its input, component by component.
    void expectValues(const std::vector<Vec4>& inputs, const std::vector<Vec4>& outputs,
        const std::function<Vec4(const Vec4&)>& reference, float tolerance = 1e-5f)
    {
        // An ASSERT in a helper leaves just the helper, not the test that called it. Tests that
        // index the outputs afterwards therefore check the size again themselves.
        ASSERT_EQ(outputs.size(), inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i) {
            const Vec4 expected = reference(inputs[i]);
            for (size_t c = 0; c < 4; ++c) {
                // Absolute up to a magnitude of 1, relative above it: with 1e-5, an expected 0.2
                // may be off by 1e-5 and an expected 10 by 1e-4. Without the floor, an expected 0
                // would demand an exact match.
                const float allowed = tolerance * std::max(1.0f, std::fabs(expected[c]));
                EXPECT_NEAR(outputs[i][c], expected[c], allowed)
                    << "input " << i << " (" << inputs[i][0] << ", " << inputs[i][1] << ", " << inputs[i][2] << ", "
                    << inputs[i][3] << ") component " << c;
            }
        }
    }

    GlslHarness harness;
};

// The two branches meet at the threshold: 0.04045 / 12.92 is about 0.0031308, the point where
// linearToSrgb changes branch in the other direction.
float srgbToLinear(float x)
{
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

// Inverse of srgbToLinear, with the straight segment for the darkest values; the power curve alone
// would give -0.055 at 0.
float linearToSrgb(float x)
{
    return x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

TEST_F(GlslLibraryValues, SrgbCurves)
{
    std::vector<Vec4> inputs;
    // Both thresholds are in the list, each followed by a value just beyond it (0.0032 and
    // 0.0405), so a wrong comparison or a gap between the branches shows up. The check at the end
    // relies on 0.0031308 staying at index 2.
    for (float x : { 0.0f, 0.001f, 0.0031308f, 0.0032f, 0.01f, 0.04045f, 0.0405f, 0.2f, 0.5f, 0.735f, 1.0f })
        inputs.push_back({ x, 0, 0, 0 });
    // Covers the scalar and the vector overloads: the third output must equal the first, and the
    // fourth shows that the conversion leaves alpha alone.
    const auto outputs = harness.run({ "lib-utils.glsl" }, R"(
vec4 evaluate(vec4 x)
{
  vec4 keepsAlpha = linear2sRGB(vec4(x.x, x.x, x.x, 0.25));
  return vec4(sRGB2linear(x.x), linear2sRGB(x.x), sRGB2linear(vec3(x.x)).g, keepsAlpha.a);
})",
        inputs);
    // The library's exponent 0.41666 stands for 1 / 2.4.
    expectValues(
        inputs, outputs,
        [](const Vec4& x) {
            return Vec4 { srgbToLinear(x[0]), linearToSrgb(x[0]), srgbToLinear(x[0]), 0.25f };
        },
        2e-5f);
    // The linear segment ends exactly at the threshold.
    ASSERT_FALSE(outputs.empty());
    // Index 2 is the input 0.0031308 and component 1 its linear2sRGB result, about 0.04045. The
    // stricter comparison holds because the straight segment involves no power function.
    EXPECT_FLOAT_EQ(outputs[2][1], 12.92f * 0.0031308f);
}

TEST_F(GlslLibraryValues, BayerMatrix)
{
    // Rows are y and columns are x; the values 0 to 63 appear once each.
    static const int bayer[8][8] = {
        { 0, 32, 8, 40, 2, 34, 10, 42 },
        { 48, 16, 56, 24, 50, 18, 58, 26 },
        { 12, 44, 4, 36, 14, 46, 6, 38 },
        { 60, 28, 52, 20, 62, 30, 54, 22 },
        { 3, 35, 11, 43, 1, 33, 9, 41 },
        { 51, 19, 59, 27, 49, 17, 57, 25 },
        { 15, 47, 7, 39, 13, 45, 5, 37 },
        { 63, 31, 55, 23, 61, 29, 53, 21 },
    };
    std::vector<Vec4> inputs;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            inputs.push_back({ float(x), float(y), 0, 0 });
    // The second call shifts the position by whole periods, 8 in x and 16 in y, and must read the
    // same entry. The third reaches the matrix through the dither helper.
    const auto outputs = harness.run({ "lib-bayer.glsl", "lib-utils.glsl" }, R"(
vec4 evaluate(vec4 x)
{
  uvec2 p = uvec2(x.xy);
  return vec4(bayerMatrix8(p), bayerMatrix8(p + uvec2(8u, 16u)), getDitherThreshold(p), 0.0);
})",
        inputs);
    expectValues(inputs, outputs, [](const Vec4& p) {
        // The half step centres the 64 thresholds between 0 and 1, so neither end is reached:
        // entry 0 gives 0.0078 and entry 63 gives 0.9922. Input (1, 0) reads row 0, column 1,
        // which is 32, and expects 32.5 / 64 = 0.5078.
        const float v = (float(bayer[int(p[1])][int(p[0])]) + 0.5f) / 64.0f;
        return Vec4 { v, v, v, 0 };
    });
}

struct Vec3
{
    float x, y, z;
};

// Divides without a check, so the vector must not be zero; unpackNormal ensures that by raising z
// to at least 1e-3 first.
Vec3 normalized(Vec3 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return { v.x / length, v.y / length, v.z / length };
}

// The texel's xyz is premultiplied by the coverage in w. It is divided out, mapped from 0..1 to
// -1..1, and the result is tilted back towards +z where coverage is partial. Texel (0.5, 0.25,
// 0.25, 0.5) divides to (1, 0.5, 0.5), decodes to (1, 0, 0) and ends near (0.707, 0, 0.707).
Vec3 unpackNormal(const Vec4& texel, float yCoefficient)
{
    // Zero coverage would divide by zero, and an all-zero colour would decode to (-1, -1, -1), so
    // both give the flat normal.
    if (texel[3] == 0.0f || (texel[0] == 0.0f && texel[1] == 0.0f && texel[2] == 0.0f))
        return { 0, 0, 1 };
    Vec3 n { texel[0] / texel[3] * 2 - 1, (texel[1] / texel[3] * 2 - 1) * yCoefficient, texel[2] / texel[3] * 2 - 1 };
    // Keeps the normal in the upper hemisphere. This has to come before normalizing, or the result
    // would no longer have unit length.
    n.z = std::max(1e-3f, n.z);
    n = normalized(n);
    // Flatten: the angle to the vertical scales with the coverage.
    if (texel[3] < 1.0f && n.z < 1.0f) {
        // acos(n.z) is the angle to +z. The n.z < 1 condition around this matters for the next
        // step, which would divide by zero for a vertical normal.
        const float phi = texel[3] * std::acos(n.z);
        // sqrt(1 - z * z) is the present length of the xy part and sin(phi) the wanted one, so the
        // direction in the plane is kept and the normal stays at unit length.
        const float scale = std::sin(phi) / std::sqrt(1.0f - n.z * n.z);
        n = { n.x * scale, n.y * scale, std::cos(phi) };
    }
    return n;
}

TEST_F(GlslLibraryValues, NormalUnpacking)
{
    const std::vector<Vec4> inputs = {
        { 0.3f, 0.6f, 0.9f, 0.0f }, // no coverage
        { 0.0f, 0.0f, 0.0f, 1.0f }, // no data
        { 0.5f, 0.5f, 1.0f, 1.0f }, // flat
        { 0.75f, 0.6f, 0.9f, 1.0f },
        { 1.0f, 0.5f, 0.5f, 1.0f }, // horizontal: z kept just above 0
        { 0.5f, 0.25f, 0.25f, 0.5f }, // the same at half coverage
        { 0.2f, 0.35f, 0.4f, 0.5f },
    };
    // The second call passes -1 as the y coefficient; just its y is returned, since x and z do not
    // depend on the sign.
    const auto outputs = harness.run({ "lib-normal.glsl" }, R"(
vec4 evaluate(vec4 x)
{
  vec3 n = normalUnpack(x);
  vec3 flippedY = normalUnpack(x, -1.0);
  return vec4(n.xy, flippedY.y, n.z);
})",
        inputs);
    expectValues(
        inputs, outputs,
        [](const Vec4& texel) {
            const Vec3 n = unpackNormal(texel, 1.0f);
            return Vec4 { n.x, n.y, unpackNormal(texel, -1.0f).y, n.z };
        },
        1e-4f);
    ASSERT_EQ(outputs.size(), inputs.size());
    // Half coverage halves the angle: 90 degrees become 45.
    EXPECT_NEAR(outputs[5][0], std::sqrt(0.5f), 1e-3f);
    // Component 3 is z. The tolerance leaves room for the 1e-3 floor on z, which makes the
    // starting angle slightly less than 90 degrees.
    EXPECT_NEAR(outputs[5][3], std::sqrt(0.5f), 1e-3f);
}

// Alpha is the squared roughness. At ndh = 1 the denominator shrinks to alpha * alpha, so t is 1 /
// alpha: roughness 0.5 gives alpha 0.25, t = 4 and 16 / pi, about 5.09. The 1e-8 floor keeps the
// division finite when the denominator rounds to zero.
float ggx(float ndh, float roughness)
{
    const float alpha = roughness * roughness;
    const float t = alpha / std::max(1e-8f, ndh * ndh * (alpha * alpha - 1) + 1);
    return t * t * 0.31830988f;
}

// The power of two approximates (1 - vdh)^5. At vdh = 0 the exponent is 0 and the result exactly
// 1; at vdh = 1 the factor is about 0.00017 rather than 0, so F0 0.04 comes out as 0.04016.
float schlick(float vdh, float f0)
{
    return f0 + (1 - f0) * std::exp2((-5.55473f * vdh - 6.98316f) * vdh);
}

// Product of one term per direction, with the cosines of the numerators already cancelled. A
// cosine of 0 therefore gives 1 / k instead of 0, and the floor on k keeps that finite. For ndl 0,
// ndv 0.5 and roughness 0.5, k is 0.125 and the result 8 * 1.778 = 14.2.
float smithVisibility(float ndl, float ndv, float roughness)
{
    const float k = std::max(roughness * roughness * 0.5f, 1e-5f);
    const auto g1 = [k](float ndw) { return 1.0f / (ndw * (1 - k) + k); };
    return g1(ndl) * g1(ndv);
}

TEST_F(GlslLibraryValues, MicrofacetTerms)
{
    // x: a cosine, y: roughness, z: F0, w: horizon fade factor.
    const std::vector<Vec4> inputs = {
        { 1.0f, 0.5f, 0.04f, 1.3f },
        { 0.0f, 0.5f, 0.04f, 1.3f },
        { 0.7f, 0.2f, 0.5f, 0.0f },
        { 0.9f, 0.05f, 0.04f, 2.0f },
        { 0.3f, 1.0f, 0.9f, 1.3f },
        { 0.99f, 0.01f, 0.04f, 1.3f },
    };
    // One input row feeds four terms: x serves as the cosine of the first three and, less 0.8, as
    // the argument of the horizon fade. The second cosine of the visibility term is fixed at 0.5.
    const auto outputs = harness.run({ "lib-pbr.glsl" }, R"(
vec4 evaluate(vec4 x)
{
  return vec4(fresnel(x.x, vec3(x.z)).g, normal_distrib(x.x, x.y), visibility(x.x, 0.5, x.y),
      horizonFading(x.x - 0.8, x.w));
})",
        inputs);
    expectValues(
        inputs, outputs,
        [](const Vec4& x) {
            // The rows reach both ends of the clamp: x = 0 with factor 1.3 gives 1 - 1.04, raised
            // to 0, and x = 1 gives 1.26, cut to 1. In between, x = 0.3 gives 0.35, squared to
            // 0.1225. A factor of 0 turns the fade off.
            const float fade = std::clamp(1 + x[3] * (x[0] - 0.8f), 0.0f, 1.0f);
            return Vec4 { schlick(x[0], x[2]), ggx(x[0], x[1]), smithVisibility(x[0], 0.5f, x[1]), fade * fade };
        },
        1e-4f);
    ASSERT_EQ(outputs.size(), inputs.size());
    // Normal incidence reflects F0, grazing incidence everything; GGX peaks at 1 / (pi alpha^2).
    EXPECT_NEAR(outputs[0][0], 0.04f, 2e-4f);
    EXPECT_NEAR(outputs[1][0], 1.0f, 1e-6f);
    // Roughness 0.5 makes alpha 0.25, so the peak is about 5.09.
    EXPECT_NEAR(outputs[0][1], 1.0f / (3.14159265f * std::pow(0.25f, 2.0f)), 1e-3f);
}

TEST_F(GlslLibraryValues, ChannelGettersFallBackToDefaults)
{
    // The single-channel getters take the value from x and the coverage from y, whereas base
    // colour takes its coverage from w. In these rows y and w agree.
    const std::vector<Vec4> inputs = {
        { 0.0f, 0.0f, 0.0f, 0.0f }, // unpainted
        { 0.8f, 1.0f, 0.2f, 1.0f }, // fully painted
        { 0.25f, 0.5f, 0.1f, 0.5f }, // half coverage, premultiplied
    };
    // Metallic and opacity share a component, with opacity scaled by 10. Both lie between 0 and 1
    // here.
    const auto outputs = harness.run({ "lib-sampler.glsl" }, R"(
vec4 evaluate(vec4 x)
{
  return vec4(getRoughness(x), getMetallic(x) + getOpacity(x) * 10.0, getBaseColor(x).b, getSpecularLevel(x));
})",
        inputs);
    expectValues(inputs, outputs, [](const Vec4& x) {
        const float coverage = x[1];
        // A premultiplied value just needs its default added for the uncovered part: value +
        // default * (1 - coverage). For the half-covered row, roughness is 0.25 + 0.3 * 0.5 = 0.4,
        // metallic 0.25 and opacity 0.75 (together 7.75), blue 0.35 and specular level 0.5.
        return Vec4 { x[0] + 0.3f * (1 - coverage), x[0] + (x[0] + (1 - coverage)) * 10.0f, x[2] + 0.5f * (1 - x[3]),
            x[0] + 0.5f * (1 - coverage) };
    });
    ASSERT_EQ(outputs.size(), inputs.size());
    EXPECT_FLOAT_EQ(outputs[0][0], 0.3f); // roughness
    EXPECT_FLOAT_EQ(outputs[0][1], 10.0f); // metallic 0, opacity 1
    EXPECT_FLOAT_EQ(outputs[0][2], 0.5f); // base colour
}

TEST_F(GlslLibraryValues, FixedLevelOfPartiallyLoadedTextures)
{
    // x: loaded-level mask, y: requested level.
    const std::vector<Vec4> inputs = {
        { 8, 1.5f, 0, 0 }, // only level 3: the finest loaded level
        { 6, 1.5f, 0, 0 }, // levels 1 and 2 around the request
        { 6, 2.0f, 0, 0 },
        { 1, -1.0f, 0, 0 },
        { 0, 4.0f, 0, 0 },
        { 0xF0, 4.25f, 0, 0 },
        { 0xF0, 3.5f, 0, 0 },
    };
    // Two independent checks in one run: the level chosen for the mask in x, and the mask the
    // sampler's selector extracts after the shader has moved it up by four bits.
    const auto outputs = harness.run({ "lib-sparse.glsl" }, R"(
uniform SamplerSparse probe;
vec4 evaluate(vec4 x)
{
  return vec4(getFixedLod(uint(x.x), x.y), float(getTextureLodMask(probe, uint(x.x) << 4u)), 0.0, 0.0);
})",
        inputs, [](unsigned program) {
            // The selector holds a right shift, an AND mask and an OR mask, in that order. Input 6
            // travels as 0x60, is shifted back to 6 and becomes 0x16; input 0xF0 loses its bits to
            // the AND and becomes 0x10.
            glUniform3ui(glGetUniformLocation(program, "probe.lod_mask_select"), 4u, 0xFu, 0x10u);
        });
    // A request is kept when the mask has the levels it needs and is otherwise moved to a loaded
    // one: 1.5 becomes 3 for mask 8, and 3.5 becomes 4 for 0xF0, whose finest level is 4. A
    // negative request and an empty mask both end at 0.
    const float expected[] = { 3, 1.5f, 2, 0, 0, 4.25f, 4 };
    ASSERT_EQ(outputs.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_FLOAT_EQ(outputs[i][0], expected[i]) << "mask " << inputs[i][0] << " level " << inputs[i][1];
        // Shifted back, masked to four bits, with bit 4 forced.
        EXPECT_EQ(unsigned(outputs[i][1]), (unsigned(inputs[i][0]) & 0xFu) | 0x10u);
    }
}

TEST_F(GlslLibraryValues, AlphaKillThresholds)
{
    // The first two values sit on the threshold and just below it: a fragment whose alpha equals
    // the threshold survives.
    const std::vector<Vec4> inputs
        = { { 0.33f, 0, 0, 0 }, { 0.329f, 0, 0, 0 }, { 1.0f, 0, 0, 0 }, { 0.0f, 0, 0, 0 }, { 0.5f, 0, 0, 0 } };
    // A surviving fragment writes 1; a discarded one writes nothing, which the harness reports as
    // its discarded value.
    const auto outputs = harness.run({ "lib-alpha.glsl" }, R"(
vec4 evaluate(vec4 x)
{
  alphaKill(x.x);
  return vec4(1.0);
})",
        inputs, [](unsigned program) {
            // The same literal as the first input, so that row tests equality rather than a
            // rounding difference.
            glUniform1f(glGetUniformLocation(program, "alpha_threshold"), 0.33f);
            glUniform1i(glGetUniformLocation(program, "alpha_dither"), 0);
        });
    const bool kept[] = { true, false, true, false, true };
    ASSERT_EQ(outputs.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
        EXPECT_EQ(outputs[i][0], kept[i] ? 1.0f : GlslHarness::discarded) << "alpha " << inputs[i][0];
}

TEST_F(GlslLibraryValues, ColourAndShadingHelpers)
{
    const std::vector<Vec4> inputs = { { 0.0f, 0.5f, 0.2f, 0.8f }, { 0.18f, 0.3f, 0.9f, 0.1f },
        { 1.0f, 1.0f, 0.5f, 0.5f }, { 0.6f, 0.1f, 0.0f, 0.3f } };
    const auto outputs = harness.run({ "lib-utils.glsl", "lib-sampler.glsl" }, R"(
vec4 evaluate(vec4 x)
{
  return vec4(RGB2Gray(x.xyz), specularOcclusionCorrection(x.x, x.y, x.z),
      tonemapSCurve(x.w, 0.5, 2.0), generateSpecularColor(x.y, vec3(x.x), x.z).r);
})",
        inputs);
    expectValues(
        inputs, outputs,
        [](const Vec4& x) {
            // For the first row the weight is 0.5 * 0.8 * 0.8 = 0.32, which lifts an occlusion of
            // 0 to 0.32. Where x is 1 the weight has no effect.
            const float weight = x[1] * (1 - x[2]) * (1 - x[2]);
            // The 0.25 is the square of the 0.5 passed to the shader, and the exponent is its 2.0.
            // Input 0.8 gives 0.64 / 0.89, about 0.719.
            const float curve = x[3] * x[3] / (x[3] * x[3] + 0.25f);
            // A specular level of 0.5 gives the dielectric reflectance 0.04; x[2], the metallic
            // value, then blends from there to the base colour.
            const float dielectric = 0.08f * x[1];
            return Vec4 { 0.299f * x[0] + 0.587f * x[1] + 0.114f * x[2], x[0] + (1 - x[0]) * weight, curve,
                dielectric + (x[0] - dielectric) * x[2] };
        },
        1e-5f);
}

} // namespace

namespace {

TEST_F(GlslLibraryValues, AnisotropyAngleFiltersAcrossTheWrap)
{
    // Two texels side by side: 0.99 and 0.01 of a turn, fully covered.
    // Unit 3: the harness binds its render target on unit 0.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Red holds the angle as a fraction of a turn and green the coverage, so both texels are fully
    // covered.
    const float texels[] = { 0.99f, 1.0f, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f, 1.0f };
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 2, 1, 0, GL_RGBA, GL_FLOAT, texels);
    // The texture has a single level. Limiting the chain to it makes the texture complete without
    // mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Selecting unit 0 again leaves the new texture bound on unit 3, out of the way of the
    // harness.
    glActiveTexture(GL_TEXTURE0);

    // x: u on the texture; halfway between the texel centres, and on each centre.
    const std::vector<Vec4> inputs = { { 0.5f, 0.5f, 0, 0 }, { 0.25f, 0.5f, 0, 0 }, { 0.75f, 0.5f, 0, 0 } };
    // Reads the angle twice: through the sampler and coordinate, where the getter can treat the
    // neighbouring texels itself, and from a colour the hardware has already filtered.
    const auto outputs = harness.run({ "lib-sampler.glsl" }, R"(
uniform SamplerSparse angles;
vec4 evaluate(vec4 x)
{
  SparseCoord coord = getSparseCoordLod0(x.xy);
  return vec4(getAnisotropyAngle(angles, coord), getAnisotropyAngle(texture(angles.tex, x.xy)), 0.0, 0.0);
})",
        inputs, [](unsigned program) {
            // The sampler must name the unit the texture was bound on. The size holds width and
            // height followed by their reciprocals.
            glUniform1i(glGetUniformLocation(program, "angles.tex"), 3);
            glUniform1i(glGetUniformLocation(program, "angles.is_set"), 1);
            glUniform4f(glGetUniformLocation(program, "angles.size"), 2, 1, 0.5f, 1);
        });
    glDeleteTextures(1, &texture);

    const float turn = 2.0f * 3.14159265f;
    ASSERT_EQ(outputs.size(), inputs.size());
    const float between = outputs[0][0];
    // The midpoint of 0.99 and 0.01 lies on the wrap itself, where 0 and a full turn are the same
    // direction, so a result close to either end is accepted.
    EXPECT_TRUE(between < 0.02f * turn || between > 0.98f * turn) << between;
    // The hardware filter alone lands on the opposite direction.
    EXPECT_NEAR(outputs[0][1], 0.5f * turn, 1e-3f);
    // On a texel centre the filter has a single contributor and must return that texel's angle
    // unchanged.
    EXPECT_NEAR(outputs[1][0], 0.99f * turn, 1e-3f);
    EXPECT_NEAR(outputs[2][0], 0.01f * turn, 1e-3f);
}

} // namespace

namespace {

TEST_F(GlslLibraryValues, LocalFrameOnBackFaces)
{
    // The camera looks along (0.6, 0, -0.8), so the eye vector is (-0.6, 0, 0.8); the shading normal is +z.
    const QString body = R"(
vec4 evaluate(vec4 x)
{
  V2F inputs;
  fillV2F(inputs);
  LocalVectors v = computeLocalFrame(inputs, vec3(0.0, 0.0, 1.0), 0.0);
  return vec4(v.normal.z, v.vertexNormal.z, v.eye.x, v.eye.z);
})";
    // Draws one pixel with the given facing, 1 for front and -1 for back, and the same camera, so
    // the two results differ by the facing alone.
    const auto frame = [&](int facing) {
        const auto pixels = harness.run({ "lib-vectors.glsl" }, body, { { 0, 0, 0, 0 } }, [facing](unsigned program) {
            glUniform1i(glGetUniformLocation(program, "facing"), facing);
            glUniform3f(glGetUniformLocation(program, "camera_dir"), 0.6f, 0.0f, -0.8f);
        });
        // An empty result becomes a zero vector: the comparisons below then fail with readable
        // values instead of indexing past the end.
        return pixels.empty() ? Vec4 {} : pixels[0];
    };
    const Vec4 front = frame(1);
    const Vec4 back = frame(-1);
    const Vec4 expectedFront { 1, 1, -0.6f, 0.8f };
    // Both normals flip, and the eye, now behind the normal, is reflected to its near side.
    const Vec4 expectedBack { -1, -1, -0.6f, -0.8f };
    // For the back face the normal is (0, 0, -1) and its dot product with the eye -0.8. Reflecting
    // gives (-0.6, 0, 0.8) + 1.6 * (0, 0, -1) = (-0.6, 0, -0.8).
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(front[c], expectedFront[c], 1e-5f) << c;
        EXPECT_NEAR(back[c], expectedBack[c], 1e-5f) << c;
    }
}

TEST_F(GlslLibraryValues, LocalFrameWithoutMeshTangents)
{
    // x: 0 no tangent frame, 1 a tangent along the normal and no bitangent, 2 no frame and a normal along x.
    // Out: the frame's lengths and its largest cosine; an orthonormal frame reads (1, 1, 1, 0).
    const QString body = R"(
vec4 evaluate(vec4 x)
{
  V2F inputs;
  fillV2F(inputs);
  vec3 n = x.x > 1.5 ? vec3(1.0, 0.0, 0.0) : normalize(vec3(0.6, 0.0, 0.8));
  inputs.normal = n;
  inputs.tangent = x.x > 0.5 && x.x < 1.5 ? 2.0 * n : vec3(0.0);
  inputs.bitangent = vec3(0.0);
  LocalVectors v = computeLocalFrame(inputs, n, 0.0);
  float cosine = max(max(abs(dot(v.tangent, v.normal)), abs(dot(v.bitangent, v.normal))),
      abs(dot(v.tangent, v.bitangent)));
  return vec4(length(v.tangent), length(v.bitangent), length(v.normal), cosine);
})";
    // Each row is degenerate in its own way. A tangent along the normal leaves nothing once its
    // normal part is removed, and a normal along x defeats a fallback built from the x axis alone.
    const std::vector<Vec4> inputs = { { 0, 0, 0, 0 }, { 1, 0, 0, 0 }, { 2, 0, 0, 0 } };
    const auto outputs = harness.run({ "lib-vectors.glsl" }, body, inputs, [](unsigned program) {
        glUniform1i(glGetUniformLocation(program, "facing"), 1);
        glUniform3f(glGetUniformLocation(program, "camera_dir"), 0.0f, 0.0f, -1.0f);
    });
    // One expectation serves the three rows, because how the frame is turned about the normal is
    // left open.
    expectValues(inputs, outputs, [](const Vec4&) { return Vec4 { 1, 1, 1, 0 }; }, 1e-5f);
}

TEST_F(GlslLibraryValues, SubsurfaceScatteringCoefficients)
{
    // x: scattering, yzw: albedo.
    const std::vector<Vec4> inputs
        = { { 0.0f, 0.5f, 0.5f, 0.5f }, { 1.0f, 0.8f, 0.2f, 0.9f }, { 0.5f, 0.1f, 0.6f, 1.0f } };
    // The type is a uniform, so the same shader and inputs run once per formula.
    const auto run = [&](int type) {
        return harness.run({ "lib-sss.glsl" }, R"(
vec4 evaluate(vec4 x)
{
  vec4 c = getSSSCoefficients(x.x);
  return vec4(qvx_convertSSSCoefficients(x.yzw, c).xy, c.x, c.a);
})",
            inputs, [type](unsigned program) {
                glUniform1i(glGetUniformLocation(program, "sssEnabled"), 1);
                glUniform1i(glGetUniformLocation(program, "sssType"), type);
                glUniform1f(glGetUniformLocation(program, "sssScale"), 0.5f);
                glUniform1f(glGetUniformLocation(program, "sssSceneScale"), 2.0f);
                glUniform3f(glGetUniformLocation(program, "sssColor"), 0.701f, 0.301f, 0.305f);
            });
    };
    // Reference for the albedo-dependent divisor. Type 0 at albedo 0.8 gives -0.8 + 1.85 = 1.05;
    // the other formula at 0.5 gives (1.75 - 3.8) * 0.5 + 2.54 = 1.515.
    const auto divisor = [](int type, float albedo) {
        if (type == 0)
            return 7 * std::pow(std::fabs(albedo - 0.8f), 3.0f) - albedo + 1.85f;
        return (3.5f * albedo - 3.8f) * albedo + 2.54f;
    };
    for (int type : { 0, 1 }) {
        SCOPED_TRACE(type);
        expectValues(
            inputs, run(type),
            [&](const Vec4& x) {
                // Scale over scene scale, times scattering, times the colour channel. Scattering 1
                // gives 0.25 * 0.701 = 0.17525 for red; divided by 1.05 for type 0 and albedo 0.8,
                // the first output is about 0.167.
                const float r = 0.5f / 2.0f * x[0] * 0.701f;
                const float g = 0.5f / 2.0f * x[0] * 0.301f;
                // No scattering gives alpha 0, which the composite pass leaves unconvolved.
                return Vec4 { r / divisor(type, x[1]), g / divisor(type, x[2]), r, x[0] == 0 ? 0.0f : 1.0f };
            },
            1e-5f);
    }
}

TEST_F(GlslLibraryValues, VisibilityEncodingOfTiles)
{
    // A reference texture whose level 0 has one texel per pixel of the target: the reference level is 0.
    GLuint reference = 0;
    glGenTextures(1, &reference);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, reference);
    // Eleven levels are the full chain from 1024 down to 1. The contents are left undefined, as
    // the test relies just on the texture's size.
    glTexStorage2D(GL_TEXTURE_2D, 11, GL_R8, 1024, 1024);
    glActiveTexture(GL_TEXTURE0);

    // The values are unused, since the shader works from gl_FragCoord; the count sets how many
    // pixels are drawn. 130 pixels cover cells 0 and 1 and the first two pixels of cell 2.
    std::vector<Vec4> inputs(130, Vec4 { 0, 0, 0, 0 });
    const auto outputs = harness.run({ "lib-visibility.glsl" }, R"(
vec4 evaluate(vec4 x)
{
  return vec4(visibilityUVOfFragment(gl_FragCoord.xy / 1024.0));
})",
        inputs, [](unsigned program) {
            glUniform1i(glGetUniformLocation(program, "uvtile_reference_sampler"), 3);
            glUniform2f(glGetUniformLocation(program, "uvtile_size"), 1024, 1024);
            glUniform2f(glGetUniformLocation(program, "uvtile_inverse_size"), 1.0f / 1024, 1.0f / 1024);
            // The three hex digits make the split visible: the low digit 3 lands in the upper half
            // of the third output, the remaining 0x12 in the fourth.
            glUniform1ui(glGetUniformLocation(program, "qvx_uvtile_index"), 0x123u);
            // A log2 of 4 means 16 cells per axis, so a cell is 1024 / 16 = 64 pixels wide.
            glUniform2ui(glGetUniformLocation(program, "qvx_visibility_size_log2"), 4u, 4u);
            glUniform2i(glGetUniformLocation(program, "qvx_uvtile_indices"), 2147483647, 0);
        });
    glDeleteTextures(1, &reference);

    ASSERT_EQ(outputs.size(), inputs.size());
    for (size_t i = 0; i < outputs.size(); ++i) {
        // 16 cells of 64 texels per axis; the first texel of a cell is on its border.
        const unsigned cell = unsigned(i) / 64;
        // The border flag is the top bit and the cell number sits below it: pixel 64 expects 0x81,
        // pixel 65 expects 0x01.
        const unsigned border = i % 64 == 0 ? 0x80u : 0u;
        EXPECT_EQ(unsigned(outputs[i][0]), border | cell) << i;
        EXPECT_EQ(unsigned(outputs[i][1]), 0x80u) << i; // row 0 starts a cell
        EXPECT_EQ(unsigned(outputs[i][2]), 0x30u) << i; // tile index low nibble 3, level 0
        EXPECT_EQ(unsigned(outputs[i][3]), 0x12u) << i;
    }
}

TEST_F(GlslLibraryValues, OutputMacrosAndTheirSwitches)
{
    // The defaults are captured before the macros overwrite the outputs. They are returned as two
    // sums, alpha with albedo (1 + 1) and emissive with the scattering alpha (0 + 0).
    const QString body = R"(
vec4 evaluate(vec4 x)
{
  fillDefaultOutputs();
  vec4 defaults = vec4(outputs_.alpha, outputs_.albedo.g, outputs_.emissiveColor.r, outputs_.sssCoefficients.a);
  alphaOutput(x.x);
  albedoOutput(vec3(x.y));
  return vec4(outputs_.alpha, outputs_.albedo.g, defaults.x + defaults.y, defaults.z + defaults.w);
})";
    const std::vector<Vec4> inputs = { { 0.25f, 0.75f, 0, 0 } };
    const auto written = harness.run({}, body, inputs);
    // The switches come before the shared declarations, as in the skeletons.
    const auto optimized = harness.run({}, body, inputs, {}, { { "FEATURES", "#define OPTIMIZE_ALPHA_OUT\n" } });
    ASSERT_EQ(written.size(), 1u);
    ASSERT_EQ(optimized.size(), 1u);
    // The inner parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas within the braces.
    EXPECT_EQ(written[0], (Vec4 { 0.25f, 0.75f, 2.0f, 0.0f }));
    // With the switch defined, alphaOutput has no effect and alpha keeps its default of 1, while
    // albedo is still written.
    EXPECT_EQ(optimized[0], (Vec4 { 1.0f, 0.75f, 2.0f, 0.0f }));
}

} // namespace

namespace {

// An RGBA32F texture with the given levels on texture unit `unit`, deleted with the object.
class UnitTexture
{
public:
    // Level i must hold 4 floats for each of its max(1, width >> i) * max(1, height >> i) texels;
    // GL reads that many from the pointer and does not know the vector's size. The unit is a plain
    // index, not a GL_TEXTURE constant. The texture stays bound there, and unit 0 is active again
    // afterwards.
    UnitTexture(GLenum unit, const std::vector<std::vector<float>>& levels, int width, int height)
    {
        glGenTextures(1, &name_);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, name_);
        for (size_t level = 0; level < levels.size(); ++level) {
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA32F, std::max(1, width >> level),
                std::max(1, height >> level), 0, GL_RGBA, GL_FLOAT, levels[level].data());
        }
        // Ends the chain at the last level given; otherwise a chain that stops before 1 x 1 would
        // be incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels.size()) - 1);
        // Nearest filtering returns texels as stored, without blending neighbours or levels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glActiveTexture(GL_TEXTURE0);
    }
    ~UnitTexture() { glDeleteTextures(1, &name_); }
    // A copy would hold the same texture name, and both destructors would delete it.
    UnitTexture(const UnitTexture&) = delete;
    UnitTexture& operator=(const UnitTexture&) = delete;

private:
    GLuint name_ = 0;
};

TEST_F(GlslLibraryValues, SmoothSpecularSamplesTheSharpestLevel)
{
    // A panorama that is white on level 0 and black on level 1.
    const UnitTexture panorama(4, { std::vector<float>(4 * 4 * 2, 1.0f), std::vector<float>(4 * 2, 0.0f) }, 4, 2);
    // x: roughness; the eye looks straight down the normal.
    const std::vector<Vec4> inputs = { { 0.005f, 0, 0, 0 }, { 0.5f, 0, 0, 0 } };
    const auto outputs = harness.run({ "lib-pbr.glsl" }, R"(
vec4 evaluate(vec4 x)
{
  LocalVectors v;
  v.vertexNormal = vec3(0.0, 0.0, 1.0);
  v.normal = vec3(0.0, 0.0, 1.0);
  v.tangent = vec3(1.0, 0.0, 0.0);
  v.bitangent = vec3(0.0, 1.0, 0.0);
  v.eye = vec3(0.0, 0.0, 1.0);
  return vec4(pbrComputeSpecular(v, vec3(0.04), x.x), 1.0);
})",
        inputs, [](unsigned program) {
            // Unit 4 is where the panorama is bound, and an exposure of 1 leaves its white at 1.
            // The chain ends at level 1, so lookups at higher levels read black as well.
            glUniform1i(glGetUniformLocation(program, "environment_texture"), 4);
            glUniform1f(glGetUniformLocation(program, "environment_exposure"), 1.0f);
            glUniform1f(glGetUniformLocation(program, "maxLod"), 10.0f);
            glUniform1i(glGetUniformLocation(program, "nbSamples"), 16);
            glUniform1f(glGetUniformLocation(program, "horizonFade"), 1.3f);
        });
    ASSERT_EQ(outputs.size(), 2u);
    // Every sample reflects the eye on level 0: the result is the reflectance at normal incidence.
    EXPECT_NEAR(outputs[0][0], 0.04f, 1e-3f);
    EXPECT_NEAR(outputs[0][2], 0.04f, 1e-3f);
    // A rough surface reads the blurred levels only.
    EXPECT_EQ(outputs[1][0], 0.0f);
}

TEST_F(GlslLibraryValues, AmbientOcclusionBlending)
{
    // Baked AO 0.5 (alpha 1); AO channel 0.2 premultiplied by coverage 0.5 (red 0.1, green 0.5).
    const UnitTexture baked(5, { { 0.5f, 0.0f, 0.0f, 1.0f } }, 1, 1);
    const UnitTexture channel(6, { { 0.1f, 0.5f, 0.0f, 1.0f } }, 1, 1);
    // 0.1 + 0.5 = 0.6.
    const float channelAO = 0.1f + 1.0f * (1 - 0.5f); // premultiplied value + default x (1 - coverage)
    // 0.05 + 0.5 = 0.55.
    const float rawChannelAO = 0.1f * 0.5f + 1.0f * (1 - 0.5f); // the same texel read as not premultiplied
    // The expected values belong to the two getAO calls in the shader: the default reading and the
    // one passing false. Intensity blends from 1, no occlusion, to the full result: multiplying at
    // half intensity gives 1 + (0.3 - 1) * 0.5 = 0.65, and intensity 0 gives 1.
    const struct
    {
        int mode;
        float intensity;
        float expected;
        float expectedRaw;
    } cases[] = {
        { 1, 1.0f, channelAO, rawChannelAO }, // replace
        { 4, 1.0f, 0.5f * channelAO, 0.5f * rawChannelAO }, // multiply
        { 2, 1.0f, 0.5f, 0.5f }, // other modes keep the baked value
        { 4, 0.5f, 1.0f + (0.5f * channelAO - 1.0f) * 0.5f, 1.0f + (0.5f * rawChannelAO - 1.0f) * 0.5f },
        { 4, 0.0f, 1.0f, 1.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto outputs = harness.run({ "lib-sampler.glsl" }, R"(
vec4 evaluate(vec4 x)
{
  SparseCoord coord = getSparseCoordLod0(vec2(0.5));
  return vec4(getAO(coord), getAO(coord, false), 0.0, 0.0);
})",
            { { 0, 0, 0, 0 } }, [&c](unsigned program) {
                glUniform1i(glGetUniformLocation(program, "base_ao_tex.tex"), 5);
                glUniform1i(glGetUniformLocation(program, "base_ao_tex.is_set"), 1);
                glUniform1i(glGetUniformLocation(program, "ao_tex.tex"), 6);
                glUniform1i(glGetUniformLocation(program, "ao_tex.is_set"), 1);
                glUniform1i(glGetUniformLocation(program, "ao_blending_mode"), c.mode);
                glUniform1f(glGetUniformLocation(program, "ao_intensity"), c.intensity);
            });
        ASSERT_EQ(outputs.size(), 1u);
        EXPECT_NEAR(outputs[0][0], c.expected, 1e-5f);
        EXPECT_NEAR(outputs[0][1], c.expectedRaw, 1e-5f);
    }
}

} // namespace

namespace {

TEST_F(GlslLibraryValues, SparseDerivativesSelectTheLoadedLevel)
{
    // x: the coordinate's reference level, y: the material mask (this texture's levels in bits 4 to 7).
    const std::vector<Vec4> inputs = {
        { 1.5f, float(0x8u << 4), 0, 0 }, // only level 3 loaded: derivatives of level 3
        { 1.5f, float(0x6u << 4), 0, 0 }, // levels 1 and 2 loaded: the coordinate's own derivatives
    };
    const auto outputs = harness.run({ "lib-sparse.glsl" }, R"(
uniform SamplerSparse probe;
vec4 evaluate(vec4 x)
{
  SparseCoord coord;
  coord.tex_coord = vec2(0.5);
  coord.dfdx = vec2(0.001, 0.0005);
  coord.dfdy = vec2(0.0002, 0.003);
  coord.lod = x.x;
  coord.material_lod_mask = uint(x.y);
  vec2 dfdx, dfdy;
  textureSparseQueryGrad(dfdx, dfdy, probe, coord);
  return vec4(dfdx, dfdy);
})",
        inputs,
        [](unsigned program) {
            glUniform1i(glGetUniformLocation(program, "material_lod_check_needed"), 1);
            // Shift by 4, keep four bits, force none: the material masks 0x80 and 0x60 become 8
            // and 6 for this texture.
            glUniform3ui(glGetUniformLocation(program, "probe.lod_mask_select"), 4u, 0xFu, 0u);
            // The tile is wider than it is high, so a swap of the axes would change the expected
            // derivatives.
            glUniform2f(glGetUniformLocation(program, "uvtile_inverse_size"), 1.0f / 1024, 1.0f / 512);
            glUniform1f(glGetUniformLocation(program, "uvtile_lod_bias"), 1.0f);
        },
        { { "FEATURES", "#define FEATURE_SPARSE_TEXTURE\n" } });
    ASSERT_EQ(outputs.size(), 2u);
    // 2^(3 - bias) texels of the tile, one axis each: no anisotropy on a substituted level.
    EXPECT_EQ(outputs[0], (Vec4 { 4.0f / 1024, 0.0f, 0.0f, 4.0f / 512 }));
    // Passed through untouched, hence the exact comparison. In the substituted case the values are
    // fractions with powers of two, which floats also hold exactly.
    EXPECT_EQ(outputs[1], (Vec4 { 0.001f, 0.0005f, 0.0002f, 0.003f }));
}

} // namespace
