#pragma once

#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace Qvx {

// Standard places. Bit 0 of `flags`: create the folder (and its missing parents) first.
QString documentsLocation(int flags = 0);
QString plugInsPath();
QString plugInsFilePath(const QString& name);
QString resourcesPath();
QString resourcesFilePath(const QString& name);

// A relative path comes back unchanged; an absolute one is made relative to `base`.
QString toRelativePath(const QString& path, const QString& base);
// An absolute path comes back unchanged; a relative one becomes the cleaned absolute path of base/path.
QString toAbsolutePath(const QString& path, const QString& base);

// Whether a file can be written there: for a folder, by creating (and removing) a probe file in it; for
// a file, by opening it for appending. Nothing existing at the path gives false.
bool isWritablePath(const QString& path);
// Deletes a file or a folder with everything in it; true also when nothing was there.
bool removeAll(const QString& path);

enum CopyFlags
{
    // Remove again each copied sub-folder that holds no file below it.
    CopySkipEmptyFolders = 0x1,
};
// Copies the content of `source` into `destination`, never overwriting a file. True when every copy
// succeeded; `fileCount` (optional) is increased by each source file met.
bool copyRecursively(const QString& source, const QString& destination, int flags = 0, int* fileCount = nullptr);
// copyRecursively, or a plain file copy when the source is no folder.
bool copyFileOrFolder(const QString& source, const QString& destination, int flags = 0);

// The program and arguments that show `path` in the desktop's file browser: the folder itself, or the
// folder holding the file. Kept apart from starting it so that it can be checked without a desktop.
QStringList fileBrowserCommand(const QString& path);
// Starts the file browser detached; false when it could not be started.
bool showInFileBrowser(const QString& path);

// Forbidden file-name characters, by level (each level includes the lower ones): 0 `*?"<>|`, 1 adds
// `:`, 2 adds `\`, `/` and `#`. Level 2 is for single names typed by the user.
QString forbiddenFileNameCharacters(int level);
// One or more characters, none of them forbidden at `level`.
QRegularExpression allowedCharactersRegex(int level);
// Replaces every run of forbidden characters of `level` in `name` by `replacement`; returns `name`.
QString& sanitizeFileName(QString& name, int level, const QString& replacement);
// A name not yet present in `folder`, made from the sanitized `base` ("Shot_007" taken -> "Shot_8"),
// with ".extension" when `extension` is not empty.
QString uniqueFileName(const QDir& folder, const QString& base, const QString& extension);

} // namespace Qvx
