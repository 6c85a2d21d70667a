/*
 * Appends reports to a list and joins them into one text in that order; without a reporter the
 * free function drops the message.
 */
#include "datautils/src/VariantErrorReporter.h"

#include <QStringList>

namespace Qvx {

void VariantErrorReporter::report(const QString& message, int severity)
{
    reports_.append({ message, severity });
}

void reportVariantError(VariantErrorReporter* reporter, const QString& message)
{
    if (reporter)
        reporter->error(message);
}

QString VariantErrorReporter::toString() const
{
    if (reports_.isEmpty())
        return QString();
    QStringList texts;
    // Both values go into one arg call, so a "%1" inside a message is not replaced.
    for (const Report& r : reports_)
        texts << QStringLiteral("[%1] %2").arg(
            r.severity == 1 ? QStringLiteral("ERROR") : QStringLiteral("WARN"), r.message);
    return texts.join(QStringLiteral(". "));
}

} // namespace Qvx
