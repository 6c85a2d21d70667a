#include "platform/src/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Qvx::Platform {

QStringList ProcessList::executableNames(const QString& procFolder)
{
    QStringList names;
    const QDir proc(procFolder);
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        entry.toUInt(&numeric);
        if (!numeric)
            continue;
        const QString executable = QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget();
        if (!executable.isEmpty()) {
            names << QFileInfo(executable).fileName();
            continue;
        }
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLocal8Bit(comm.readAll()).trimmed();
    }
    return names;
}

int ProcessList::count(const QStringList& executableNames, const QString& baseName)
{
    if (baseName.isEmpty())
        return 0;
    int n = 0;
    for (const QString& name : executableNames)
        if (name.contains(baseName, Qt::CaseSensitive))
            ++n;
    return n;
}

} // namespace Qvx::Platform
