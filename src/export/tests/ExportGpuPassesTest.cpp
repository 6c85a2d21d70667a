// The export's GPU passes on 8 x 8 inputs, read back and compared with a numpy model of their formulas
// (data/export_pass_model.py), plus the cases the model does not need: what makes a pass give nothing, the
// output formats, and the pinned values of a few texels.

#include "export/src/ExportGpuPasses.h"

#include "ExportGlFixture.h"
#include "export/src/ExportShaderInput.h"
#include "oglutils/src/ShaderDescription.h"
#include "oglutils/tests/annotations/GlslangValidator.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using namespace Qvx;
using namespace ExportTest;

namespace {

constexpr int kSize = 8;
using Texels = std::vector<float>; // 8 x 8 RGBA, row 0 first

// A small deterministic generator: the same inputs on every run.
struct Lcg
{
    uint32_t state;
    float next()
    {
        // The product wraps modulo 2^32, which is defined for unsigned integers. The top 24 bits
        // are kept because a float holds them exactly, so the result lies in [0, 1) and never
        // rounds up to 1. Seed 1 gives state 1015568748, then 3967065 / 16777216, about 0.2365.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
};

Texels channelTexels(uint32_t seed)
{
    Lcg lcg { seed };
    Texels t(kSize * kSize * 4);
    for (float& v : t)
        v = lcg.next();
    // Texel 0 is uncovered and empty, texel 1 fully covered.
    for (int c = 0; c < 4; ++c)
        t[std::size_t(c)] = 0.f;
    // Components 5 and 7 are green and alpha of texel 1; its red and blue keep their random
    // values.
    t[5] = 1.f;
    t[7] = 1.f;
    return t;
}

// Premultiplied normals with their coverage, one texel uncovered.
Texels normalTexels(uint32_t seed)
{
    Lcg lcg { seed };
    Texels t(kSize * kSize * 4);
    for (int i = 0; i < kSize * kSize; ++i) {
        // x and y lie in [-0.6, 0.6) and z in [0.4, 1), so the length is at least 0.4 and the
        // division below can't hit zero. The normals also always point out of the surface.
        float x = lcg.next() * 1.2f - 0.6f, y = lcg.next() * 1.2f - 0.6f, z = 0.4f + lcg.next() * 0.6f;
        const float len = std::sqrt(x * x + y * y + z * z);
        // Texel 2 is the uncovered one and texel 3 the fully covered one. Both skip the draw from
        // the generator, so changing which texels are special shifts the values of all later ones.
        const float a = i == 2 ? 0.f : i == 3 ? 1.f : 0.3f + 0.7f * lcg.next();
        const float n[3] = { x / len, y / len, z / len };
        // Maps the component from [-1, 1] to [0, 1] and then multiplies by the coverage. A
        // component of 0 at coverage 0.5 is stored as 0.25, and the uncovered texel becomes all
        // zero.
        for (int c = 0; c < 3; ++c)
            t[std::size_t(i * 4 + c)] = a * (n[c] * 0.5f + 0.5f);
        t[std::size_t(i * 4 + 3)] = a;
    }
    return t;
}

Texels gradientTexels(uint32_t seed)
{
    Lcg lcg { seed };
    Texels t(kSize * kSize * 4, 0.f);
    for (int i = 0; i < kSize * kSize; ++i) {
        // Signed slopes in [-100, 100) in red and green; blue and alpha stay 0. Values outside [0,
        // 1] survive the upload because the texture is RGBA32F.
        t[std::size_t(i * 4)] = lcg.next() * 200.f - 100.f;
        t[std::size_t(i * 4 + 1)] = lcg.next() * 200.f - 100.f;
    }
    return t;
}

OglUtils::OglTextureDesc rgba32f()
{
    OglUtils::OglTextureDesc desc;
    desc.width = desc.height = kSize;
    desc.internalFormat = GL_RGBA32F;
    return desc;
}

// One run of one pass, used both to drive the GPU and to fill the model's manifest. The cases are
// brace-initialised by position, so a member added or moved here changes the meaning of every list
// below. An empty optional means that the source is absent, which differs from a texture of zeros.
struct PassCase
{
    const char* name;
    const char* pass; // "ao", "uber", "normal"
    int mode = 0; // uber mode
    int blending = 0;
    int syscoord = 0;
    bool directX = false;
    std::optional<Texels> in0, in1, base; // base: the mesh map
};

class ExportGpuPasses : public ExportGlTest
{
protected:
    // Runs the pass of `c` and returns its read-back, or nothing when the pass gave no texture.
    std::optional<Texels> run(const PassCase& c)
    {
        // Owns the uploaded inputs until the pass has run and been read back. ResolvedInput
        // carries the bare texture id, so destroying the owner earlier would leave the pass
        // sampling a deleted texture.
        std::vector<OglUtils::OglAutoTexture> owned;
        std::vector<ResolvedInput> inputs;
        // Pushes an entry for both inputs even when one is absent, so that in1 stays at index 1
        // when in0 is empty.
        for (const std::optional<Texels>* in : { &c.in0, &c.in1 }) {
            ResolvedInput input;
            if (*in) {
                owned.push_back(OglUtils::OglAutoTexture::create(rgba32f(), (*in)->data(), GL_RGBA));
                input.texture = owned.back().id();
                input.desc = owned.back().desc();
            }
            inputs.push_back(input);
        }
        ExportTextureSet set;
        // Sizes are given as powers of two: 2^3 = 8, which has to agree with kSize.
        set.sizeLog2 = QSize(3, 3);
        // One value serves both settings, as a case runs a single pass.
        set.aoBlending = set.normalBlending = c.blending;
        set.normalMapSyscoord = c.syscoord;
        OGLHelpers::SharedTexture meshMap;
        if (c.base)
            meshMap = OGLHelpers::SharedTexture::create(
                OGLHelpers::SharedTextureHandle::create(rgba32f(), c.base->data(), GL_RGBA));
        // Both callbacks ignore the usage, so the case's base stands for whichever mesh map the
        // pass asks for. They capture locals by reference, which holds because the pass finishes
        // inside this call.
        set.hasMeshMap = [&](MeshMapUsage) { return bool(meshMap); };
        set.meshMap = [&](MeshMapUsage, int, int) { return meshMap; };

        SharedGlTexture out;
        const std::string pass = c.pass;
        if (pass == "ao")
            out = generateMixedAO(data(), set, inputs);
        else if (pass == "uber")
            out = generateUberMap(data(), set, c.mode, inputs);
        else
            out = generateNormalMap(data(), set, inputs, c.directX);
        // Catches a GL error raised by the upload or the pass even when the texels happen to
        // match.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // A pass without a source gives no texture. Returning nothing keeps that apart from a
        // black image.
        if (!out)
            return std::nullopt;
        EXPECT_EQ(out->desc().width, uint32_t(kSize));
        EXPECT_EQ(internalFormatOf(out->id()), pass == "ao" ? GL_R8 : GL_RGBA32F);
        return readRgba(out->id(), kSize, kSize);
    }

    // The model's outputs for every case, in order.
    std::vector<Texels> model(const std::vector<PassCase>& cases)
    {
        // The fixture's address goes into the folder name to keep the files of different fixture
        // objects apart.
        const QString dir = QDir(testTempDir()).filePath(QStringLiteral("passes-%1").arg(quintptr(this)));
        QDir().mkpath(dir);
        // Writes the texels as raw native floats, 8 * 8 * 4 * 4 = 1024 bytes, and returns the path
        // for the manifest. An absent input becomes JSON null and makes no file. The QFile closes
        // on return, so the data is on disk before the script starts.
        auto write = [&](const std::optional<Texels>& t, const QString& name) -> QJsonValue {
            if (!t)
                return QJsonValue();
            const QString path = QDir(dir).filePath(name);
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char*>(t->data()), qint64(t->size() * sizeof(float)));
            return path;
        };
        QJsonArray manifest;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const PassCase& c = cases[i];
            const QString n = QString::number(i);
            // Files are named by the case's index, and the results are read back by the same
            // index, so the order of the cases ties everything together.
            manifest.append(QJsonObject { { "pass", c.pass }, { "mode", c.mode }, { "blending", c.blending },
                { "syscoord", c.syscoord }, { "directX", c.directX }, { "in0", write(c.in0, n + "-in0") },
                { "in1", write(c.in1, n + "-in1") }, { "base", write(c.base, n + "-base") },
                { "out", QDir(dir).filePath(n + "-out") } });
        }
        const QString manifestPath = QDir(dir).filePath(QStringLiteral("manifest.json"));
        QFile file(manifestPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(manifest).toJson());
        // Closed by hand because the object lives on to the end of the function, and buffered text
        // would not have reached the script yet.
        file.close();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(LIMNEX_TEST_DATA_DIR "/export_pass_model.py"), manifestPath });
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        std::vector<Texels> out;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            QFile result(QDir(dir).filePath(QString::number(i) + "-out"));
            // A missing or short result leaves -1 in the texels, so it doesn't pass for a
            // plausible black image.
            Texels t(kSize * kSize * 4, -1.f);
            if (result.open(QIODevice::ReadOnly))
                result.read(reinterpret_cast<char*>(t.data()), qint64(t.size() * sizeof(float)));
            out.push_back(t);
        }
        return out;
    }
};

} // namespace

TEST_F(ExportGpuPasses, ReadBacksMatchTheModelOfEachFormula)
{
    // Each texture has its own seed, so a pass that mixes up its inputs gives different texels
    // from the model.
    const Texels a = channelTexels(1), b = channelTexels(2), base = channelTexels(3);
    const Texels normals = normalTexels(4), baseNormals = normalTexels(5), gradient = gradientTexels(6);
    std::vector<PassCase> cases = {
        { "AO from the mesh map alone", "ao", 0, 4, 0, false, {}, {}, base },
        { "AO multiplied by the channel", "ao", 0, 4, 0, false, a, {}, base },
        { "AO replaced by the channel", "ao", 0, 1, 0, false, a, {}, base },
        { "AO with another blending ignores the channel", "ao", 0, 7, 0, false, a, {}, base },
        { "AO of the channel over white", "ao", 0, 4, 0, false, a, {}, {} },
        { "normal from height, mesh map and channel combined", "normal", 0, 26, 0, false, gradient, normals,
            baseNormals },
        { "the same in DirectX", "normal", 0, 26, 0, true, gradient, normals, baseNormals },
        { "normal channel replacing the mesh map", "normal", 0, 1, 0, false, gradient, normals, baseNormals },
        { "normal blending that ignores the channel", "normal", 0, 4, 0, false, gradient, normals, baseNormals },
        { "normal channel alone over a flat base", "normal", 0, 26, 0, false, {}, normals, {} },
        { "mesh map of a DirectX project", "normal", 0, 26, 1, false, {}, normals, baseNormals },
        { "height alone", "normal", 0, 26, 0, false, gradient, {}, {} },
    };
    // Runs all ten modes, 0 to 9, with both inputs set. The shared name is told apart by the mode
    // in the trace text.
    for (int mode = 0; mode <= 9; ++mode)
        cases.push_back({ "uber", "uber", mode, 0, 0, false, a, b, {} });
    cases.push_back({ "uber with no second input", "uber", 2, 0, 0, false, a, {}, {} });
    const std::vector<Texels> expected = model(cases);
    // The loop reads expected[i] unchecked, so the sizes must agree first.
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const PassCase& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        const std::optional<Texels> got = run(c);
        ASSERT_TRUE(got.has_value());
        const bool ao = std::string(c.pass) == "ao";
        // GL_R8 rounds to steps of 1/255, so half a step, about 0.00196, is unavoidable; 1e-4 is
        // added for arithmetic. The 32-bit float targets have no such rounding and get 2e-4.
        const float tolerance = ao ? 0.5f / 255.f + 1e-4f : 2e-4f;
        int mismatches = 0;
        // k runs over components: k = 13 is texel 3, component 1. Only the first four mismatches
        // of a case are reported, as one wrong formula could otherwise print up to 256 of them.
        for (std::size_t k = 0; k < got->size(); ++k) {
            if (ao && k % 4 != 0)
                continue; // GL_R8 stores R only
            if (std::fabs((*got)[k] - expected[i][k]) > tolerance && ++mismatches <= 4)
                ADD_FAILURE() << "texel " << k / 4 << " component " << k % 4 << ": " << (*got)[k] << " vs model "
                              << expected[i][k];
        }
    }
}

TEST_F(ExportGpuPasses, PinnedTexels)
{
    // Uncovered roughness (r 0, g 0) glosses at 0.7; metallic 0 gives 1/ior 0.6667; an unknown mode is red.
    Texels t(kSize * kSize * 4, 0.f);
    const auto at = [](const Texels& texels, int component) { return texels[std::size_t(component)]; };
    std::optional<Texels> gloss = run({ "gloss", "uber", 2, 0, 0, false, t, {}, {} });
    ASSERT_TRUE(gloss);
    EXPECT_NEAR(at(*gloss, 0), 0.7f, 1e-5f);
    std::optional<Texels> ior = run({ "ior", "uber", 6, 0, 0, false, t, {}, {} });
    ASSERT_TRUE(ior);
    EXPECT_NEAR(at(*ior, 0), 0.6667f, 1e-4f);
    // Mode 42 lies outside the 0 to 9 covered by the model test, and still has to give a texture
    // rather than nothing.
    std::optional<Texels> unknown = run({ "unknown", "uber", 42, 0, 0, false, t, {}, {} });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(at(*unknown, 0), 1.f);
    EXPECT_EQ(at(*unknown, 1), 0.f);
    EXPECT_EQ(at(*unknown, 2), 0.f);
    EXPECT_EQ(at(*unknown, 3), 1.f);

    // An AO mesh map texel (0.4, a 1) gives 0.4, a texel (0, a 0) gives 1.
    Texels base(kSize * kSize * 4, 0.f);
    base[0] = 0.4f;
    base[3] = 1.f;
    std::optional<Texels> ao = run({ "ao", "ao", 0, 4, 0, false, {}, {}, base });
    ASSERT_TRUE(ao);
    EXPECT_NEAR(at(*ao, 0), 0.4f, 0.5f / 255.f);
    // Component 4 is red of texel 1, which stays uncovered because only texel 0 was filled in.
    EXPECT_NEAR((*ao)[4], 1.f, 0.5f / 255.f);
}

TEST_F(ExportGpuPasses, DirectXAndOpenGLDifferOnlyInGreen)
{
    const Texels normals = normalTexels(9), gradient = gradientTexels(10);
    const auto opengl = run({ "gl", "normal", 0, 26, 0, false, gradient, normals, {} });
    const auto directx = run({ "dx", "normal", 0, 26, 0, true, gradient, normals, {} });
    ASSERT_TRUE(opengl && directx);
    for (std::size_t k = 0; k < opengl->size(); ++k) {
        // Component 1 is green: 0.25 in OpenGL has to come out as 0.75 in DirectX. The other
        // components, alpha included, must be equal.
        const float want = k % 4 == 1 ? 1.f - (*opengl)[k] : (*opengl)[k];
        EXPECT_NEAR((*directx)[k], want, 1e-5f) << k;
    }
}

TEST_F(ExportGpuPasses, PassesWithoutAnySourceGiveNothing)
{
    // Channel and mesh map are both absent here. With either one present the AO pass gives a
    // texture, as the model cases show.
    EXPECT_FALSE(run({ "no AO at all", "ao", 0, 4, 0, false, {}, {}, {} }));
    EXPECT_FALSE(run({ "no normal source at all", "normal", 0, 26, 0, false, {}, {}, {} }));
}

TEST_F(ExportGpuPasses, EveryExpandedProgramPassesTheReferenceCompiler)
{
    initExportPassResources();
    for (const char* program : { "ao-gen", "uber-gen", "normal-gen" }) {
        SCOPED_TRACE(program);
        OGLHelpers::ShaderDescriptions descriptions;
        const QString base = QStringLiteral("qt:///%1").arg(QLatin1String(program));
        // The paths fill five stage slots, vertex first and fragment last, with the three between
        // left empty. That is why the sources are read from descriptions[0] and descriptions[4].
        ASSERT_TRUE(OGLHelpers::loadShaderDescriptions(OGLHelpers::ShaderStagePaths { { base + ".vert.glsl", QString(),
                                                           QString(), QString(), base + ".frag.glsl" } },
            nullptr, descriptions));
        EXPECT_EQ(AssemblyTest::glslangRejection(descriptions[0].source, QStringLiteral("vert")), QString());
        EXPECT_EQ(AssemblyTest::glslangRejection(descriptions[4].source, QStringLiteral("frag")), QString());
    }
}

TEST_F(ExportGpuPasses, ShaderInputsSetTheirMembers)
{
    // The fragment shader reads every member it declares. GLSL linkers may drop an unused uniform,
    // whose location would then be -1 and spoil the checks below.
    OglUtils::OglProgram* program = data().programCache.program(R"(#version 430 core
in vec4 in_position;
void main() { gl_Position = in_position; }
)",
        R"(#version 430 core
struct Input { sampler2D tex; vec4 size; bool is_set; };
struct OnlyTexture { sampler2D tex; };
uniform Input full;
uniform OnlyTexture bare;
out vec4 color;
void main() { color = full.is_set ? texture(full.tex, vec2(0.5)) * full.size + texture(bare.tex, vec2(0.5)) : vec4(0); }
)",
        OglUtils::defaultVertexAttributes());
    ASSERT_TRUE(program && program->isLinked());
    OglUtils::OglTextureDesc desc;
    // Unequal sides reveal swapped width and height. Both are powers of two, so 1/2048 and 1/512
    // are exact in a float and can be compared with EXPECT_EQ.
    desc.width = 2048;
    desc.height = 512;
    desc.internalFormat = GL_R8;
    OglUtils::OglAutoTexture texture = OglUtils::OglAutoTexture::create(desc);
    OglUtils::OglProgram::Binder binder(*program);
    // A member the structure doesn't have gives -1, which GL's uniform setters silently ignore.
    EXPECT_EQ(structUniformLocation(binder, "full", "missing"), -1);
    ASSERT_NE(structUniformLocation(binder, "full", "size"), -1);
    {
        OglUtils::OglProgram::TextureBinding binding = bindShaderInput(binder, "full", texture.id(), desc);
        EXPECT_TRUE(binding.isActive());
        GLfloat size[4] = {};
        glGetUniformfv(program->id(), structUniformLocation(binder, "full", "size"), size);
        EXPECT_EQ(size[0], 2048.f);
        EXPECT_EQ(size[1], 512.f);
        EXPECT_EQ(size[2], 0.00048828125f);
        EXPECT_EQ(size[3], 0.001953125f);
        GLint isSet = -1;
        glGetUniformiv(program->id(), structUniformLocation(binder, "full", "is_set"), &isSet);
        EXPECT_EQ(isSet, 1);

        // A structure with only its sampler still gets the texture on its unit.
        OglUtils::OglProgram::TextureBinding bare = bindShaderInput(binder, "bare", texture.id(), desc);
        EXPECT_TRUE(bare.isActive());
        // GL_TEXTURE_BINDING_2D reports the active unit only, so the test switches to the unit of
        // this binding, then back to unit 0.
        glActiveTexture(GL_TEXTURE0 + bare.unit());
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(GLuint(bound), texture.id());
    }
    {
        // Uniform values stay in the program between binds, and is_set was left at 1 above.
        // Binding texture 0 therefore has to write a 0, or the shader would go on sampling.
        OglUtils::OglProgram::TextureBinding none = bindShaderInput(binder, "full", 0, OglUtils::OglTextureDesc {});
        GLint isSet = -1;
        glGetUniformiv(program->id(), structUniformLocation(binder, "full", "is_set"), &isSet);
        EXPECT_EQ(isSet, 0);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
