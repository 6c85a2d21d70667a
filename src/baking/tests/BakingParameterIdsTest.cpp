/*
 * Checks the parameter names that the property bags are addressed by, then two behaviours that
 * build on this header. The first test compares each constant with its text, the second shows that
 * bags using one name do not share a value. The last compiles and links real shaders, with
 * compiled() making them and LogCapture counting what the check functions log. It needs an OpenGL
 * context and is skipped without one.
 */
#include "baking/src/BakingParameterIds.h"

#include "baking/src/BakeShaders.h"
#include "baking/src/CurvatureFromMeshProperties.h"
#include "baking/src/HeightProperties.h"
#include "oglutils/src/OglInclude.h"
#include "support/LogCapture.h"
#include "testsupport/src/GlTestContext.h"

#include <QByteArray>
#include <QUuid>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

// One row of the table below: the constant as the header declares it, and the characters it must
// hold.
struct Identifier
{
    const char* constant;
    const char* bytes;
};

TEST(BakingParameterIds, EveryIdentifierHoldsItsExactBytes)
{
    // Two texts occur twice on purpose: "NormalWP" and "MaximizeRange" each belong to two
    // constants, so the table must not be turned into a map keyed by text.
    const Identifier table[] = {
        { kOutputSizeParameter, "AbstractMapBaker.OutputSize" },
        { kUvMaxParameter, "AbstractMapBaker.UVMax" },
        { kUvSetParameter, "AbstractMapBaker.UVSet" },
        { kUdimNumberParameter, "AbstractMapBaker.UDIMNumber" },
        { kApplyDiffusionParameter, "AbstractMapBaker.ApplyDiffusion" },
        { kDilationWidthParameter, "AbstractMapBaker.DilationWidth" },
        { kHiPolyMeshParameter, "HiPolyMesh" },
        { kUseLowPolyAsHighPolyParameter, "UseLowPolyAsHighPoly" },
        { kUseCageParameter, "UseCage" },
        { kCageMeshParameter, "CageMesh" },
        { kMaxHeightParameter, "MaxHeight" },
        { kMaxDepthParameter, "MaxDepth" },
        { kRelativeScaleParameter, "RelativeScale" },
        { kSkewCorrectionParameter, "SkewCorrection" },
        { kInvertSkewCorrectionParameter, "InvertSkewCorrection" },
        { kSkewMapParameter, "SkewMap" },
        { kSmoothNormalsParameter, "SmoothNormals" },
        { kIgnoreBackfaceParameter, "IgnoreBackface" },
        { kFilterMethodParameter, "FilterMethod" },
        { kSubSamplingParameter, "SubSampling" },
        { kCurvatureMultiplierParameter, "CurvatureMapBaker.CurvMult" },
        { kCurvatureEnableSeamsParameter, "CurvatureMapBaker.EnableSeams" },
        { kCurvaturePerVertexParameter, "CurvatureMapBaker.PerVertex" },
        { kCurvatureSeamsPowerParameter, "CurvatureMapBaker.SeamsPower" },
        { kNormalMapParameter, "NormalMap" },
        { kNormalWorldSpaceParameter, "NormalWP" },
        { kAoNormalWorldSpaceParameter, "NormalWP" },
        { kInvertGreenParameter, "InvertGreen" },
        { kAttenuationParameter, "Attenuation" },
        { kSecondaryRayCountParameter, "NbSecondary" },
        { kMinDistanceParameter, "MinDistance" },
        { kMaxDistanceParameter, "MaxDistance" },
        { kMaxDistanceRelativeScaleParameter, "MaxDistanceRelativeScale" },
        { kDistributionParameter, "Distribution" },
        { kSpreadParameter, "Spread" },
        { kFilterMethodSecondaryParameter, "FilterMethodSecondary" },
        { kIgnoreBackfaceSecondaryParameter, "IgnoreBackfaceSecondary" },
        { kColorSourceParameter, "ColorSource" },
        { kColorGeneratorParameter, "ColorGenerator" },
        { kIntensityParameter, "Intensity" },
        { kSoftSaturateParameter, "SoftSaturate" },
        { kMaximizeRangeParameter, "MaximizeRange" },
        { kAutomaticNormalizationParameter, "MaximizeRange" },
        { kResultTypeParameter, "ResultType" },
        { kTextureFileNameParameter, "TextureFileName" },
        { kHighPolyUvSetParameter, "HighPolyUVSet" },
        { kFilteringModeParameter, "FilteringMode" },
        { kBakeTypeParameter, "BakeType" },
        { kAxisParameter, "Axis" },
        { kModeParameter, "Mode" },
        { kNormalizationParameter, "Normalization" },
        { kNormalizationScaleParameter, "NormalizationScale" },
        { kConstDirectionParameter, "ConstDirection" },
        { kDirectionMapParameter, "DirectionMap" },
        { kWorldDirectionXParameter, "WorldDirectionX" },
        { kWorldDirectionYParameter, "WorldDirectionY" },
        { kWorldDirectionZParameter, "WorldDirectionZ" },
        { kPositionMapBakerAxisParameter, "PositionMapBaker.Axis" },
    };
    // Wrapping both sides in QByteArray compares contents; two plain const char pointers would
    // compare addresses. EXPECT lets the loop go on, so one run reports every row that differs.
    for (const Identifier& row : table)
        EXPECT_EQ(QByteArray(row.constant), QByteArray(row.bytes));
    EXPECT_EQ(kBakingGlLogCategory, "OpenGL");
}

TEST(BakingParameterIds, TheSameNameInTwoBagsKeepsTwoValues)
{
    CurvatureFromMeshProperties curvature;
    curvature.init();
    HeightProperties height;
    height.init();
    // The final comparison means something only if both bags really hold the property, hence
    // ASSERT before reading either.
    ASSERT_TRUE(curvature.hasProperty(kMaximizeRangeParameter));
    ASSERT_TRUE(height.hasProperty(kAutomaticNormalizationParameter));
    const bool heightBefore = height.value(kAutomaticNormalizationParameter).toBool();
    // Negating the current value makes this write a change whatever the default is. With storage
    // shared by name, the height bag would now read the opposite of heightBefore.
    curvature.setPropertyValue(kMaximizeRangeParameter, !curvature.value(kMaximizeRangeParameter).toBool());
    EXPECT_EQ(height.value(kAutomaticNormalizationParameter).toBool(), heightBefore);
}

// Mesa's shader cache answers a source it has compiled before, in this process or an earlier one, without its
// info log: each source gets a line of its own so that the compiler really runs.
GLuint compiled(GLenum stage, const char* text)
{
    // The unique line goes at the end, so line numbers in the info log still match the given text.
    const QByteArray source = QByteArray(text) + "// " + QUuid::createUuid().toByteArray() + "\n";
    const char* data = source.constData();
    const GLuint shader = glCreateShader(stage);
    // A null length array makes OpenGL read up to the terminating zero, which constData()
    // provides. The text is copied during the call, so source may die when the function returns.
    glShaderSource(shader, 1, &data, nullptr);
    // The compile status is not examined here; callers pass the shader to checkShaderCompiled and
    // delete it themselves.
    glCompileShader(shader);
    return shader;
}

TEST(BakingParameterIds, ACompilerWarningIsLoggedUnderOpenGlAndACleanLinkIsSilent)
{
    // Must come first and outlive the shader calls, since each of them needs a current context.
    GlTestContext gl;
    if (!gl.isValid())
        GTEST_SKIP() << gl.error().toStdString();
    // Created after the context, so that the line counts below concern the shaders and not the
    // context's own start.
    LogCapture log;
    // An unknown extension with the behaviour "warn" gives a warning but still compiles; with
    // "require" it would be an error. That yields a successful shader with a non-empty info log.
    const GLuint vertex = compiled(
        GL_VERTEX_SHADER, "#version 330\n#extension GL_QVX_none : warn\nvoid main() { gl_Position = vec4(0.0); }\n");
    EXPECT_TRUE(checkShaderCompiled(vertex));
    // ASSERT, because last() may not be called on an empty list.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines.last().startsWith("1|OpenGL|")) << log.lines.last().toStdString();
    EXPECT_TRUE(log.lines.last().contains("GL_QVX_none")) << log.lines.last().toStdString();

    const GLuint fragment
        = compiled(GL_FRAGMENT_SHADER, "#version 330\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n");
    EXPECT_TRUE(checkShaderCompiled(fragment));
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    EXPECT_TRUE(checkProgramLinked(program));
    // Still the one line from the vertex shader: neither the fragment shader nor the link has
    // added another.
    EXPECT_EQ(log.lines.size(), 1);
    // Deleting the program detaches its shaders, so the two deletions after it take effect at
    // once.
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

} // namespace
} // namespace Qvx::test
