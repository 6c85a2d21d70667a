#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Qvx::Platform {

// One running process: its id and its executable's file name.
struct ProcessEntry
{
    QString pid;
    QString name;
};

// The running processes of the machine, read from the proc file system: what the single-instance test counts
// and the conflicting-software checks look through. Any thread.
struct ProcessList
{
    // Every process that can be inspected, in the order of the proc folder, named as `executableNames` does.
    static QList<ProcessEntry> processes(const QString& procFolder = QStringLiteral("/proc"));
    // The file names of the files mapped into process `pid` (its executable and its shared libraries), each
    // once, in the order of its maps; empty when they cannot be read.
    static QStringList moduleNames(const QString& pid, const QString& procFolder = QStringLiteral("/proc"));
    // The executable's file name of each process that can be inspected: the target of <pid>/exe (readable for
    // our own processes, or as root), else the command name of <pid>/comm. `procFolder` is "/proc" but for tests.
    static QStringList executableNames(const QString& procFolder = QStringLiteral("/proc"));
    // How many of `executableNames` contain `baseName`.
    static int count(const QStringList& executableNames, const QString& baseName);
};

} // namespace Qvx::Platform
