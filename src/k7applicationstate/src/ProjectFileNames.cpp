/*
 * Derives lock, marker, temporary and timestamped names from a project path by string work;
 * timestampedPath alone consults the file system.
 */
#include "k7applicationstate/src/ProjectFileNames.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace Qvx {

QString ProjectFileNames::lockFilePath(const QString& projectFile)
{
    return projectFile + QStringLiteral(".limnex_lock");
}

QString ProjectFileNames::saveMarkerPath(const QString& destination)
{
    return QStringLiteral("%1.lock").arg(destination);
}

QString ProjectFileNames::temporarySavePath(const QString& destination)
{
    return QStringLiteral("%1.tmpsave").arg(destination);
}

QString ProjectFileNames::timestampedFileName(const QString& path, const QDateTime& time, int counter)
{
    // Stamp and counter are optional: "p.tlp" and "p.24.03.05.14_07(2).tlp" both reduce to "p", so
    // repeated stamping does not pile up suffixes.
    static const QRegularExpression stampAndExtension(
        QStringLiteral(R"((?:.\d\d.\d\d.\d\d.\d\d_\d\d(?:\(\d+\))?)?.tlp$)"));
    QString stripped = path;
    stripped.remove(stampAndExtension);
    const QString stamp = time.toString(QStringLiteral("yy.MM.dd.hh_mm"));
    if (counter <= 0)
        return QStringLiteral("%1.%2.tlp").arg(stripped, stamp);
    return QStringLiteral("%1.%2(%3).tlp").arg(stripped, stamp).arg(counter);
}

QString ProjectFileNames::timestampedPath(const QString& path, bool useFileTime)
{
    const QDateTime time = useFileTime ? QFileInfo(path).lastModified() : QDateTime::currentDateTime();
    QString name = timestampedFileName(path, time, 0);
    // Each try starts from the original path with the same time, so only the counter differs: if
    // "p.24.03.05.14_07.tlp" exists, "p.24.03.05.14_07(1).tlp" is tried next.
    for (int counter = 1; QFileInfo::exists(name); ++counter)
        name = timestampedFileName(path, time, counter);
    return QFileInfo(name).absoluteFilePath();
}

} // namespace Qvx
