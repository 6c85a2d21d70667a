/*
 * Checks the shader library's GLSL modules as resources, as code and as an annotated interface.
 * The compile cases run every module through the harness on a real GL context, once plain and once
 * with sparse textures. The remaining tests work on text: they look at the resource files, or
 * preprocess imports and hand the result to the reference compiler or the annotation parser. All
 * of them start from the module table, except the test for the vertex and tessellation stages,
 * which writes out its own imports.
 */
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/ShaderAnnotationParser.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/tests/GlslHarness.h"

#include <QDir>
#include <QFile>
#include <cctype>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace Qvx::OGLHelpers;
using Qvx::ShadersTest::assembleFragment;
using Qvx::ShadersTest::glslangRejection;
using Qvx::ShadersTest::GlslHarness;

namespace {

// The order matters to the tests that import everything: "lib-normal.glsl" stands before
// "lib-pom.glsl", which needs its HEIGHT_FACTOR, and `AllModulesTogether` reverses the list to get
// the opposite order. A module added here is picked up by the resource, compile and annotation
// tests.
const char* const modules[] = {
    "lib-defines.glsl",
    "lib-sparse.glsl",
    "lib-sampler.glsl",
    "lib-random.glsl",
    "lib-bayer.glsl",
    "lib-alpha.glsl",
    "lib-emissive.glsl",
    "lib-visibility.glsl",
    "lib-env.glsl",
    "lib-normal.glsl",
    "lib-vectors.glsl",
    "lib-pbr.glsl",
    "lib-pbr-aniso.glsl",
    "lib-pom.glsl",
    "lib-sss.glsl",
    "lib-utils.glsl",
};

// Returns its input unchanged, so a test can compare the pixel with what it passed in and any
// compile error comes from the imports.
const char* const trivialBody = "vec4 evaluate(vec4 x) { return x; }\n";

TEST(GlslLibraryModules, ResourcesHoldEveryModule)
{
    Qvx::initShaderResources();
    QStringList expected { "shader-common.frag.glsl" };
    for (const char* module : modules)
        expected << module;
    QStringList present = QDir(QStringLiteral(":/")).entryList({ QStringLiteral("*.glsl") }, QDir::Files);
    for (const QString& name : expected) {
        EXPECT_TRUE(present.contains(name)) << name.toStdString();
        EXPECT_FALSE(readShaderFile(QUrl(QStringLiteral("qt:///") + name)).isEmpty()) << name.toStdString();
    }
}

// Each module alone (with what it imports), with and without the sparse-texture feature, is accepted by the
// reference compiler and by the driver. One case per module and feature, so that ctest spreads them.
struct ModuleCase
{
    const char* module;
    bool sparse;
};

// With 16 modules this gives 32 cases, the plain ones first and then the sparse ones.
std::vector<ModuleCase> moduleCases()
{
    std::vector<ModuleCase> cases;
    for (bool sparse : { false, true })
        for (const char* module : modules)
            cases.push_back({ module, sparse });
    return cases;
}

class EveryModuleCompiles : public ::testing::TestWithParam<ModuleCase>
{
};

TEST_P(EveryModuleCompiles, AloneAndWithItsImports)
{
    const ModuleCase& c = GetParam();
    GlslHarness harness;
    // A machine that cannot make a GL context fails here; the case is not skipped.
    ASSERT_TRUE(harness.unavailableReason().isEmpty()) << harness.unavailableReason().toStdString();
    // The text replaces the FEATURES placeholder that `assembleFragment` puts under the version
    // line. The plain case passes nothing, and the harness then fills in an empty value.
    const ShaderDefines defines
        = c.sparse ? ShaderDefines { { "FEATURES", "#define FEATURE_SPARSE_TEXTURE\n" } } : ShaderDefines {};
    // lib-pom.glsl takes HEIGHT_FACTOR from lib-normal.glsl, which a shader imports first.
    const QStringList imports = QLatin1String(c.module) == QLatin1String("lib-pom.glsl")
        ? QStringList { "lib-normal.glsl", c.module }
        : QStringList { c.module };
    const auto pixels = harness.run(imports, trivialBody, { { 0.25f, 0.5f, 0.75f, 1.0f } }, {}, defines);
    // The harness returns no pixels after a compile or link failure, so this has to stop the test
    // before the index below.
    ASSERT_EQ(pixels.size(), 1u);
    // Exact comparison works because 0.75 has an exact float representation and the body and the
    // float target leave it unchanged.
    EXPECT_EQ(pixels[0][2], 0.75f);
}

// "lib_pbr_aniso" and "lib_pbr_aniso_sparse": test names take letters, digits and underscores only.
std::string moduleCaseName(const ::testing::TestParamInfo<ModuleCase>& info)
{
    std::string name = info.param.module;
    // Cuts the five characters of the extension: "lib-pbr-aniso.glsl" becomes "lib-pbr-aniso", and
    // the loop then turns the hyphens into underscores.
    name = name.substr(0, name.size() - std::strlen(".glsl"));
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    // The suffix keeps the two cases of a module apart, since GoogleTest requires unique parameter
    // names.
    return info.param.sparse ? name + "_sparse" : name;
}

// A full name reads
// "GlslLibraryModules/EveryModuleCompiles.AloneAndWithItsImports/lib_pom_sparse", which is the
// form to use in a test filter.
INSTANTIATE_TEST_SUITE_P(GlslLibraryModules, EveryModuleCompiles, ::testing::ValuesIn(moduleCases()), moduleCaseName);

// The modules the tessellation and vertex stages read (sparse sampling at level 0, getters, colour helpers)
// compile without the fragment-only parts.
TEST(GlslLibraryModules, SamplingModulesCompileOutsideTheFragmentStage)
{
    Qvx::initShaderResources();
    // Written by hand because `assembleFragment` would define SHADER_FRAGMENT and import the
    // fragment header. The calls in main make sure that these functions are declared without them.
    // As in a real shader, "lib-normal.glsl" comes before "lib-pom.glsl".
    const QString text = "#version 450 core\n"
                         "import lib-normal.glsl\n"
                         "import lib-sampler.glsl\n"
                         "import lib-emissive.glsl\n"
                         "import lib-env.glsl\n"
                         "import lib-utils.glsl\n"
                         "import lib-sss.glsl\n"
                         "import lib-pom.glsl\n"
                         "import lib-alpha.glsl\n"
                         "import lib-visibility.glsl\n"
                         "uniform SamplerSparse displacement;\n"
                         "void main()\n"
                         "{\n"
                         "  SparseCoord coord = getSparseCoordLod0(vec2(0.5));\n"
                         "  float h = getDisplacement(displacement, coord) + getAO(coord);\n"
                         "  gl_Position = vec4(linear2sRGB(envSampleLOD(vec3(0.0, 1.0, 0.0), 0.0)) * h, 1.0);\n"
                         "}\n";
    GlslPreprocessor preprocessor;
    const QString stage = preprocessor.process(text, nullptr, QStringLiteral("probe.vert.glsl"));
    // The same text serves both stages, as gl_Position can be written in either. No GL context is
    // involved.
    for (const QString& kind : { QStringLiteral("vert"), QStringLiteral("tese") })
        EXPECT_EQ(glslangRejection(stage, kind).toStdString(), "") << kind.toStdString();
}

// Modules import each other; importing them all in any order splices each once.
TEST(GlslLibraryModules, AllModulesTogether)
{
    QStringList all;
    for (const char* module : modules)
        all.prepend(module); // dependants before their dependencies
    // Reversing put "lib-pom.glsl" ahead of the module that declares HEIGHT_FACTOR, so that module
    // is imported once more at the front. Its second import further down must then add nothing,
    // which the count of 1 below confirms.
    all.prepend(QStringLiteral("lib-normal.glsl"));
    const QString text = assembleFragment(all, trivialBody, 1, {});
    EXPECT_EQ(glslangRejection(text, QStringLiteral("frag")).toStdString(), "");
    EXPECT_EQ(text.count(QStringLiteral("struct SamplerSparse")), 1);
    EXPECT_EQ(text.count(QStringLiteral("const float HEIGHT_FACTOR")), 1);
}

// The annotations of the library are part of its interface: they parse cleanly and declare the documented
// user parameters.
TEST(GlslLibraryModules, AnnotationsDeclareTheDocumentedParameters)
{
    QStringList all;
    for (const char* module : modules)
        all << module;
    const ShaderAnnotations annotations = parseShaderAnnotations(assembleFragment(all, trivialBody, 1, {}));
    // Every parse error is reported with its position, and the test carries on to the parameters.
    for (const ShaderAnnotationError& error : annotations.errors())
        ADD_FAILURE() << error.message().toStdString() << " at " << error.position.fileIndex << ":"
                      << error.position.line << ":" << error.position.column;

    struct Expected
    {
        const char* name;
        const char* type;
        const char* label;
        // A variant lets one table hold float, int and bool defaults.
        QVariant defaultValue;
        const char* group;
    };
    const Expected custom[] = {
        { "ao_intensity", "float", "AO Intensity", 0.75, "Common Parameters" },
        { "alpha_threshold", "float", "Alpha threshold", 0.33, "Common Parameters" },
        { "alpha_dither", "bool", "Alpha dithering", false, "Common Parameters" },
        { "emissive_intensity", "float", "Emissive Intensity", 1.0, "Common Parameters" },
        { "nbSamples", "int", "Quality", 16, "Common Parameters" },
        { "horizonFade", "float", "Horizon Fading", 1.3, "Common Parameters" },
        { "usePOM", "bool", "Enable", false, "Parallax Occlusion Mapping" },
        { "pomStrength", "float", "Strength", 1.0, "Parallax Occlusion Mapping" },
        { "minPOMSamples", "int", "Minimum samples", 4, "Parallax Occlusion Mapping" },
        { "maxPOMSamples", "int", "Maximum samples", 16, "Parallax Occlusion Mapping" },
        { "sssEnabled", "bool", "Enable", true, "Subsurface Scattering Parameters" },
        { "sssType", "int", "Scattering Type", 1, "Subsurface Scattering Parameters" },
        { "sssScale", "float", "Scale", 0.5, "Subsurface Scattering Parameters" },
    };
    const QList<ShaderParam> params = annotations.params();
    for (const Expected& e : custom) {
        SCOPED_TRACE(e.name);
        // The kind is compared as well as the name, so an automatic parameter of the same name
        // cannot match.
        const auto it = std::find_if(params.begin(), params.end(),
            [&e](const ShaderParam& p) { return p.kind == ShaderParam::Custom && p.name == QLatin1String(e.name); });
        // Ends the whole test at the first missing parameter, because the iterator is dereferenced
        // next; the trace above tells which one it was.
        ASSERT_NE(it, params.end());
        const QVariantMap value = it->value.toMap();
        EXPECT_EQ(it->type, QLatin1String(e.type));
        EXPECT_EQ(value.value("label").toString(), QLatin1String(e.label));
        // Both sides are converted to double so that one comparison covers all types: a default of
        // true compares as 1 and the integer 16 as 16.0.
        EXPECT_EQ(value.value("default").toDouble(), e.defaultValue.toDouble());
        EXPECT_EQ(value.value("group").toString(), QLatin1String(e.group));
    }
    const auto quality
        = std::find_if(params.begin(), params.end(), [](const ShaderParam& p) { return p.name == "nbSamples"; });
    ASSERT_NE(quality, params.end());
    QList<int> counts;
    for (const QVariant& v : quality->value.toMap().value("values").toMap())
        counts << v.toInt();
    // Iterating the map follows the order of its keys, not of the numbers, so the values are
    // sorted before the comparison.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (QList<int> { 4, 16, 32, 64, 128, 256 }));

    QStringList automatic;
    for (const ShaderParam& p : params) {
        if (p.kind == ShaderParam::Auto)
            automatic << p.value.toStringList().value(0);
    }
    // The check goes one way: each of these names must be present, while further automatic
    // parameters in the library do not fail the test.
    for (const char* name :
        { "channel_ao", "texture_ao", "shadow_mask", "screen_size", "texture_blue_noise", "random_seed",
            "channel_opacity", "channel_emissive", "visibility_uvtile_index", "uvtile_indices", "texture_environment",
            "environment_irrad_mat_blue", "is_2d_view", "facing", "channel_height", "texture_normal", "normal_y_coeff",
            "environment_max_lod", "channel_displacement", "channel_scattering", "scene_original_radius",
            "conversion_linear_to_srgb", "per_frag_binormal", "material_lod_check_needed", "uvtile_reference_sampler" })
        EXPECT_TRUE(automatic.contains(QLatin1String(name))) << name;
}

} // namespace
