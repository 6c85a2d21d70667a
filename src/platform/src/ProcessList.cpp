/*
 * Walks a proc-style folder to name the running processes, or the files mapped into one of them.
 * executableNames keeps only the names that processes finds, and count works on such a list
 * without reading the folder again. Processes may end during a walk, so an entry that cannot be
 * read is left out rather than treated as an error.
 */
#include "platform/src/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Qvx::Platform {

QList<ProcessEntry> ProcessList::processes(const QString& procFolder)
{
    QList<ProcessEntry> found;
    const QDir proc(procFolder);
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        // Only the success of the conversion matters: it tells "1234" from folders such as "sys".
        entry.toUInt(&numeric);
        if (!numeric)
            continue;
        const QString executable = QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget();
        if (!executable.isEmpty()) {
            found.append({ entry, QFileInfo(executable).fileName() });
            continue;
        }
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        // The kernel ends comm with a line break, which trimmed() removes.
        if (comm.open(QIODevice::ReadOnly))
            found.append({ entry, QString::fromLocal8Bit(comm.readAll()).trimmed() });
    }
    return found;
}

QStringList ProcessList::executableNames(const QString& procFolder)
{
    QStringList names;
    for (const ProcessEntry& process : processes(procFolder))
        names << process.name;
    return names;
}

QStringList ProcessList::moduleNames(const QString& pid, const QString& procFolder)
{
    QFile maps(QDir(procFolder).filePath(pid + QStringLiteral("/maps")));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList names;
    // "address perms offset dev inode path": the path, when there is one, starts at the sixth field.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || !fields[5].startsWith('/'))
            continue;
        // A path with spaces was split into several fields, so they are joined again from the
        // sixth on.
        const QString name = QFileInfo(QString::fromLocal8Bit(fields.mid(5).join(' '))).fileName();
        // A library is usually mapped in several segments, each with a line of its own.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

int ProcessList::count(const QStringList& executableNames, const QString& baseName)
{
    // Every string contains the empty one, so without this check all the names would count.
    if (baseName.isEmpty())
        return 0;
    int n = 0;
    for (const QString& name : executableNames)
        if (name.contains(baseName, Qt::CaseSensitive))
            ++n;
    return n;
}

} // namespace Qvx::Platform
