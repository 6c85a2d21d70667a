#include "oglutils/src/ShaderProgram.h"

#include "log/src/LogManager.h"

#include <QStringList>
#include <string>

namespace Qvx {
namespace OGLHelpers {

namespace {

// A driver log with every line that names a source string prefixed by its file and line.
QString placedLog(const std::string& log, const QStringList* files)
{
    QStringList lines = QString::fromStdString(log).split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (files) {
        for (QString& line : lines)
            annotateShaderLogLine(line, *files);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

OglUtils::OglProgram* createProgram(
    const ShaderDescriptions& descriptions, OglUtils::OglProgramCache& cache, OglUtils::OglProgramErrors* errors)
{
    if (descriptions[0].source.isEmpty() || descriptions[4].source.isEmpty())
        return nullptr;

    // The views point into these strings, which outlive the call to the cache.
    std::array<std::string, shaderStageCount> texts;
    std::array<OglUtils::OglShaderSource, shaderStageCount> stages;
    int presentStages = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (descriptions[i].source.isNull())
            continue;
        texts[i] = descriptions[i].source.toStdString();
        stages[i] = OglUtils::OglShaderSource(texts[i]);
        ++presentStages;
    }

    OglUtils::OglProgramErrors local;
    OglUtils::OglProgramErrors* record = errors ? errors : &local;
    OglUtils::OglProgram* program
        = cache.program(stages, OglUtils::defaultVertexAttributes(), nullptr, nullptr, record);
    if (errors)
        return program; // the caller reports

    if (local.status == OglUtils::OglProgramErrors::CompileFailed) {
        // The fragment log gathers every stage but the vertex one: its lines can only be placed when the
        // fragment stage is the only one of them.
        const QStringList* fragmentFiles = presentStages == 2 ? &descriptions[4].files : nullptr;
        if (!local.fragmentLog.empty())
            logError(shaderHelpersChannel,
                QStringLiteral("Fragment Shader Compile error:\n") + placedLog(local.fragmentLog, fragmentFiles));
        if (!local.vertexLog.empty())
            logError(shaderHelpersChannel,
                QStringLiteral("Vertex Shader Compile error:\n") + placedLog(local.vertexLog, &descriptions[0].files));
    } else if (local.status == OglUtils::OglProgramErrors::LinkFailed) {
        logError(shaderHelpersChannel, QStringLiteral("Shader Link error:\n") + placedLog(local.linkLog, nullptr));
    }
    return program;
}

OglUtils::OglProgram* loadProgram(const QUrl& baseUrl, OglUtils::OglProgramCache& cache, const ShaderDefines* defines,
    OglUtils::OglProgramErrors* errors, const ShaderStageMask* mask)
{
    ShaderDescriptions descriptions;
    loadShaderDescriptions(baseUrl, defines, descriptions, mask);
    return createProgram(descriptions, cache, errors);
}

OglUtils::OglProgram* loadProgram(const QString& vertexPath, const QString& fragmentPath,
    OglUtils::OglProgramCache& cache, const ShaderDefines* defines, OglUtils::OglProgramErrors* errors)
{
    ShaderDescriptions descriptions;
    loadShaderDescriptions(
        ShaderStagePaths { { vertexPath, QString(), QString(), QString(), fragmentPath } }, defines, descriptions);
    return createProgram(descriptions, cache, errors);
}

} // namespace OGLHelpers
} // namespace Qvx
