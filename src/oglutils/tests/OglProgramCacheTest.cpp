/*
 * Checks how OglProgramCache compiles, links, reuses and reports shader programs. A repeated
 * request must return the same pointer without GL work, whether the source comes as one text or in
 * pieces. Failures take two forms: without an error record the caller gets an unlinked program
 * that is remembered and logged once, and with a record it gets null, a status and the logs.
 * Failed builds also reach the fixture's debug callback, so tests that provoke them clear debug_
 * before TearDown would count those messages as failures.
 */
#include "GlFixture.h"

#include <boost/functional/hash.hpp>
#include <string>

using namespace Qvx::OglUtils;
using Qvx::OglTest::ColorTarget;
using Qvx::OglTest::GlLogCapture;

namespace {

const char* kRedFragment = R"(#version 330 core
out vec4 color;
void main() { color = vec4(1.0, 0.0, 0.0, 1.0); }
)";

// The undefined name is what the tests search for in the compile log.
const char* kBrokenFragment = R"(#version 330 core
out vec4 color;
void main() { color = undefinedThing; }
)";

// Compiles, but references a function no stage defines: the link fails.
const char* kUnlinkableFragment = R"(#version 330 core
out vec4 color;
vec4 missing();
void main() { color = missing(); }
)";

// Valid as a vertex and as a fragment stage.
const char* kBothStages = R"(#version 330 core
void main() {}
)";

class ProgramCacheTest : public Qvx::OglTest::GlTest
{
protected:
    void TearDown() override
    {
        // The cached shaders and programs are GL objects, so they are released while their context
        // still exists.
        cache_.reset();
        GlTest::TearDown();
    }
    // Built together with the fixture, before SetUp has made a context, so constructing a cache
    // must not need GL.
    std::unique_ptr<OglProgramCache> cache_ = std::make_unique<OglProgramCache>();
};

} // namespace

TEST_F(ProgramCacheTest, LinkedProgramDraws)
{
    OglProgram* program = cache_->program(Qvx::OglTest::kQuadVertex, kRedFragment);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->isLinked());
    // Also binds a vertex array, which a core profile needs for any draw, even one without
    // attributes.
    ColorTarget target(8, 8);
    {
        OglProgram::Binder binder(*program);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    EXPECT_EQ(target.pixel(3, 3), (std::array<int, 4> { 255, 0, 0, 255 }));
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(ProgramCacheTest, HitMakesNoGlCall)
{
    std::string vertex = Qvx::OglTest::kQuadVertex;
    // About 48 KB of text, as the application's assembled stages are.
    while (vertex.size() < 48 * 1024)
        vertex += "// padding comment that only makes the stage longer, as includes do\n";
    OglProgram* first = cache_->program(vertex, kRedFragment);
    ASSERT_TRUE(first->isLinked());
    const size_t shaders = cache_->shaderCount();

    // A hit in another, unshared context would create objects there if it compiled or linked anything.
    {
        // Constructing this context makes it current in place of the fixture's.
        Qvx::GlTestContext other;
        ASSERT_TRUE(other.isValid());
        EXPECT_EQ(cache_->program(vertex, kRedFragment), first);
        // Drivers hand out small names first, so an object created here by the hit would very
        // likely fall in 1 to 63.
        for (GLuint name = 1; name < 64; ++name) {
            EXPECT_FALSE(glIsShader(name)) << name;
            EXPECT_FALSE(glIsProgram(name)) << name;
        }
    }
    // The second context is gone, so the fixture's must be made current again before the cache or
    // TearDown uses GL.
    ASSERT_TRUE(context_->makeCurrent());
    EXPECT_EQ(cache_->shaderCount(), shaders);
}

TEST_F(ProgramCacheTest, OneTextAsTwoStagesGivesTwoShaders)
{
    const GLuint asVertex = cache_->shader(GL_VERTEX_SHADER, kBothStages);
    const GLuint asFragment = cache_->shader(GL_FRAGMENT_SHADER, kBothStages);
    ASSERT_NE(asVertex, 0u);
    ASSERT_NE(asFragment, 0u);
    // The stage has to be part of the key; with the text alone, the second request would get the
    // vertex shader.
    EXPECT_NE(asVertex, asFragment);
    GLint type = 0;
    glGetShaderiv(asFragment, GL_SHADER_TYPE, &type);
    EXPECT_EQ(GLenum(type), GLenum(GL_FRAGMENT_SHADER));
    EXPECT_EQ(cache_->shader(GL_VERTEX_SHADER, kBothStages), asVertex);
}

TEST_F(ProgramCacheTest, StringListHashesAndCompilesLikeTheJoinedText)
{
    const char* parts[] = { "ab", "c" };
    // The hash covers the bytes in sequence and not where the pieces are divided, while one
    // changed or added character must alter it.
    EXPECT_EQ(shaderSourceHash(OglShaderSource(parts, 2)), shaderSourceHash(OglShaderSource("abc")));
    EXPECT_NE(shaderSourceHash(OglShaderSource("abc")), shaderSourceHash(OglShaderSource("abd")));
    EXPECT_NE(shaderSourceHash(OglShaderSource("abc")), shaderSourceHash(OglShaderSource("abc ")));
    // Splits at every position, across the eight-byte steps, hash like the whole.
    const std::string long_ = "0123456789abcdefghijklmnopqrstuvwxyz";
    // 36 characters give 37 cuts, from 0 to 36. The first and last leave an empty outer piece, and
    // the middle piece is always empty.
    for (size_t cut = 0; cut <= long_.size(); ++cut) {
        const std::string a = long_.substr(0, cut), b = long_.substr(cut);
        const char* pieces[] = { a.c_str(), "", b.c_str() };
        EXPECT_EQ(shaderSourceHash(OglShaderSource(pieces, 3)), shaderSourceHash(OglShaderSource(long_))) << cut;
    }

    const std::string text = kRedFragment;
    // The first line with its newline has 18 characters, so a cut at 20 splits the word "out"
    // after "ou". The pieces make sense only when joined without a separator.
    const std::string head = text.substr(0, 20), tail = text.substr(20);
    const char* list[] = { head.c_str(), tail.c_str() };
    const GLuint joined = cache_->shader(GL_FRAGMENT_SHADER, text);
    ASSERT_NE(joined, 0u);
    EXPECT_EQ(cache_->shader(GL_FRAGMENT_SHADER, OglShaderSource(list, 2)), joined);
}

TEST_F(ProgramCacheTest, FirstRequestFixesAttributesAndOutputs)
{
    const OglFragmentOutput outputs[] = { { "color", 0, 0 } };
    OglProgram* first
        = cache_->program(Qvx::OglTest::kQuadVertex, kRedFragment, defaultVertexAttributes(), outputs, outputs + 1);
    const OglAttributeEntry none[] = { { 0, nullptr } };
    // Neither attributes nor outputs belong to the key, so the first request's choice stays in
    // force for the same sources.
    EXPECT_EQ(cache_->program(Qvx::OglTest::kQuadVertex, kRedFragment, none, nullptr, nullptr), first);
    EXPECT_EQ(glGetFragDataLocation(first->id(), "color"), 0);
}

TEST_F(ProgramCacheTest, CompileFailureWithoutRecordIsRememberedAndLoggedOnce)
{
    GlLogCapture log;
    debug_->clear();
    OglProgram* program = cache_->program(Qvx::OglTest::kQuadVertex, kBrokenFragment);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->isLinked());
    // The exact number of log lines is left open; what matters is that the repeated requests below
    // add none.
    const size_t lines = log.lines.size();
    ASSERT_GE(lines, 1u);
    EXPECT_EQ(log.lines[0].first, int(Qvx::Logger::Warning));
    EXPECT_NE(log.lines[0].second.find("undefinedThing"), std::string::npos) << log.lines[0].second;
    // The failed stage is remembered as shader 0, so this call neither compiles nor logs again.
    EXPECT_EQ(cache_->shader(GL_FRAGMENT_SHADER, kBrokenFragment), 0u);
    EXPECT_EQ(cache_->program(Qvx::OglTest::kQuadVertex, kBrokenFragment), program);
    EXPECT_EQ(log.lines.size(), lines);
    debug_->clear(); // the driver also reports the failed compile through debug output
}

TEST_F(ProgramCacheTest, ReportingFormReturnsNullWithStatusAndLogs)
{
    debug_->clear();
    struct Case
    {
        const char* name;
        const char* vertex;
        const char* fragment;
        int status;
        bool vertexLog, fragmentLog, linkLog;
    };
    // Status 1 is a failed compile of either stage and 2 a failed link. In each case only the log
    // of the step that failed is filled.
    const Case cases[] = {
        { "broken fragment", Qvx::OglTest::kQuadVertex, kBrokenFragment, 1, false, true, false },
        { "broken vertex", "#version 330 core\nvoid main() { gl_Position = nope; }\n", kRedFragment, 1, true, false,
            false },
        { "unlinkable", Qvx::OglTest::kQuadVertex, kUnlinkableFragment, 2, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OglProgramErrors errors;
        EXPECT_EQ(cache_->program(c.vertex, c.fragment, nullptr, nullptr, nullptr, &errors), nullptr);
        EXPECT_EQ(errors.status, c.status);
        EXPECT_EQ(!errors.vertexLog.empty(), c.vertexLog) << errors.vertexLog;
        EXPECT_EQ(!errors.fragmentLog.empty(), c.fragmentLog) << errors.fragmentLog;
        EXPECT_EQ(!errors.linkLog.empty(), c.linkLog) << errors.linkLog;
    }

    // A failed compile is not remembered with a record: the log comes again.
    OglProgramErrors again;
    cache_->program(Qvx::OglTest::kQuadVertex, kBrokenFragment, nullptr, nullptr, nullptr, &again);
    // Starts as a copy, so it already holds one log. New text is appended, and a second compile
    // therefore leaves exactly two copies.
    OglProgramErrors twice = again;
    cache_->program(Qvx::OglTest::kQuadVertex, kBrokenFragment, nullptr, nullptr, nullptr, &twice);
    EXPECT_EQ(twice.fragmentLog, again.fragmentLog + again.fragmentLog);
    debug_->clear();
}

TEST_F(ProgramCacheTest, SilentFailureThenReportingRequestGetsTheLogAndNoProgram)
{
    debug_->clear();
    GlLogCapture log;
    // The silent request remembers the failed stage; its program stays unlinked rather than linking the
    // vertex stage alone.
    OglProgram* silent = cache_->program(Qvx::OglTest::kQuadVertex, kBrokenFragment);
    ASSERT_NE(silent, nullptr);
    EXPECT_FALSE(silent->isLinked());

    // The remembered failure alone could not fill the log, so a request with a record must compile
    // the stage again.
    OglProgramErrors errors;
    EXPECT_EQ(cache_->program(Qvx::OglTest::kQuadVertex, kBrokenFragment, nullptr, nullptr, nullptr, &errors), nullptr);
    EXPECT_EQ(errors.status, OglProgramErrors::CompileFailed);
    EXPECT_NE(errors.fragmentLog.find("undefinedThing"), std::string::npos) << errors.fragmentLog;
    EXPECT_TRUE(errors.vertexLog.empty()) << errors.vertexLog;

    // A program that has no fragment stage by design is not the one whose fragment stage failed.
    std::array<OglShaderSource, 5> vertexOnly;
    vertexOnly[0] = Qvx::OglTest::kQuadVertex;
    OglProgram* alone = cache_->program(vertexOnly);
    // A failed stage and an absent one both leave only the vertex shader to link, so the key has
    // to tell them apart.
    EXPECT_NE(alone, silent);
    EXPECT_TRUE(alone->isLinked());
    EXPECT_EQ(cache_->program(Qvx::OglTest::kQuadVertex, kBrokenFragment), silent);

    // A compute stage that fails gives an unlinked program, not a link of nothing.
    EXPECT_FALSE(cache_->computeProgram("#version 430 core\nlayout(local_size_x = 1) in;\nvoid main() { nope(); }\n")
                     ->isLinked());
    debug_->clear();
}

TEST_F(ProgramCacheTest, RecordThatAlreadyFailedGetsNullEvenForACachedProgram)
{
    OglProgramErrors ok;
    OglProgram* program = cache_->program(Qvx::OglTest::kQuadVertex, kRedFragment, nullptr, nullptr, nullptr, &ok);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(ok.status, 0);
    EXPECT_TRUE(ok.linkLog.empty());
    // A record can be passed through several requests, and a failure already in it wins even
    // though this program is cached and linked.
    for (int status : { 1, 2 }) {
        OglProgramErrors failed;
        failed.status = status;
        EXPECT_EQ(
            cache_->program(Qvx::OglTest::kQuadVertex, kRedFragment, nullptr, nullptr, nullptr, &failed), nullptr);
    }
    OglProgramErrors fresh;
    // The null results above did not remove the program from the cache.
    EXPECT_EQ(cache_->program(Qvx::OglTest::kQuadVertex, kRedFragment, nullptr, nullptr, nullptr, &fresh), program);
}

TEST_F(ProgramCacheTest, ComputeProgramWritesAnImage)
{
    OglProgram* program = cache_->computeProgram(R"(#version 430 core
layout(local_size_x = 4, local_size_y = 4) in;
layout(rgba8) uniform writeonly image2D target;
void main() { imageStore(target, ivec2(gl_GlobalInvocationID.xy), vec4(0.0, 1.0, 0.0, 1.0)); }
)");
    ASSERT_TRUE(program->isLinked());
    EXPECT_EQ(cache_->computeProgram(R"(#version 430 core
layout(local_size_x = 4, local_size_y = 4) in;
layout(rgba8) uniform writeonly image2D target;
void main() { imageStore(target, ivec2(gl_GlobalInvocationID.xy), vec4(0.0, 1.0, 0.0, 1.0)); }
)"),
        program);
    const OglProgram::UniformInfo* image = program->findImage("target");
    ASSERT_NE(image, nullptr);
    // This is the unit that glBindImageTexture is given below.
    EXPECT_EQ(image->unit, 0);

    ColorTarget target(4, 4);
    glBindImageTexture(0, target.texture(), 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA8);
    {
        OglProgram::Binder binder(*program);
        // One group of 4 x 4 invocations covers the 4 x 4 target exactly.
        glDispatchCompute(1, 1, 1);
    }
    // pixel() reads through the framebuffer, and without this barrier it might not see what the
    // shader stored in the image.
    glMemoryBarrier(GL_FRAMEBUFFER_BARRIER_BIT);
    EXPECT_EQ(target.pixel(2, 2), (std::array<int, 4> { 0, 255, 0, 255 }));
}
