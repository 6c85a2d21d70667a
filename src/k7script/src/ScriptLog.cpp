#include "k7script/src/ScriptLog.h"

#include "log/src/LogManager.h"

namespace Qvx {

const QString& scriptLogChannel()
{
    static const QString name = QStringLiteral("Script");
    return name;
}

void logQmlErrors(const QList<QQmlError>& errors)
{
    for (const QQmlError& error : errors)
        logError(scriptLogChannel(), error.toString());
}

} // namespace Qvx
