// The overlays' GLSL stages are accepted by the reference compiler, with their version and stage placeholders
// filled and their imports spliced in as the loader does.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

QString readFile(const QString& path)
{
    // An unopenable file reads as empty text. For a stage, the caller's "#version 330 core" check
    // then fails; for an imported module, nothing but an empty line is spliced in.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each module once, from the shader library's resources.
QString spliceImports(const QString& text, QSet<QString>& imported)
{
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Only an import at the very start of a line counts; an indented one stays in the text as
        // it is.
        if (!line.startsWith(QStringLiteral("import "))) {
            out << line;
            continue;
        }
        // The prefix "import " is 7 characters long, so the rest of the line is the module's file
        // name.
        const QString name = line.mid(7).trimmed();
        if (imported.contains(name))
            continue;
        // Recorded before the recursion, so two modules that import each other end there instead
        // of recursing forever.
        imported.insert(name);
        out << spliceImports(readFile(QStringLiteral(LIMNEX_SOURCE_DIR "/src/shaders/resources/") + name), imported);
    }
    return out.join(QLatin1Char('\n'));
}

TEST(OverlayPrograms, TheReferenceCompilerAcceptsEveryStage)
{
    QProcess probe;
    probe.start(QStringLiteral("glslangValidator"), { QStringLiteral("--version") });
    // waitForFinished also returns false when the program cannot be started, so a machine without
    // the compiler skips the test instead of failing it.
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        GTEST_SKIP() << "no glslangValidator";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir resources(QStringLiteral(LIMNEX_SOURCE_DIR "/src/painteditor/resources"));
    const QStringList stages = resources.entryList({ QStringLiteral("*.glsl") }, QDir::Files, QDir::Name);
    // A wrong source directory gives an empty list, and the loop below would then pass without
    // checking anything.
    ASSERT_GE(stages.size(), 6);
    for (const QString& file : stages) {
        SCOPED_TRACE(file.toStdString());
        const bool fragment = file.endsWith(QStringLiteral(".frag.glsl"));
        // A new set for each stage: stages are compiled separately, so each needs its own copy of
        // a shared module.
        QSet<QString> imported;
        QString text = spliceImports(readFile(resources.filePath(file)), imported);
        text.replace(QStringLiteral("%{VERSION}"), QStringLiteral("330 core"));
        text.replace(
            QStringLiteral("%{SHADER_TYPE}"), fragment ? QStringLiteral("#define SHADER_FRAGMENT") : QString());
        ASSERT_TRUE(text.startsWith(QStringLiteral("#version 330 core")));
        // The validator picks the stage from the file extension: "quad.vert.glsl" loses ".glsl"
        // and becomes "quad_v.vert", and "quad.frag.glsl" becomes "quad_f.frag".
        const QString path = dir.filePath(QString(file)
                                              .replace(QStringLiteral(".glsl"), QString())
                                              .replace(QRegularExpression(QStringLiteral("\\.(vert|frag)$")),
                                                  fragment ? QStringLiteral("_f.frag") : QStringLiteral("_v.vert")));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        // Closing flushes the buffer, so the validator process finds the whole text on disk.
        out.close();
        QProcess validator;
        validator.start(QStringLiteral("glslangValidator"), { path });
        ASSERT_TRUE(validator.waitForFinished(60000));
        EXPECT_EQ(validator.exitCode(), 0) << validator.readAllStandardOutput().toStdString();
    }
}

} // namespace
} // namespace Qvx
