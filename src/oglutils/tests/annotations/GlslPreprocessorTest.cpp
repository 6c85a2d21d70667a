/*
 * Pins how GLSL text is flattened: placeholders are filled from a define list, imports are
 * replaced by module text, and #line directives tie the result back to its sources. After
 * process(), a file's position in files() is the number those directives use, and
 * annotateShaderLogLine() turns such a number back into a name. Tests that look at the log create
 * a LogCapture before process(), since it collects just what is logged from then on. The remaining
 * tests cover readShaderFile() and the bit masks that select stage files.
 */
#include "oglutils/src/GlslPreprocessor.h"

#include "archive/src/MemoryArchive.h"
#include "oglutils/src/ShaderDescription.h"
#include "oglutils/tests/annotations/LogCapture.h"

#include <gtest/gtest.h>

using namespace Qvx::OGLHelpers;
using Qvx::LogSeverity;
using Qvx::AssemblyTest::LogCapture;

namespace {

// With A = "[%{B}]", A's turn leaves a %{B} that B's turn replaces, giving "[b]". With B =
// "[%{A}]", A's turn is over when its placeholder appears, so it stays. Names are case-sensitive,
// and a placeholder without a define is kept as it is.
TEST(GlslPreprocessor, PlaceholdersInNameOrder)
{
    const struct
    {
        ShaderDefines defines;
        const char* text;
        const char* expected;
    } cases[] = {
        { { { "A", "x" } }, "a %{A} %{A} %{a} %{B}", "a x x %{a} %{B}" },
        // A later name is expanded inside an earlier value, not the reverse.
        { { { "A", "[%{B}]" }, { "B", "b" } }, "%{A}", "[b]" },
        { { { "A", "a" }, { "B", "[%{A}]" } }, "%{B}", "[%{A}]" },
        { { { "EMPTY", "" } }, "<%{EMPTY}>", "<>" },
        // Values are Latin-1.
        { { { "L", "\xe9" } }, "%{L}", "\u00e9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GlslPreprocessor preprocessor;
        // The inputs have no line end, yet the output gains one.
        EXPECT_EQ(preprocessor.process(QString::fromUtf8(c.text), &c.defines, "main.glsl"),
            QString::fromUtf8(c.expected) + "\n");
    }
}

TEST(GlslPreprocessor, ImportsEachModuleOnceWithLineDirectives)
{
    GlslPreprocessor preprocessor;
    const QString out = preprocessor.process("line one\n"
                                             "import assembly-test/mod-b.glsl\n"
                                             "import assembly-test/mod-a.glsl\n"
                                             "import assembly-test/mod-b.glsl\n"
                                             "last\n",
        nullptr, "main.frag.glsl");
    EXPECT_EQ(preprocessor.files(), (QStringList { "main.frag.glsl", "mod-b.glsl", "mod-a.glsl" }));
    EXPECT_EQ(out.toStdString(),
        "line one\n"
        "#line 1 1\n"
        "#line 1 2\n"
        "// module a\n"
        "float fromA() { return 0.25; }\n"
        "#line 2 1\n"
        "//: param auto b_value\n"
        "uniform float bValue;\n"
        "float fromB() { return fromA() + 0.5; }\n"
        "#line 3 0\n"
        "#line 4 0\n"
        "#line 5 0\n"
        "last\n");
}

TEST(GlslPreprocessor, ModuleThatImportsItselfIsSplicedOnce)
{
    GlslPreprocessor preprocessor;
    const QString out = preprocessor.process("import assembly-test/mod-cycle.glsl\n", nullptr, "main.glsl");
    // The module's import of itself adds neither text nor a second entry, so the recursion ends.
    EXPECT_EQ(preprocessor.files(), (QStringList { "main.glsl", "mod-cycle.glsl" }));
    EXPECT_EQ(out.count("fromCycle"), 1);
}

TEST(GlslPreprocessor, ImportsByAbsoluteUrl)
{
    // A define names the user's own file, wherever it lives.
    const QString url
        = QUrl::fromLocalFile(QStringLiteral(LIMNEX_SOURCE_DIR "/src/oglutils/tests/annotations/assembly/user.glsl"))
              .toString();
    const ShaderDefines defines { { "USER_FRAG", url.toStdString() } };
    GlslPreprocessor preprocessor;
    const QString out = preprocessor.process("import %{USER_FRAG}\n", &defines, "main.frag.glsl");
    // For a module, files() keeps the bare file name, while importedModules() keeps the full URL.
    EXPECT_EQ(preprocessor.files(), (QStringList { "main.frag.glsl", "user.glsl" }));
    EXPECT_TRUE(out.contains("float userValue()"));
    EXPECT_TRUE(preprocessor.importedModules().contains(url));
}

TEST(GlslPreprocessor, MissingModuleIsLoggedAndSkipped)
{
    LogCapture log(shaderHelpersChannel);
    GlslPreprocessor preprocessor;
    const QString out = preprocessor.process("a\nimport nowhere/missing.glsl\nb\n", nullptr, "main.glsl");
    EXPECT_EQ(out, "a\n#line 3 0\nb\n");
    EXPECT_EQ(log.messages(LogSeverity::Error), QStringList { "Module nowhere/missing.glsl doesn't exist." });
    EXPECT_EQ(preprocessor.files(), QStringList { "main.glsl" });
}

TEST(GlslPreprocessor, VersionLinesGetCompatibilityDefines)
{
    // Begins with a line feed and ends without one because it goes between the version line's text
    // and that line's own end. Of the versions tried, 150 and up get it and 140 and down do not. A
    // profile word or a comment on the line rules it out; blanks around the directive do not.
    const QString compat
        = "\n#define texture2D texture\n#define texture2DLod textureLod\n#define texture2DGrad textureGrad";
    const struct
    {
        const char* line;
        bool defines;
    } cases[] = {
        { "#version 330", true },
        { "#version 450", true },
        { "  #version 150  ", true },
        { "#version 140", false },
        { "#version 130", false },
        { "#version 450 core", false },
        { "#version 330 // x", false },
        { "// #version 330", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        GlslPreprocessor preprocessor;
        const QString out = preprocessor.process(QString::fromLatin1(c.line) + "\nvoid main() {}\n", nullptr, "m");
        EXPECT_EQ(out, QString::fromLatin1(c.line) + (c.defines ? compat : QString()) + "\nvoid main() {}\n");
    }
}

TEST(GlslPreprocessor, DeprecatedTextureFunctionsAreWarnedPerLine)
{
    for (const int offset : { 0, -1 }) {
        SCOPED_TRACE(offset);
        LogCapture log(shaderHelpersChannel);
        GlslPreprocessor preprocessor(offset);
        const QString out = preprocessor.process("x\nimport assembly-test/mod-deprecated.glsl\ny\n", nullptr, "main");
        // The module's third line holds both texture2D() forms and one texture2DLod().
        const QString line = QString::number(3 + offset);
        // The number is the line within the module, not in the joined text: 3 for offset 0, 2 for
        // offset -1. Two texture2D() calls on one line give one warning.
        EXPECT_EQ(log.messages(LogSeverity::Warning),
            (QStringList { "[GLSL] texture2D() at line " + line + " is deprecated. Please use texture() instead.",
                "[GLSL] texture2DLod() at line " + line + " is deprecated. Please use textureLod() instead." }));
        // Drivers that number from 0 get every directive one lower.
        EXPECT_TRUE(out.contains(QStringLiteral("#line %1 1\n").arg(1 + offset)));
        EXPECT_TRUE(out.contains(QStringLiteral("#line %1 0\n").arg(3 + offset)));
    }
}

TEST(GlslPreprocessor, EmptyStageFileGivesNullText)
{
    GlslPreprocessor preprocessor;
    // An input without text gives null, but its name is listed all the same.
    EXPECT_TRUE(preprocessor.process(QString(), nullptr, "empty").isNull());
    EXPECT_EQ(preprocessor.files(), QStringList { "empty" });
}

TEST(GlslPreprocessor, ReadShaderFile)
{
    EXPECT_TRUE(readShaderFile(QUrl("qt:///assembly-test/mod-a.glsl")).startsWith("// module a"));
    // Null stands for a file that could not be read, here an absent resource and an http URL. An
    // existing file of zero bytes gives an empty string that is not null, so the two can be told
    // apart.
    EXPECT_TRUE(readShaderFile(QUrl("qt:///assembly-test/none.glsl")).isNull());
    EXPECT_TRUE(readShaderFile(QUrl("http://127.0.0.1/x.glsl")).isNull());
    EXPECT_TRUE(readShaderFile(
        QUrl::fromLocalFile(QStringLiteral(LIMNEX_SOURCE_DIR "/src/oglutils/tests/annotations/assembly/user.glsl")))
                    .contains("userValue"));
    const QString empty = readShaderFile(QUrl("qt:///assembly-test/empty.vert.glsl"));
    EXPECT_TRUE(empty.isEmpty() && !empty.isNull());
}

TEST(GlslPreprocessor, ReadsModulesFromMountedArchives)
{
    Qvx::MemoryArchive archive(QStringLiteral("shader-modules"));
    archive.setData(QStringLiteral("lib/lib-memory.glsl"), "float memoryValue() { return 0.5; }\n");
    archive.setData(QStringLiteral("lib/empty.glsl"), QByteArray());
    // The URLs below resolve through the mounted archive, so without the mount the rest has
    // nothing to read.
    ASSERT_TRUE(archive.mount());
    const QString root = archive.url().toString();

    EXPECT_EQ(readShaderFile(QUrl(root + "/lib/lib-memory.glsl")), "float memoryValue() { return 0.5; }\n");
    EXPECT_TRUE(readShaderFile(QUrl(root + "/lib/absent.glsl")).isNull());
    const QString empty = readShaderFile(QUrl(root + "/lib/empty.glsl"));
    EXPECT_TRUE(empty.isEmpty() && !empty.isNull());

    // An import by absolute URL splices the module the archive serves.
    LogCapture log(shaderHelpersChannel);
    GlslPreprocessor preprocessor;
    const QString text = preprocessor.process(
        "import " + root + "/lib/lib-memory.glsl\nvoid main() {}\n", nullptr, QStringLiteral("main.frag.glsl"));
    EXPECT_TRUE(text.contains("float memoryValue()")) << text.toStdString();
    EXPECT_EQ(preprocessor.files(), (QStringList { "main.frag.glsl", "lib-memory.glsl" }));
    EXPECT_EQ(log.count(), 0);
}

TEST(GlslPreprocessor, AnnotateShaderLogLine)
{
    const QStringList files { "main.frag.glsl", "lib-pbr.glsl" };
    const struct
    {
        const char* line;
        const char* expected;
    } cases[] = {
        { "1(42) : error C0000: syntax error", "lib-pbr.glsl:42 | 1(42) : error C0000: syntax error" },
        { "5(42) : error C0000: syntax error", "5(42) : error C0000: syntax error" },
        // The file index must come from the start of the line, whatever follows.
        { "1:12(5): error: `x' undeclared", "lib-pbr.glsl:12 | 1:12(5): error: `x' undeclared" },
        { "0:7: warning: unused", "main.frag.glsl:7 | 0:7: warning: unused" },
        { "ERROR: 1:3: 'y' : undeclared identifier", "lib-pbr.glsl:3 | ERROR: 1:3: 'y' : undeclared identifier" },
        { "error: linking failed", "error: linking failed" },
        { "", "" },
        { "99999999999:1: x", "99999999999:1: x" },
    };
    for (const auto& c : cases) {
        QString line = QString::fromLatin1(c.line);
        annotateShaderLogLine(line, files);
        EXPECT_EQ(line.toStdString(), c.expected);
    }
}

TEST(ShaderDescription, StagePathsFromMask)
{
    const ShaderStagePaths gizmo = shaderStagePaths(QUrl("qt:///gizmo/meshfill"), vertexGeometryFragmentStages());
    EXPECT_EQ(gizmo[0], "qt:///gizmo/meshfill.vert.glsl");
    EXPECT_TRUE(gizmo[1].isEmpty() && gizmo[2].isEmpty());
    EXPECT_EQ(gizmo[3], "qt:///gizmo/meshfill.geom.glsl");
    EXPECT_EQ(gizmo[4], "qt:///gizmo/meshfill.frag.glsl");
    const ShaderStagePaths profile = shaderStagePaths(QUrl("qt:///colorProfile"), vertexFragmentStages());
    EXPECT_EQ(
        profile, (ShaderStagePaths { { "qt:///colorProfile.vert.glsl", "", "", "", "qt:///colorProfile.frag.glsl" } }));
    // Bit n switches on path slot n: 17 = 1 + 16 gives slot 0 (vert) and slot 4 (frag), and 25
    // adds 8 for slot 3 (geom). Slots whose bit is off stay empty.
    EXPECT_EQ(vertexFragmentStages()[0], 17u);
    EXPECT_EQ(vertexGeometryFragmentStages()[0], 25u);
    EXPECT_EQ(shaderStagePaths(QUrl("qt:///all"), ShaderStageMask { { 31u } })[2], "qt:///all.eval.glsl");
}

} // namespace
