/*
 * Reads the process's own memory counters from /proc/self/status and hands them to scripts; a file
 * that cannot be opened counts as empty text, which yields zeros.
 */
#include "k7script/src/JsInstrumentation.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace Qvx {

namespace {
// Multiline mode lets the pattern match one whole line of the text. "VmRSS:    5120 kB" gives 5120
// * 1024 = 5242880 bytes. The name goes into the pattern unescaped, so it must hold no special
// characters.
qlonglong kibibyteField(const QString& status, const QString& name)
{
    const QRegularExpression line(
        QStringLiteral("^%1:\\s*(\\d+)\\s*kB\\s*$").arg(name), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(status);
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : 0;
}
} // namespace

QVariantMap memoryUsageFromStatus(const QString& status)
{
    return {
        { QStringLiteral("residentMemory"), kibibyteField(status, QStringLiteral("VmRSS")) },
        { QStringLiteral("virtualMemory"), kibibyteField(status, QStringLiteral("VmData")) },
    };
}

JsInstrumentation::~JsInstrumentation() = default;

QVariant JsInstrumentation::memoryUsage() const
{
    QFile file(QStringLiteral("/proc/self/status"));
    const QString status = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    return memoryUsageFromStatus(status);
}

qlonglong JsInstrumentation::applicationPid() const
{
    return QCoreApplication::applicationPid();
}

} // namespace Qvx
