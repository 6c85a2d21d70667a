#include "oglutils/src/OglProgram.h"
#include "oglutils/tests/annotations/GlslangValidator.h"
#include "shaders/src/ShaderVariant.h"
#include "shaders/tests/SkeletonFixture.h"

#include <QFile>
#include <cmath>

namespace Qvx::ShadersTest {

namespace OGL = Qvx::OGLHelpers;

namespace {

struct VariantCase
{
    int variant;
    bool tessellated;
};

std::vector<VariantCase> everyVariant()
{
    std::vector<VariantCase> cases;
    for (bool tessellated : { false, true })
        for (int v = 0; v < OGL::shaderVariantCount; ++v)
            cases.push_back({ v, tessellated });
    return cases;
}

std::string variantCaseName(const ::testing::TestParamInfo<VariantCase>& info)
{
    std::string name = OGL::shaderSkeletonUrls[size_t(info.param.variant)] + std::strlen("qt:///");
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name + (info.param.tessellated ? "_tessellated" : "_standard");
}

const char* const glslangStage[] = { "vert", "tesc", "tese", "geom", "frag" };

void setFloat(GLuint program, const char* name, float value)
{
    glUniform1f(glGetUniformLocation(program, name), value);
}
void setInt(GLuint program, const char* name, int value)
{
    glUniform1i(glGetUniformLocation(program, name), value);
}
void setVec3(GLuint program, const char* name, float x, float y, float z)
{
    glUniform3f(glGetUniformLocation(program, name), x, y, z);
}
void setVec4(GLuint program, const char* name, float x, float y, float z, float w)
{
    glUniform4f(glGetUniformLocation(program, name), x, y, z, w);
}
void setMatrix(GLuint program, const char* name, const std::array<float, 16>& columnMajor)
{
    glUniformMatrix4fv(glGetUniformLocation(program, name), 1, GL_FALSE, columnMajor.data());
}

constexpr std::array<float, 16> identity = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
// UV [0, 1] to clip [-1, 1].
constexpr std::array<float, 16> uvToClip = { 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1 };

} // namespace

class EveryVariant : public SkeletonTest, public ::testing::WithParamInterface<VariantCase>
{
};

// Every stage the skeleton assembles is valid GLSL for the reference compiler, and the program links on the
// driver; the tessellated build has its two tessellation stages and a vertex stage without clip position.
TEST_P(EveryVariant, BuildsAroundASampleShader)
{
    const auto [variant, tessellated] = GetParam();
    OglUtils::OglProgramErrors errors;
    OGL::ShaderDescriptions descriptions;
    const OglUtils::OglProgram* program = build(variant, tessellated, sampleUserShader, &errors, &descriptions);
    EXPECT_NE(program, nullptr) << errors.vertexLog << errors.fragmentLog << errors.linkLog;
    EXPECT_EQ(errors.status, 0);

    const bool tessellation = tessellated && variant != OGL::Visibility;
    for (int stage = 0; stage < OGL::shaderStageCount; ++stage) {
        const bool wanted = stage == 0 || stage == 4 || (tessellation && (stage == 1 || stage == 2));
        EXPECT_EQ(!descriptions[size_t(stage)].source.isEmpty(), wanted) << stage;
        if (descriptions[size_t(stage)].source.isEmpty())
            continue;
        EXPECT_EQ(
            AssemblyTest::glslangRejection(descriptions[size_t(stage)].source, glslangStage[stage]).toStdString(), "")
            << glslangStage[stage];
        EXPECT_TRUE(descriptions[size_t(stage)].errors.isEmpty()) << glslangStage[stage];
    }
    EXPECT_EQ(descriptions[0].source.contains(QLatin1String("#if 1\n#define VERT_NOCLIPPOS")), tessellation);
    // The user's file is spliced into the fragment stage of every pass but the visibility one.
    EXPECT_EQ(descriptions[4].source.contains(QLatin1String("uniform vec3 test_albedo;")), variant != OGL::Visibility);
}

// Without `shade` the passes that call it do not compile; the visibility pass does not use the user's code.
TEST_P(EveryVariant, WithoutShadeOnlyTheVisibilityPassBuilds)
{
    const auto [variant, tessellated] = GetParam();
    OglUtils::OglProgramErrors errors;
    const OglUtils::OglProgram* program = build(variant, tessellated, "uniform float unused_value;\n", &errors);
    if (variant == OGL::Visibility) {
        EXPECT_NE(program, nullptr) << errors.fragmentLog;
    } else {
        EXPECT_EQ(program, nullptr);
        EXPECT_EQ(errors.status, int(OglUtils::OglProgramErrors::CompileFailed));
        EXPECT_NE(errors.fragmentLog.find("shade"), std::string::npos) << errors.fragmentLog;
    }
}

INSTANTIATE_TEST_SUITE_P(Skeletons, EveryVariant, ::testing::ValuesIn(everyVariant()), variantCaseName);

TEST(SkeletonTables, SuffixesAndKeysFollowTheSkeletons)
{
    const char* const urls[] = { "qt:///shader-skeleton", "qt:///shader-shadow-skeleton",
        "qt:///shader-visibility-skeleton", "qt:///shader-sss-skeleton", "qt:///shader-sss-spec-emissive-skeleton",
        "qt:///shader-sss-composite-skeleton" };
    const char* const vertexKeys[] = { "last_valid_vertex_source", "last_valid_vertex_source_shadow",
        "last_valid_vertex_source_visibility", "last_valid_vertex_source_sss",
        "last_valid_vertex_source_sss_spec_emissive", "last_valid_vertex_source_sss_composite" };
    const char* const fragmentKeys[] = { "last_valid_fragment_source", "last_valid_fragment_source_shadow",
        "last_valid_fragment_source_visibility", "last_valid_fragment_source_sss",
        "last_valid_fragment_source_sss_spec_emissive", "last_valid_fragment_source_sss_composite" };
    for (int v = 0; v < OGL::shaderVariantCount; ++v) {
        EXPECT_STREQ(OGL::shaderSkeletonUrls[size_t(v)], urls[v]);
        EXPECT_EQ(OGL::lastValidVertexSourceName(v), QLatin1String(vertexKeys[v]));
        EXPECT_EQ(OGL::lastValidFragmentSourceName(v), QLatin1String(fragmentKeys[v]));
        // Each family's files are in the resources: four stages, the visibility pass two.
        for (const char* stage : { ".vert.glsl", ".ctrl.glsl", ".eval.glsl", ".frag.glsl" }) {
            const bool tessellation = std::strcmp(stage, ".ctrl.glsl") == 0 || std::strcmp(stage, ".eval.glsl") == 0;
            const QString path = QStringLiteral(":/") + QString::fromLatin1(urls[v] + 6) + stage;
            EXPECT_EQ(QFile::exists(path), !(tessellation && v == OGL::Visibility)) << path.toStdString();
        }
        EXPECT_FALSE(QFile::exists(QStringLiteral(":/") + QString::fromLatin1(urls[v] + 6) + ".geom.glsl"));
    }
}

// "CUSTOM_COMPUTE_VERTEX_POSITION" anywhere in the bytes, even in a comment, imports the user's file into the
// vertex stage; a real computeVertexPosition then places the vertices.
TEST_F(SkeletonTest, CustomVertexPositionComesFromTheUserFile)
{
    EXPECT_EQ(OGL::skeletonDefines(0, false, "memory:/x/user.glsl", "void shade(V2F i) {}").at("USER_VERT"), "");
    EXPECT_EQ(OGL::skeletonDefines(0, false, "memory:/x/user.glsl", "// CUSTOM_COMPUTE_VERTEX_POSITION later\n")
                  .at("USER_VERT"),
        "import memory:/x/user.glsl");
    EXPECT_EQ(OGL::skeletonDefines(0, true, "u", "").at("VERT_NOCLIPPOS"), "1");
    EXPECT_EQ(OGL::skeletonDefines(0, false, "u", "").at("VERT_NOCLIPPOS"), "0");
    EXPECT_EQ(OGL::skeletonDefines(OGL::Visibility, true, "u", "").at("VERT_NOCLIPPOS"), "0");

    // The user's vertex position squeezes the quad into the left half of the target.
    const QByteArray custom = QByteArray(sampleUserShader) + R"(
#define CUSTOM_COMPUTE_VERTEX_POSITION
#ifdef VERTEX_SHADER
vec4 computeVertexPosition() { return vec4(in_position.x * 0.5 - 0.5, in_position.y, 0.0, 1.0); }
#endif
)";
    // The user's file also enters the vertex stage, where V2F does not exist: shade must be fragment-only.
    QByteArray guarded = custom;
    guarded.replace("void shade(V2F inputs)", "#ifndef VERTEX_SHADER\nvoid shade(V2F inputs)");
    guarded.replace("  sssCoefficientsOutput(test_sss);\n}\n", "  sssCoefficientsOutput(test_sss);\n}\n#endif\n");
    OglUtils::OglProgramErrors errors;
    OglUtils::OglProgram* program = build(0, false, guarded, &errors);
    ASSERT_NE(program, nullptr) << errors.vertexLog << errors.fragmentLog;
    const GLuint target = draw(program, fullScreenQuad(), false, 8, GL_RGBA32F, [](GLuint p) {
        setMatrix(p, "mvp_matrix", identity);
        setVec3(p, "test_emissive", 1, 1, 1);
    });
    const auto pixels = readFloat(target, 8);
    for (int x = 0; x < 8; ++x)
        EXPECT_FLOAT_EQ(pixels[size_t(3 * 8 + x)][0], x < 4 ? 1.f : 0.f) << x;
}

// Quick mask: while the selection is edited a 0.3 / 0.7 checkerboard of 32 cells per UV unit is mixed in with
// weight 0.15; otherwise the colour goes toward black by 1 - the selection's red.
TEST_F(SkeletonTest, QuickMaskOfTheColourPass)
{
    OglUtils::OglProgram* program = build(0, false, sampleUserShader);
    ASSERT_NE(program, nullptr);
    GLuint selection = 0;
    glGenTextures(1, &selection);
    textures.push_back(selection);
    auto setSelection = [&](float red) {
        glActiveTexture(GL_TEXTURE0 + 4);
        glBindTexture(GL_TEXTURE_2D, selection);
        const float texel[4] = { red, 0, 0, 1 };
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glActiveTexture(GL_TEXTURE0);
    };
    const int size = 64;
    auto render = [&](bool edited, float red) {
        setSelection(red);
        const GLuint target = draw(program, fullScreenQuad(), false, size, GL_RGBA32F, [&](GLuint p) {
            setMatrix(p, "mvp_matrix", identity);
            setVec3(p, "test_emissive", 0.8f, 0.4f, 0.2f);
            setInt(p, "qvx_has_selection", 1);
            setInt(p, "qvx_selection_is_edited", edited ? 1 : 0);
            setInt(p, "qvx_selection_tex", 4);
        });
        return readFloat(target, size);
    };

    const auto checker = render(true, 1.f);
    int greys[2] = { 0, 0 };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const int gx = std::fmod(32.f * u, 1.f) <= 0.5f ? 1 : 0;
            const int gy = std::fmod(32.f * v, 1.f) <= 0.5f ? 1 : 0;
            const float grey = gx != gy ? 0.7f : 0.3f;
            ++greys[gx != gy];
            const auto& p = checker[size_t(y * size + x)];
            ASSERT_NEAR(p[0], 0.85f * 0.8f + 0.15f * grey, 1e-5) << x << "," << y;
            ASSERT_NEAR(p[2], 0.85f * 0.2f + 0.15f * grey, 1e-5) << x << "," << y;
            ASSERT_FLOAT_EQ(p[3], 1.f);
        }
    }
    EXPECT_EQ(greys[0], greys[1]);

    // Not edited: a selection red of 0.25 keeps a quarter of the colour.
    const auto masked = render(false, 0.25f);
    EXPECT_NEAR(masked[100][0], 0.2f, 1e-5);
    EXPECT_NEAR(masked[100][1], 0.1f, 1e-5);
    EXPECT_NEAR(masked[100][2], 0.05f, 1e-5);
}

// The visibility pass thins alpha-tested fragments by a hash of UV 0, about one in two, and only then.
TEST_F(SkeletonTest, VisibilityHashDiscardsAboutHalfOnlyWhenAlphaTested)
{
    OglUtils::OglProgram* program = build(OGL::Visibility, false, sampleUserShader);
    ASSERT_NE(program, nullptr);
    const int size = 64;
    auto discardedCount = [&](bool alphaTest) {
        GLuint target = 0;
        glGenTextures(1, &target);
        textures.push_back(target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32UI, size, size);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        const GLuint sentinel[4] = { 0xdeadu, 0xdeadu, 0xdeadu, 0xdeadu };
        glClearBufferuiv(GL_COLOR, 0, sentinel);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Draw into the cleared texture: attach it again through the fixture's path.
        glUseProgram(program->id());
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, size, size);
        glBindVertexArray(vao);
        const auto quad = fullScreenQuad();
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quad.size() * sizeof(TestVertex)), quad.data(), GL_STATIC_DRAW);
        const GLint position = glGetAttribLocation(program->id(), "in_position");
        const GLint uv = glGetAttribLocation(program->id(), "in_uv0");
        glEnableVertexAttribArray(GLuint(position));
        glVertexAttribPointer(GLuint(position), 4, GL_FLOAT, GL_FALSE, sizeof(TestVertex), nullptr);
        glEnableVertexAttribArray(GLuint(uv));
        glVertexAttribPointer(GLuint(uv), 2, GL_FLOAT, GL_FALSE, sizeof(TestVertex),
            reinterpret_cast<const void*>(offsetof(TestVertex, uv)));
        setMatrix(program->id(), "mvp_matrix", identity);
        setInt(program->id(), "qvx_alpha_test", alphaTest ? 1 : 0);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        std::vector<std::array<GLuint, 4>> pixels(size_t(size * size));
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        int discarded = 0;
        for (const auto& p : pixels)
            discarded += p[0] == 0xdeadu ? 1 : 0;
        return discarded;
    };
    EXPECT_EQ(discardedCount(false), 0);
    const int discarded = discardedCount(true);
    EXPECT_GT(discarded, size * size * 4 / 10);
    EXPECT_LT(discarded, size * size * 6 / 10);
}

// In the 2D view the mesh is laid out by UV 0 whatever its positions, also through the tessellation stages
// (and displacement is not applied there).
TEST_F(SkeletonTest, TwoDimensionalViewIsLaidOutByUvSet0)
{
    // Positions far outside the view; UV 0 covers the lower-left half of the target.
    const std::vector<TestVertex> triangle = {
        { { 50, 50, 50, 1 }, { 0, 0 } },
        { { 60, 50, 50, 1 }, { 1, 0 } },
        { { 50, 60, 50, 1 }, { 0, 1 } },
    };
    for (bool tessellated : { false, true }) {
        OglUtils::OglProgram* program = build(0, tessellated, sampleUserShader);
        ASSERT_NE(program, nullptr);
        const GLuint target = draw(program, triangle, tessellated, 16, GL_RGBA32F, [&](GLuint p) {
            setMatrix(p, "mvp_matrix", uvToClip);
            setInt(p, "isTextureView", 1);
            setVec3(p, "test_emissive", 1, 1, 1);
            setFloat(p, "tess_subdivision_count", 3.f);
            setFloat(p, "tess_displacement_amount", 100.f);
        });
        const auto pixels = readFloat(target, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (x + y == 15)
                    continue; // on the diagonal
                EXPECT_FLOAT_EQ(pixels[size_t(y * 16 + x)][0], x + y < 15 ? 1.f : 0.f)
                    << x << "," << y << (tessellated ? " tessellated" : "");
            }
    }
}

// Tessellation mode 1: each outer level is the edge's world length times tess_edge_invlength, between 1 and
// 64. Counted as primitives generated against fixed levels of mode 0.
TEST_F(SkeletonTest, EdgeLengthTessellationLevels)
{
    OglUtils::OglProgram* program = build(0, true, sampleUserShader);
    ASSERT_NE(program, nullptr);
    GLuint query = 0;
    glGenQueries(1, &query);
    auto primitives = [&](const std::vector<TestVertex>& patch, int mode, float invLength, float count) {
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        draw(program, patch, true, 8, GL_RGBA32F, [&](GLuint p) {
            setMatrix(p, "mvp_matrix", identity);
            setInt(p, "tess_mode", mode);
            setFloat(p, "tess_edge_invlength", invLength);
            setFloat(p, "tess_subdivision_count", count);
        });
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint generated = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &generated);
        return generated;
    };
    const float h = 200.f * std::sqrt(3.f) / 2.f;
    const std::vector<TestVertex> equilateral = {
        { { 0, 0, 0, 1 }, { 0, 0 } },
        { { 200, 0, 0, 1 }, { 1, 0 } },
        { { 100, h, 0, 1 }, { 0, 1 } },
    };
    const std::vector<TestVertex> point = {
        { { 3, 3, 3, 1 }, { 0, 0 } },
        { { 3, 3, 3, 1 }, { 1, 0 } },
        { { 3, 3, 3, 1 }, { 0, 1 } },
    };
    EXPECT_EQ(primitives(point, 0, 0, 1), 1u);
    EXPECT_EQ(primitives(point, 1, 1, 0), 1u); // length 0 gives level 1
    const GLuint at64 = primitives(equilateral, 0, 0, 64);
    EXPECT_GT(at64, 1000u);
    EXPECT_EQ(primitives(equilateral, 1, 1, 0), at64); // 200 capped at 64
    EXPECT_EQ(primitives(equilateral, 1, 0.05f, 0), primitives(equilateral, 0, 0, 10)); // 200 x 0.05
    glDeleteQueries(1, &query);
}

namespace {

// A perspective projection (fovy 60 degrees, aspect 1, near 0.1, far 100) and its inverse, column-major.
struct Projection
{
    std::array<float, 16> matrix {};
    std::array<float, 16> inverse {};
};

Projection perspective()
{
    const float f = 1.f / std::tan(float(M_PI) / 6.f), n = 0.1f, fa = 100.f;
    const float a = (fa + n) / (n - fa), b = 2.f * fa * n / (n - fa);
    Projection p;
    p.matrix[0] = f;
    p.matrix[5] = f;
    p.matrix[10] = a;
    p.matrix[11] = -1.f;
    p.matrix[14] = b;
    // (X, Y, Z, W) -> (X / f, Y / f, -W, (Z + a W) / b)
    p.inverse[0] = 1.f / f;
    p.inverse[5] = 1.f / f;
    p.inverse[14] = -1.f;
    p.inverse[11] = 1.f / b;
    p.inverse[15] = a / b;
    return p;
}

// A float texture of `channels` (1 or 4) components per texel on the given unit, square, linearly
// filtered and clamped to its edges; kept in `owned` for deletion.
void sssTexture(std::vector<GLuint>& owned, int unit, GLenum format, const std::vector<float>& texels, int channels)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    owned.push_back(t);
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, t);
    const int side = int(std::lround(std::sqrt(double(texels.size() / size_t(channels)))));
    glTexImage2D(
        GL_TEXTURE_2D, 0, GLint(format), side, side, 0, channels == 4 ? GL_RGBA : GL_RED, GL_FLOAT, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);
}

// The composite's uniforms over the diffuse (unit 1), depth (unit 2) and blue-noise (unit 3) textures.
void setSssUniforms(GLuint p, const Projection& projection, const std::array<float, 4>& sss, bool view2d, int type)
{
    setMatrix(p, "mvp_matrix", identity);
    setMatrix(p, "qvx_sss_proj", projection.matrix);
    setMatrix(p, "qvx_sss_proj_inverse", projection.inverse);
    setInt(p, "qvx_sss_diffuse", 1);
    setInt(p, "qvx_sss_depth", 2);
    setInt(p, "qvx_blue_noise_tex", 3);
    setInt(p, "is2DView", view2d ? 1 : 0);
    setInt(p, "sssType", type);
    setVec3(p, "test_albedo", 0.5f, 0.25f, 1.f);
    setVec4(p, "test_sss", sss[0], sss[1], sss[2], sss[3]);
}

} // namespace

// The composite multiplies the albedo by the scattered diffuse light: over a flat diffuse frame the
// normalised convolution gives the diffuse itself back, so the result is albedo x diffuse; without a
// scattering mask, or in the 2D view, the diffuse texel is used unchanged.
TEST_F(SkeletonTest, SubsurfaceCompositeOfAFlatDiffuseIsAlbedoTimesDiffuse)
{
    OglUtils::OglProgramErrors errors;
    OglUtils::OglProgram* program = build(OGL::SssComposite, false, sampleUserShader, &errors);
    ASSERT_NE(program, nullptr) << errors.fragmentLog;
    const int size = 16;
    std::vector<float> diffuse;
    for (int i = 0; i < size * size; ++i)
        diffuse.insert(diffuse.end(), { 0.2f, 0.4f, 0.6f, 1.f });
    sssTexture(textures, 1, GL_RGBA32F, diffuse, 4);
    sssTexture(textures, 2, GL_R32F, std::vector<float>(size_t(size * size), 0.5f), 1);
    sssTexture(textures, 3, GL_R32F, { 0.f }, 1);
    const Projection projection = perspective();

    struct Case
    {
        const char* name;
        std::array<float, 4> sss;
        bool view2d;
    };
    const Case cases[] = {
        { "scattering", { 0.05f, 0.05f, 0.05f, 1.f }, false },
        { "one radius per channel", { 0.2f, 0.001f, 0.05f, 1.f }, false },
        { "no mask", { 0.05f, 0.05f, 0.05f, 0.f }, false },
        { "2D view", { 0.05f, 0.05f, 0.05f, 1.f }, true },
    };
    for (const Case& c : cases) {
        const GLuint target = draw(program, fullScreenQuad(), false, size, GL_RGBA32F,
            [&](GLuint p) { setSssUniforms(p, projection, c.sss, c.view2d, 0); });
        const auto pixels = readFloat(target, size);
        for (size_t i = 0; i < pixels.size(); ++i) {
            ASSERT_NEAR(pixels[i][0], 0.1f, 1e-4) << c.name << " " << i;
            ASSERT_NEAR(pixels[i][1], 0.1f, 1e-4) << c.name << " " << i;
            ASSERT_NEAR(pixels[i][2], 0.6f, 1e-4) << c.name << " " << i;
        }
    }
}

namespace {

// The screen-space scattering written out in C++ on doubles: a frame of diffuse light (mask in alpha) and
// depth, linear sampling clamped to the edges as the GL samplers do.
class SssReference
{
public:
    SssReference(int size, std::vector<std::array<float, 4>> diffuse, std::vector<float> depth, Projection projection)
        : size_(size)
        , diffuse_(std::move(diffuse))
        , depth_(std::move(depth))
        , p_(projection)
    {
    }

    // The composite at pixel (x, y) for converted coefficients d (rgb distances, a mask), N samples and the
    // blue-noise value.
    std::array<double, 3> at(int x, int y, const std::array<double, 4>& d, int n, double noise) const
    {
        const Vec2 t { (x + 0.5) / size_, (y + 0.5) / size_ };
        const std::array<double, 4> centre = diffuseAt(t);
        std::array<double, 3> result { centre[0], centre[1], centre[2] };
        if (d[3] <= 0.0)
            return result;
        const Vec3 position = positionAt(t);
        const double scale = 1.0 / (p_.matrix[11] * position[2] + p_.matrix[15]);
        const double dmax = std::max({ d[0], d[1], d[2] }), dmin = std::min({ d[0], d[1], d[2] });
        const double dz = dmax * scale;
        const double m[4] = { p_.matrix[0], p_.matrix[1], p_.matrix[4], p_.matrix[5] }; // columns
        if ((m[0] * m[3] - m[2] * m[1]) * dz < 1e-4)
            return result;
        const double golden = (1.0 + std::sqrt(5.0)) / 2.0;
        std::array<double, 3> sum {}, weight {};
        for (int i = 0; i < n; ++i) {
            const double u = (i + 0.5) / n;
            const double theta = 2.0 * M_PI * (golden * i + noise);
            const Vec2 direction { m[0] * std::cos(theta) + m[2] * std::sin(theta),
                m[1] * std::cos(theta) + m[3] * std::sin(theta) };
            for (int k = 0; k < 3; ++k) {
                // One radius for all channels unless the colour is saturated.
                const double dzk = 2.0 * dmin * n >= dmax ? dz : d[size_t(k)] * scale;
                const double rho = -3.0 * dzk * std::log(u);
                const Vec2 c { t[0] + rho * direction[0], t[1] + rho * direction[1] };
                const std::array<double, 4> sample = diffuseAt(c);
                const Vec3 there = positionAt(c);
                const double delta = std::sqrt((position[0] - there[0]) * (position[0] - there[0])
                    + (position[1] - there[1]) * (position[1] - there[1])
                    + (position[2] - there[2]) * (position[2] - there[2]));
                if (delta <= 0.0 && dzk == dz)
                    continue;
                const double density = std::exp(-rho / (3.0 * dzk)) / (6.0 * M_PI * dzk * rho);
                const double w = sample[3] / density * profile(delta, d[size_t(k)]);
                sum[size_t(k)] += w * sample[size_t(k)];
                weight[size_t(k)] += w;
            }
        }
        for (size_t k = 0; k < 3; ++k)
            result[k] = weight[k] < 1e-5 ? centre[k] : sum[k] / weight[k];
        return result;
    }

private:
    using Vec2 = std::array<double, 2>;
    using Vec3 = std::array<double, 3>;

    static double profile(double r, double d)
    {
        d = std::max(d, 1e-4);
        return (std::exp(-r / d) + std::exp(-r / (3.0 * d))) / std::max(1e-5, 8.0 * M_PI * d * r);
    }

    // Bilinear weights of the texels around a coordinate, clamped to the edges.
    template <typename F> void linear(const Vec2& c, F&& texel) const
    {
        const double u = c[0] * size_ - 0.5, v = c[1] * size_ - 0.5;
        const double u0 = std::floor(u), v0 = std::floor(v);
        const double a = u - u0, b = v - v0;
        auto clampIndex = [this](double i) { return std::clamp(int(i), 0, size_ - 1); };
        const int x0 = clampIndex(u0), x1 = clampIndex(u0 + 1), y0 = clampIndex(v0), y1 = clampIndex(v0 + 1);
        texel(y0 * size_ + x0, (1 - a) * (1 - b));
        texel(y0 * size_ + x1, a * (1 - b));
        texel(y1 * size_ + x0, (1 - a) * b);
        texel(y1 * size_ + x1, a * b);
    }
    std::array<double, 4> diffuseAt(const Vec2& c) const
    {
        std::array<double, 4> out {};
        linear(c, [&](int i, double w) {
            for (size_t k = 0; k < 4; ++k)
                out[k] += w * diffuse_[size_t(i)][k];
        });
        return out;
    }
    Vec3 positionAt(const Vec2& c) const
    {
        double depth = 0;
        linear(c, [&](int i, double w) { depth += w * depth_[size_t(i)]; });
        const double ndc[4] = { c[0] * 2 - 1, c[1] * 2 - 1, depth * 2 - 1, 1 };
        double p[4] = {};
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                p[row] += p_.inverse[size_t(col * 4 + row)] * ndc[col];
        return { p[0] / p[3], p[1] / p[3], p[2] / p[3] };
    }

    int size_;
    std::vector<std::array<float, 4>> diffuse_;
    std::vector<float> depth_;
    Projection p_;
};

} // namespace

// Over a frame whose light, mask and depth vary, the composite agrees with the scattering written out in
// C++, on both paths (one radius, and one radius per channel for a saturated colour).
TEST_F(SkeletonTest, SubsurfaceCompositeMatchesAReferenceOverAVaryingFrame)
{
    OglUtils::OglProgramErrors errors;
    OglUtils::OglProgram* program = build(OGL::SssComposite, false, sampleUserShader, &errors);
    ASSERT_NE(program, nullptr) << errors.fragmentLog;
    const int size = 16;
    std::vector<std::array<float, 4>> diffuse;
    std::vector<float> flatDiffuse, depth;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::array<float, 4> texel = { 0.1f + 0.8f * float(x) / 15.f, 0.9f - 0.7f * float(y) / 15.f,
                0.5f + 0.4f * std::sin(0.9f * float(x + 2 * y)), (x * 3 + y) % 7 == 0 ? 0.f : 1.f };
            diffuse.push_back(texel);
            flatDiffuse.insert(flatDiffuse.end(), texel.begin(), texel.end());
            depth.push_back(0.5f + 0.004f * float(x) - 0.003f * float(y));
        }
    }
    sssTexture(textures, 1, GL_RGBA32F, flatDiffuse, 4);
    sssTexture(textures, 2, GL_R32F, depth, 1);
    sssTexture(textures, 3, GL_R32F, { 0.f }, 1);
    const Projection projection = perspective();
    const SssReference reference(size, diffuse, depth, projection);
    const double noise = 0.5 / 65536.0; // an all-zero blue-noise texel, random seed 0
    const std::array<double, 3> albedo { 0.5, 0.25, 1.0 };

    struct Case
    {
        const char* name;
        std::array<float, 4> sss;
        int type; // 1 skin: the coefficients are divided by (3.5 a - 3.8) a + 2.54 per channel; 2 unchanged
    };
    const Case cases[] = {
        { "one radius", { 0.004f, 0.003f, 0.002f, 1.f }, 2 },
        { "one radius, skin", { 0.004f, 0.004f, 0.004f, 1.f }, 1 },
        { "one radius per channel", { 0.01f, 0.0001f, 0.003f, 1.f }, 2 },
    };
    for (const Case& c : cases) {
        std::array<double, 4> d { c.sss[0], c.sss[1], c.sss[2], c.sss[3] };
        if (c.type == 1) {
            for (size_t k = 0; k < 3; ++k)
                d[k] /= (3.5 * albedo[k] - 3.8) * albedo[k] + 2.54;
        }
        const GLuint target = draw(program, fullScreenQuad(), false, size, GL_RGBA32F,
            [&](GLuint p) { setSssUniforms(p, projection, c.sss, false, c.type); });
        const auto pixels = readFloat(target, size);
        double largest = 0, moved = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::array<double, 3> expected = reference.at(x, y, d, 16, noise);
                const auto& pixel = pixels[size_t(y * size + x)];
                for (size_t k = 0; k < 3; ++k) {
                    const double want = albedo[k] * expected[k];
                    EXPECT_NEAR(pixel[k], want, 1e-4) << c.name << " pixel " << x << "," << y << " channel " << k;
                    largest = std::max(largest, std::abs(pixel[k] - want));
                    moved = std::max(moved, std::abs(want - albedo[k] * diffuse[size_t(y * size + x)][k]));
                }
            }
        }
        // The frame is not flat: scattering visibly changes the light, so the comparison means something.
        EXPECT_GT(moved, 0.05) << c.name;
        RecordProperty(c.name, std::to_string(largest));
    }
}

} // namespace Qvx::ShadersTest
