/*
 * Checks the exact text that shader diagnostics send to the log: which lines of a compiler log
 * survive, how they are ordered, and how file indices become file names. A recording delegate is
 * attached to the global log manager for the length of each test. The code under test then logs
 * through that manager, and the recorded lines are flattened into one string for comparison. Since
 * the comparison covers everything recorded since the last clear, a test that checks twice must
 * empty the recorder in between.
 */
#include "shaders/src/ShaderDiagnostics.h"

#include "log/src/LogManager.h"

#include <QSharedPointer>
#include <gtest/gtest.h>

namespace Qvx::ShadersTest {

namespace OGL = Qvx::OGLHelpers;

namespace {

struct Line
{
    LogSeverity severity;
    QString channel;
    QString message;
};

class Recorder : public ILogDelegate
{
public:
    // Keeps lines from every channel; the channel filter is applied later, in printed().
    void log(LogSeverity severity, const LogChannel& channel, const QString& message) override
    {
        lines.push_back({ severity, channel, message });
    }
    std::vector<Line> lines;
};

class ShaderDiagnostics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogManager_::instance()->addDelegate(recorder);
        recorder->lines.clear(); // what was buffered before this test
    }
    // The log manager is a singleton that outlives the fixture, so the delegate must be detached
    // here or it would stay registered during later tests.
    void TearDown() override { LogManager_::instance()->removeDelegate(recorder); }

    // "I|text", "W|text", "E|text" for the lines on "ResourceShader", one a line.
    std::string printed() const
    {
        QStringList out;
        for (const Line& l : recorder->lines) {
            if (l.channel != QLatin1String("ResourceShader"))
                continue;
            // Any severity other than Error and Warning is shown as "I|".
            const char* s = l.severity == LogSeverity::Error ? "E|" : l.severity == LogSeverity::Warning ? "W|" : "I|";
            out << QLatin1String(s) + l.message;
        }
        // The prefix is added per message, not per text line: the "File index:" message contains
        // line breaks, so only its first line carries "I|".
        return out.join('\n').toStdString();
    }

    QSharedPointer<Recorder> recorder = QSharedPointer<Recorder>::create();
};

} // namespace

TEST_F(ShaderDiagnostics, CompilerOutputIsFilteredSplitAndFramed)
{
    const QStringList files = { "shader-skeleton.frag.glsl", "user.glsl" };
    // The leading number picks the file and the next one is the line: "1:4(1)" becomes
    // "user.glsl:4". "An ERROR in capitals" has no such position and gets no file prefix. A line
    // mentioning "deprecated" is dropped even when it also contains "ERROR".
    OGL::addCompilerOutput("FS compile log",
        "0:12(3): error: `shade' undeclared\r\n"
        "1:4(1): warning: unused variable\n"
        "Fragment info\n"
        "---------------\n"
        "0:9: Deprecated texture2D\r\n"
        "an ERROR and something deprecated together\n"
        "An ERROR in capitals\n",
        files);
    // Errors come before warnings, whatever their order in the input: the capitals line is last in
    // the log but precedes the warning.
    EXPECT_EQ(printed(),
        QStringList({
                        "I|----- FS compile log -----",
                        "I|File index:\n    0: shader-skeleton.frag.glsl\n    1: user.glsl",
                        "E|shader-skeleton.frag.glsl:12 | 0:12(3): error: `shade' undeclared",
                        "E|An ERROR in capitals",
                        "W|user.glsl:4 | 1:4(1): warning: unused variable",
                        "I|--- FS compile log END ---",
                    })
            .join('\n')
            .toStdString());
}

TEST_F(ShaderDiagnostics, LogsWithNothingToSayPrintNothing)
{
    OGL::addCompilerOutput("VS compile log", "", { "a.glsl" });
    // Every line here is filtered out, so neither the frame nor the file index may appear.
    OGL::addCompilerOutput(
        "VS compile log", "0:1: deprecated thing\nSomething DEPRECATED\nVertex info\n---------\n\r\n", { "a.glsl" });
    {
        // The inner scope destroys the log before the check, so output from its destructor would
        // be caught too.
        OGL::ShaderLog silent("Silent", { "a.glsl", "b.glsl" });
    }
    EXPECT_EQ(printed(), "");
}

TEST_F(ShaderDiagnostics, AnnotationErrorsNameFileAndLine)
{
    const QStringList files = { "user.glsl", "lib-sampler.glsl" };
    QList<OGL::ShaderAnnotationError> errors;
    // The braces start with file index and line: { 1, 7, 3 } prints as "lib-sampler.glsl:7". The
    // third number does not show up in the output.
    errors << OGL::ShaderAnnotationError({ 1, 7, 3 }, OGL::ShaderAnnotationErrorCode::NoMatchingUniform);
    errors << OGL::ShaderAnnotationError({ 0, 2, 1 }, OGL::ShaderAnnotationErrorCode(12));
    errors << OGL::ShaderAnnotationError({ 0, 5, 1 }, QJsonParseError::UnterminatedObject);
    OGL::ShaderDescription description;
    description.files = files;
    description.errors = errors;
    OGL::logAnnotationErrors("FS Shader parameters/states log:", description);

    // The expected wording is taken from Qt at run time, so the test does not depend on a copied
    // message.
    QJsonParseError json;
    json.error = QJsonParseError::UnterminatedObject;
    EXPECT_EQ(printed(),
        QStringList({
                        "I|----- FS Shader parameters/states log: -----",
                        "I|File index:\n    0: user.glsl\n    1: lib-sampler.glsl",
                        "E|lib-sampler.glsl:7 | No matching uniform was found",
                        "E|user.glsl:2 | Special comment parsing error",
                        "E|user.glsl:5 | JSON parsing error: " + json.errorString(),
                        "I|--- FS Shader parameters/states log: END ---",
                    })
            .join('\n')
            .toStdString());

    recorder->lines.clear();
    OGL::logAnnotationErrors("VS Shader parameters/states log:", OGL::ShaderDescription());
    EXPECT_EQ(printed(), "");
}

// A build record: vertex log with the vertex stage's files, every other stage's log with the fragment
// stage's files, the link log without files; empty logs are skipped.
TEST_F(ShaderDiagnostics, ReportTitlesEachLog)
{
    OGL::ShaderDescriptions descriptions;
    // Slot 0 holds the vertex stage and slot 4 the fragment stage.
    descriptions[0].files = QStringList { "v.glsl" };
    descriptions[4].files = QStringList { "f.glsl" };
    OglUtils::OglProgramErrors errors;
    errors.status = OglUtils::OglProgramErrors::LinkFailed;
    errors.vertexLog = "0:3(1): warning: v\n";
    // With no files for the link log, its frame has no "File index:" entry and the message stays
    // without a prefix.
    errors.linkLog = "error: link failed\n";
    OGL::report(errors, descriptions);
    EXPECT_EQ(printed(),
        QStringList({
                        "I|----- VS compile log -----",
                        "I|File index:\n    0: v.glsl",
                        "W|v.glsl:3 | 0:3(1): warning: v",
                        "I|--- VS compile log END ---",
                        "I|----- Program link log -----",
                        "E|error: link failed",
                        "I|--- Program link log END ---",
                    })
            .join('\n')
            .toStdString());
}

} // namespace Qvx::ShadersTest
