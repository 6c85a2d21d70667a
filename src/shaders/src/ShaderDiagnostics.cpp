/*
 * Turns build logs and annotation errors into entries of ShaderLog blocks. report hands each log
 * to addCompilerOutput, which filters it line by line, while logAnnotationErrors formats already
 * parsed errors through addAnnotationErrors. Both fill a local ShaderLog whose destructor does the
 * printing, so the output appears when the function returns.
 */
#include "shaders/src/ShaderDiagnostics.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace Qvx::OGLHelpers {

const QString resourceShaderChannel = QStringLiteral("ResourceShader");

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Qvx::ResourceShader", text);
}

} // namespace

void addAnnotationErrors(const QList<ShaderAnnotationError>& errors, const QStringList& files, ShaderLog& log)
{
    for (const ShaderAnnotationError& error : errors) {
        const int index = error.position.fileIndex;
        const QString file = index >= 0 && index < files.size() ? files[index] : QString();
        log.errors << QStringLiteral("%1:%2 | ").arg(file).arg(error.position.line) + error.message();
    }
}

void addCompilerOutput(const QString& title, const std::string& output, const QStringList& files)
{
    if (output.empty())
        return;
    // A "\r\n" ending splits twice and leaves an empty part between, which SkipEmptyParts drops
    // along with blank lines.
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]"));
    const QStringList lines = QString::fromStdString(output).split(lineBreaks, Qt::SkipEmptyParts);
    ShaderLog log(title, files);
    for (const QString& line : lines) {
        // This test runs before the error test, so a line with both "deprecated" and "error" is
        // dropped.
        if (line.contains(QLatin1String("deprecated"), Qt::CaseInsensitive))
            continue;
        if (line.startsWith(QLatin1String("---------")) || line == QLatin1String("Vertex info")
            || line == QLatin1String("Fragment info"))
            continue;
        if (line.contains(QLatin1String("error"), Qt::CaseInsensitive))
            log.errors << line;
        else
            log.warnings << line;
    }
}

void report(const OglUtils::OglProgramErrors& errors, const ShaderDescriptions& descriptions)
{
    // Index 0 is the vertex stage and index 4 the fragment stage.
    addCompilerOutput(tr("VS compile log"), errors.vertexLog, descriptions[0].files);
    addCompilerOutput(tr("FS compile log"), errors.fragmentLog, descriptions[4].files);
    addCompilerOutput(tr("Program link log"), errors.linkLog, QStringList());
}

void logAnnotationErrors(const QString& title, const ShaderDescription& description)
{
    ShaderLog log(title, description.files);
    addAnnotationErrors(description.errors, description.files, log);
}

} // namespace Qvx::OGLHelpers
