/*
 * Tests the small OpenGL helpers used for drawing: the fixed attribute locations, the set that
 * tracks enabled vertex arrays, the owner of a buffer name and the compile and link checks. All
 * but the location test create a GlTestContext first and skip when it is not valid. Scopes inside
 * the tests end an object's life while the context still exists, so that its effect on the GL
 * state can be read back.
 */
#include "baking/src/AttributeSlot.h"
#include "baking/src/BakeShaders.h"
#include "baking/src/VertexAttributeSet.h"
#include "oglutils/src/OglBufferName.h"
#include "oglutils/src/OglInclude.h"
#include "support/LogCapture.h"
#include "testsupport/src/GlTestContext.h"

#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

// The flag belongs to the vertex array object bound at the time of the call, so the same one has
// to stay bound between enabling and asking.
bool arrayEnabled(GLuint location)
{
    GLint enabled = 0;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled != 0;
}

// Runs without a GL context, so the location has to come from the slot alone. The UV slots in the
// table all map to 5, which means that only one of these UV sets can feed a shader at a time.
TEST(DrawHelpers, EverySlotHasItsFixedLocation)
{
    const struct
    {
        AttributeSlot slot;
        unsigned int location;
    } rows[] = { { Position, 0 }, { Normal, 1 }, { Tangent, 2 }, { Binormal, 3 }, { Color, 4 }, { UV0, 5 }, { UV1, 5 },
        { UV3, 5 }, { UV7, 5 } };
    for (const auto& row : rows)
        EXPECT_EQ(attributeLocation(42, row.slot), row.location) << int(row.slot);
}

TEST(DrawHelpers, AttributeSetDisablesWhatItEnabledOnTheWayOut)
{
    GlTestContext gl;
    if (!gl.isValid())
        GTEST_SKIP() << gl.error().toStdString();
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    {
        // Lives in an inner scope so that its destructor runs while the vertex array is still
        // bound and can be queried.
        VertexAttributeSet set;
        set.enable(1);
        set.enable(3);
        set.enable(1);
        EXPECT_TRUE(arrayEnabled(1));
        EXPECT_TRUE(arrayEnabled(3));
        set.disable(1);
        // Duplicates are kept. After enabling 1, 3, 1 the list is {1, 3, 1}; disabling 1 drops the
        // first match and leaves {3, 1}, though the array itself is off at once.
        EXPECT_EQ(set.locations(), (std::vector<std::uint32_t> { 3, 1 }));
        EXPECT_FALSE(arrayEnabled(1));
        // Never disabled by hand, so location 5 shows that the destructor does it.
        set.enable(5);
    }
    for (GLuint location : { 1u, 3u, 5u })
        EXPECT_FALSE(arrayEnabled(location)) << location;
    // Emptied explicitly, because its own destructor runs only after the vertex array below has
    // been deleted.
    VertexAttributeSet again;
    again.enable(2);
    again.disableAll();
    EXPECT_TRUE(again.locations().empty());
    EXPECT_FALSE(arrayEnabled(2));
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
}

TEST(DrawHelpers, ScopedBufferDeletesItsName)
{
    GlTestContext gl;
    if (!gl.isValid())
        GTEST_SKIP() << gl.error().toStdString();
    GLuint name = 0;
    {
        OglUtils::ScopedBuffer buffer;
        name = buffer.name();
        ASSERT_NE(name, 0u);
        // A name becomes a buffer object when first bound.
        glBindBuffer(GL_ARRAY_BUFFER, name);
        // Unbinding does not destroy the object, so glIsBuffer() must still say yes.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_TRUE(glIsBuffer(name));
        OglUtils::ScopedBuffer none(0);
        EXPECT_EQ(none.name(), 0u);
    }
    // glIsBuffer() is also false for a name that was never bound. The bind above is what makes
    // this a proof of deletion.
    EXPECT_FALSE(glIsBuffer(name));
    // Returns a bare name without an owner, so the test deletes it itself.
    const GLuint next = OglUtils::createBufferName();
    EXPECT_NE(next, 0u);
    glDeleteBuffers(1, &next);
}

TEST(DrawHelpers, StatusChecksLogTheCompilerAndLinkerText)
{
    GlTestContext gl;
    if (!gl.isValid())
        GTEST_SKIP() << gl.error().toStdString();
    LogCapture log;
    const GLuint good = glCreateShader(GL_VERTEX_SHADER);
    // Kept in a variable because goodText points into its data until glShaderSource() has copied
    // it.
    const QByteArray goodSource = vertexPrologue() + "void main() { gl_Position = vec4(0.0); }\n";
    const char* goodText = goodSource.constData();
    glShaderSource(good, 1, &goodText, nullptr);
    glCompileShader(good);
    EXPECT_TRUE(checkShaderCompiled(good));

    const GLuint bad = glCreateShader(GL_FRAGMENT_SHADER);
    const char* badText = "#version 330\nvoid main() { undeclared = 1.0; }\n";
    glShaderSource(bad, 1, &badText, nullptr);
    glCompileShader(bad);
    EXPECT_FALSE(checkShaderCompiled(bad));
    // last() needs a line to return, so the test stops here if nothing was logged.
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_TRUE(log.lines.last().startsWith("1|OpenGL|")) << log.lines.last().toStdString();
    // The wording of compiler messages differs between drivers, but the name of the unknown
    // variable should appear in them.
    EXPECT_TRUE(log.lines.last().contains("undeclared")) << log.lines.last().toStdString();

    // A program with a vertex stage and a fragment stage that failed cannot link.
    const GLuint program = glCreateProgram();
    glAttachShader(program, good);
    glAttachShader(program, bad);
    glLinkProgram(program);
    // The failed compile has already logged, so the link check is measured by the one line it
    // adds.
    const int before = log.lines.size();
    EXPECT_FALSE(checkProgramLinked(program));
    ASSERT_EQ(log.lines.size(), before + 1);
    EXPECT_TRUE(log.lines.last().startsWith("1|OpenGL|"));
    glDeleteProgram(program);
    glDeleteShader(good);
    glDeleteShader(bad);
}

} // namespace
} // namespace Qvx::test
