#pragma once

#include <QDateTime>
#include <QString>

namespace Qvx {

// The names a project file lends to the files around it.
namespace ProjectFileNames {

// "<file>.limnex_lock": the lock that keeps a second process from writing the project file.
QString lockFilePath(const QString& projectFile);
// "<file>.lock": exists while the file is being saved or copied.
QString saveMarkerPath(const QString& destination);
// "<file>.tmpsave": the new archive written beside its destination before it replaces it.
QString temporarySavePath(const QString& destination);

// `path` without an earlier stamp (and its counter) and without the extension, then "<stamp>.tlp", or
// "<stamp>(<counter>).tlp" for a counter above 0. The stamp is `time` as "yy.MM.dd.hh_mm".
QString timestampedFileName(const QString& path, const QDateTime& time, int counter);
// The first timestamped name of `path` that names no existing file, made absolute; the stamp is the
// file's last modification time, or the current time.
QString timestampedPath(const QString& path, bool useFileTime);

} // namespace ProjectFileNames

} // namespace Qvx
