/*
 * Collects the lines of one diagnostics block and prints them from the destructor, so callers just
 * fill errors and warnings and let the object go out of scope. Errors come before warnings,
 * whatever order they were added in.
 */
#include "shaders/src/ShaderLog.h"

#include "log/src/LogManager.h"
#include "oglutils/src/GlslPreprocessor.h"
#include "shaders/src/ShaderDiagnostics.h"

namespace Qvx::OGLHelpers {

ShaderLog::ShaderLog(const QString& title_, const QStringList& files_)
    : title(title_)
    , files(files_)
{
}

ShaderLog::~ShaderLog()
{
    if (errors.isEmpty() && warnings.isEmpty())
        return;
    logInfo(resourceShaderChannel, QStringLiteral("----- %1 -----").arg(title));
    if (!files.isEmpty()) {
        QStringList index { QStringLiteral("File index:") };
        for (int i = 0; i < files.size(); ++i)
            index << QStringLiteral("%1: %2").arg(i).arg(files[i]);
        logInfo(resourceShaderChannel, index.join(QStringLiteral("\n    ")));
    }
    // The loop works on a copy of each line, so annotating it leaves the stored list as it was.
    for (QString line : qAsConst(errors)) {
        annotateShaderLogLine(line, files);
        logError(resourceShaderChannel, line);
    }
    for (QString line : qAsConst(warnings)) {
        annotateShaderLogLine(line, files);
        logWarning(resourceShaderChannel, line);
    }
    logInfo(resourceShaderChannel, QStringLiteral("--- %1 END ---").arg(title));
}

} // namespace Qvx::OGLHelpers
