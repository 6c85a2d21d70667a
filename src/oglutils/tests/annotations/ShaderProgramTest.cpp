/*
 * Takes shader files through assembly, compiling, linking and drawing in a real GL context, and
 * checks the assembled text, the drawn pixel, the caching and the reporting of failures. The
 * fixture gives each test its own context and program cache. loadShaderDescriptions() stops at the
 * texts, createProgram() starts from such texts, and loadProgram() covers the whole way from file
 * names to program. A LogCapture sees only what is logged during its lifetime, so its place in a
 * test decides which calls it covers.
 */
#include "oglutils/src/ShaderProgram.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/tests/annotations/GlslangValidator.h"
#include "oglutils/tests/annotations/LogCapture.h"
#include "testsupport/src/GlTestContext.h"

#include <array>
#include <gtest/gtest.h>

using namespace Qvx::OGLHelpers;
using Qvx::LogSeverity;
using Qvx::AssemblyTest::glslangRejection;
using Qvx::AssemblyTest::LogCapture;
using Qvx::OglUtils::OglProgram;
using Qvx::OglUtils::OglProgramCache;
using Qvx::OglUtils::OglProgramErrors;

namespace {

// A base name without a stage suffix; the stage files fill.vert.glsl and fill.frag.glsl are found
// from it.
const QUrl fillUrl("qt:///assembly-test/fill");
const QString fillVertex = QStringLiteral("qt:///assembly-test/fill.vert.glsl");

class ShaderProgramAssembly : public ::testing::Test
{
protected:
    // The order is binding: GL entry points can be loaded only with a working context, and the
    // cache comes last. A failed assertion leaves SetUp early and the test body is skipped, but
    // TearDown still runs, where resetting a null cache does nothing.
    void SetUp() override
    {
        ASSERT_TRUE(context.isValid()) << context.error().toStdString();
        ASSERT_TRUE(Qvx::OglUtils::initializeGl());
        cache = std::make_unique<OglProgramCache>();
    }

    // The cache goes while the context is still alive. The order of the members keeps to the same
    // rule, as the cache is declared after the context and so is destroyed before it.
    void TearDown() override { cache.reset(); }

    // Draws a full-viewport triangle with `program` into a 4 x 4 RGBA32F target and reads the centre pixel.
    std::array<float, 4> drawCentre(const OglProgram& program, float blue)
    {
        GLuint target = 0, framebuffer = 0, buffer = 0, vao = 0;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA32F, 4, 4);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        glViewport(0, 0, 4, 4);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);

        // Corners (-1, -1), (3, -1) and (-1, 3), each with z 0 and w 1. The long edge runs through
        // (1, 1), so the whole square from -1 to 1 lies inside and one triangle covers every
        // pixel.
        const float triangle[] = { -1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1 };
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(triangle), triangle, GL_STATIC_DRAW);
        const GLint position = program.attributeLocations()[Qvx::OglUtils::Position];
        // EXPECT and not ASSERT, because the fatal macros return without a value and can't be used
        // in a function that returns one.
        EXPECT_GE(position, 0);
        glEnableVertexAttribArray(GLuint(position));
        glVertexAttribPointer(GLuint(position), 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        {
            // The uniform is looked up through the binder, so the binder has to live across both
            // the uniform write and the draw.
            OglProgram::Binder binder(program);
            Qvx::OglUtils::setFloat(binder.uniform("blue"), blue);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        // Starts at zero, so a read that fails gives black with alpha 0. The read has to come
        // before the framebuffer is unbound, since glReadPixels takes its data from the bound one.
        std::array<float, 4> pixel {};
        glReadPixels(2, 2, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &vao);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        return pixel;
    }

    Qvx::GlTestContext context;
    std::unique_ptr<OglProgramCache> cache;
};

TEST_F(ShaderProgramAssembly, LoadsDescriptionsWithGlDefines)
{
    // The caller's VERSION of 100 must not win: both texts are expected to begin with the version
    // reported by glslVersion().
    const ShaderDefines defines { { "VERSION", "100" }, { "USER_FRAG", "assembly-test/user.glsl" } };
    ShaderDescriptions descriptions;
    // Slot 2 lies outside the vertex and fragment mask. Filling it beforehand shows that loading
    // also clears the stages that weren't asked for, as the loop over slots 1 to 3 checks.
    descriptions[2].source = "stale";
    const ShaderStageMask mask = vertexFragmentStages();
    ASSERT_TRUE(loadShaderDescriptions(fillUrl, &defines, descriptions, &mask));
    EXPECT_EQ(defines.at("VERSION"), "100"); // the caller's map is left alone

    const ShaderDescription& vertex = descriptions[0];
    const ShaderDescription& fragment = descriptions[4];
    const QString version = QStringLiteral("#version %1\n").arg(Qvx::OglUtils::glslVersion());
    EXPECT_TRUE(vertex.source.startsWith(version));
    EXPECT_TRUE(fragment.source.startsWith(version));
    EXPECT_FALSE(vertex.source.contains("SHADER_FRAGMENT\n"));
    EXPECT_TRUE(fragment.source.contains("#define SHADER_FRAGMENT\n"));
    for (int stage : { 1, 2, 3 })
        EXPECT_TRUE(descriptions[size_t(stage)].source.isNull()) << stage;
    EXPECT_EQ(vertex.files, QStringList { "fill.vert.glsl" });
    // The order counts, since the first number of a source position is an index into this list:
    // bValue at (1, 2, 4) belongs to mod-b.glsl and blue at (0, 9, 4) to fill.frag.glsl.
    EXPECT_EQ(fragment.files, (QStringList { "fill.frag.glsl", "mod-b.glsl", "mod-a.glsl", "user.glsl" }));

    // Annotations of spliced modules name their own file and line.
    EXPECT_TRUE(fragment.errors.isEmpty());
    ASSERT_EQ(fragment.params.size(), 2);
    EXPECT_EQ(fragment.params[0].name, "bValue");
    EXPECT_EQ(fragment.params[0].directiveToken.position, ShaderSourcePosition(1, 2, 4));
    EXPECT_EQ(fragment.params[1].name, "blue");
    EXPECT_EQ(fragment.params[1].directiveToken.position, ShaderSourcePosition(0, 9, 4));

    // What reaches the driver is also valid for the reference compiler.
    EXPECT_EQ(glslangRejection(vertex.source, "vert").toStdString(), "");
    EXPECT_EQ(glslangRejection(fragment.source, "frag").toStdString(), "");
}

TEST_F(ShaderProgramAssembly, BuildsAndDrawsFromStageFiles)
{
    LogCapture log(shaderHelpersChannel);
    const ShaderDefines defines { { "USER_FRAG", "assembly-test/user.glsl" } };
    OglProgram* program = loadProgram(fillUrl, *cache, &defines, nullptr, nullptr);
    ASSERT_NE(program, nullptr);
    const auto pixel = drawCentre(*program, 0.125f);
    // Exact comparison works here because the four values have exact binary forms and the target
    // stores 32-bit floats. The blue component is the 0.125 passed in as the uniform.
    EXPECT_EQ(pixel, (std::array<float, 4> { 0.25f, 0.75f, 0.125f, 1.0f }));

    // The same texts give the cached program, whichever form names the files.
    EXPECT_EQ(loadProgram(fillUrl, *cache, &defines, nullptr, nullptr), program);
    // Equal pointers show reuse: two loads by base name and one by separate stage paths leave a
    // single program in the cache.
    EXPECT_EQ(loadProgram(fillVertex, "qt:///assembly-test/fill.frag.glsl", *cache, &defines, nullptr), program);
    EXPECT_EQ(cache->programCount(), 1u);
    EXPECT_EQ(log.count(), 0);
}

TEST_F(ShaderProgramAssembly, FailuresAreLoggedUnlessTheCallerCollectsThem)
{
    const struct
    {
        const char* name;
        QString vertex;
        QString fragment;
        // 1 when a stage doesn't compile, 2 when linking fails. It also selects which of the
        // record's logs must hold text.
        int status;
        const char* logStart;
        const char* placed; // the log line placed in its file, when any
    } cases[] = {
        { "fragment compile", fillVertex, "qt:///assembly-test/broken.frag.glsl", 1,
            "Fragment Shader Compile error:", "broken.frag.glsl:6 | " },
        { "vertex compile", "qt:///assembly-test/broken.frag.glsl", "qt:///assembly-test/compat.frag.glsl", 1,
            "Vertex Shader Compile error:", "broken.frag.glsl:6 | " },
        { "link", fillVertex, "qt:///assembly-test/unlinked.frag.glsl", 2, "Shader Link error:", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            LogCapture log(shaderHelpersChannel);
            EXPECT_EQ(loadProgram(c.vertex, c.fragment, *cache, nullptr, nullptr), nullptr);
            const QStringList errors = log.messages(LogSeverity::Error);
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].startsWith(c.logStart)) << errors[0].toStdString();
            if (c.placed) {
                EXPECT_TRUE(errors[0].contains(c.placed)) << errors[0].toStdString();
            }
        }
        {
            // This run uses the same cache as the one above, so it meets texts that have failed
            // already and must still fill the record, this time with no error logged.
            LogCapture log(shaderHelpersChannel);
            OglProgramErrors record;
            EXPECT_EQ(loadProgram(c.vertex, c.fragment, *cache, nullptr, &record), nullptr);
            EXPECT_EQ(record.status, c.status);
            EXPECT_FALSE((c.status == 2 ? record.linkLog : record.vertexLog + record.fragmentLog).empty());
            EXPECT_TRUE(log.messages(LogSeverity::Error).isEmpty());
        }
    }
}

TEST_F(ShaderProgramAssembly, StageThatFailedSilentlyBeforeIsReportedAndGivesNoProgram)
{
    ShaderDescriptions descriptions;
    ASSERT_TRUE(loadShaderDescriptions(
        ShaderStagePaths { { fillVertex, QString(), QString(), QString(), "qt:///assembly-test/broken.frag.glsl" } },
        nullptr, descriptions));
    // Another caller asked the cache for the same texts without a record: the failed stage is remembered.
    const std::string vertex = descriptions[0].source.toStdString();
    const std::string fragment = descriptions[4].source.toStdString();
    // Called before the LogCapture exists, so anything logged here stays out of the count below.
    cache->program(vertex, fragment, Qvx::OglUtils::defaultVertexAttributes());

    LogCapture log(shaderHelpersChannel);
    // With no record given, the remembered failure has to be logged once, still placed in its own
    // file and line.
    EXPECT_EQ(createProgram(descriptions, *cache, nullptr), nullptr);
    const QStringList errors = log.messages(LogSeverity::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Fragment Shader Compile error:")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("broken.frag.glsl:6 | ")) << errors[0].toStdString();
}

TEST_F(ShaderProgramAssembly, MissingOrEmptyStageGivesNoProgramSilently)
{
    LogCapture log(shaderHelpersChannel);
    const QString fragment = "qt:///assembly-test/unlinked.frag.glsl";
    EXPECT_EQ(loadProgram("qt:///assembly-test/empty.vert.glsl", fragment, *cache, nullptr, nullptr), nullptr);
    EXPECT_EQ(loadProgram("qt:///assembly-test/absent.vert.glsl", fragment, *cache, nullptr, nullptr), nullptr);
    EXPECT_EQ(loadProgram(fillVertex, QString(), *cache, nullptr, nullptr), nullptr);
    EXPECT_EQ(log.count(), 0);
    // Zero shows that not even the intact stage of each pair reached the cache: a pair is turned
    // down as a whole before anything is compiled.
    EXPECT_EQ(cache->shaderCount(), 0u);
}

TEST_F(ShaderProgramAssembly, DeprecatedTextureCallsStillBuildOn330)
{
    LogCapture log(shaderHelpersChannel);
    OglProgram* program = loadProgram(fillVertex, "qt:///assembly-test/compat.frag.glsl", *cache, nullptr, nullptr);
    EXPECT_NE(program, nullptr);
    // The whole list is compared, so a second warning would fail the test as well.
    EXPECT_EQ(log.messages(LogSeverity::Warning),
        QStringList { "[GLSL] texture2D() at line 4 is deprecated. Please use texture() instead." });
    ShaderDescriptions descriptions;
    loadShaderDescriptions(
        ShaderStagePaths { { fillVertex, "", "", "", "qt:///assembly-test/compat.frag.glsl" } }, nullptr, descriptions);
    // The reference compiler must accept the text too, so the result doesn't rest on a driver that
    // happens to tolerate the old call.
    EXPECT_EQ(glslangRejection(descriptions[4].source, "frag").toStdString(), "");
}

} // namespace
