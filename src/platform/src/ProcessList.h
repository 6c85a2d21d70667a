#pragma once

#include <QString>
#include <QStringList>

namespace Qvx::Platform {

// The running processes of the machine, read from the proc file system: what the single-instance test counts.
// Any thread.
struct ProcessList
{
    // The executable's file name of each process that can be inspected: the target of <pid>/exe (readable for
    // our own processes, or as root), else the command name of <pid>/comm. `procFolder` is "/proc" but for tests.
    static QStringList executableNames(const QString& procFolder = QStringLiteral("/proc"));
    // How many of `executableNames` contain `baseName`.
    static int count(const QStringList& executableNames, const QString& baseName);
};

} // namespace Qvx::Platform
