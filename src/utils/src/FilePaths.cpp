/*
 * Builds the application's standard paths, tests, copies and deletes files and folders, opens the
 * desktop's file browser, and cleans and numbers file names. These are free functions that work on
 * the file system and on the running QCoreApplication, whose executable folder anchors the plug-in
 * and resource paths. The name functions share one table of forbidden characters, from which the
 * regular expressions are built. The copy and delete functions report failure by returning false.
 */
#include "utils/src/FilePaths.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

namespace Qvx {

namespace {
// Fragments of a regular-expression character class rather than plain text: in the last one, the
// backslash and the slash are each escaped by a backslash. A new character that is special inside
// brackets, such as ] or ^, has to be escaped here as well.
const char* const kForbidden[] = {
    "*?\"<>|",
    ":",
    "\\\\\\/#",
};

QString executableFolderFilePath(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(name);
}
} // namespace

QString documentsLocation(int flags)
{
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                             .absoluteFilePath(QCoreApplication::organizationName() + QLatin1Char('/')
                                 + QCoreApplication::applicationName());
    if (flags & 0x1)
        QDir().mkpath(path);
    return path;
}

QString plugInsPath()
{
    return executableFolderFilePath(QStringLiteral("PlugIns"));
}

QString plugInsFilePath(const QString& name)
{
    return QDir(plugInsPath()).absoluteFilePath(name);
}

QString resourcesPath()
{
    return executableFolderFilePath(QStringLiteral("resources"));
}

QString resourcesFilePath(const QString& name)
{
    return QDir(resourcesPath()).absoluteFilePath(name);
}

QString toRelativePath(const QString& path, const QString& base)
{
    return QDir::isRelativePath(path) ? path : QDir(base).relativeFilePath(path);
}

QString toAbsolutePath(const QString& path, const QString& base)
{
    return QDir::isAbsolutePath(path) ? path : QDir(base + QLatin1Char('/') + path).absolutePath();
}

bool isWritablePath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        // The X's are replaced to form an unused name, so no existing file is touched, and the
        // probe is deleted when it goes out of scope.
        QTemporaryFile probe(path + QStringLiteral("/test-write-permission-XXXXXX.txt"));
        return probe.open() && probe.isWritable();
    }
    // Has to come before the open below, because ReadWrite would create a missing file.
    if (!info.exists())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::Append) && file.isWritable();
}

bool removeAll(const QString& path)
{
    std::error_code error;
    // The error_code overload reports file system errors here instead of throwing them.
    std::filesystem::remove_all(std::filesystem::path(path.toStdWString()), error);
    if (error) {
        qDebug() << QString::fromStdString(error.message()) << path;
        return false;
    }
    return true;
}

bool copyRecursively(const QString& source, const QString& destination, int flags, int* fileCount)
{
    if (source.isEmpty() || !QFileInfo(source).isDir())
        return false;
    QDir().mkpath(destination);
    const QString separator = QDir::separator();
    bool ok = true;
    const QDir sourceDir(source);
    for (const QString& name : sourceDir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const QString subDestination = destination + separator + name;
        QDir().mkpath(subDestination);
        // Counted even when the caller passes no fileCount, because the empty-folder test below
        // needs it.
        int subCount = 0;
        // The call stands left of && so that an earlier failure does not keep later folders from
        // being copied; the file loop does the same.
        ok = copyRecursively(source + separator + name, subDestination, flags, &subCount) && ok;
        if ((flags & CopySkipEmptyFolders) && subCount == 0)
            QDir(subDestination).removeRecursively();
        if (fileCount)
            *fileCount += subCount;
    }
    for (const QString& name : sourceDir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        ok = QFile::copy(source + separator + name, destination + separator + name) && ok;
        // Failed copies count too, so a folder whose files could not be copied is not taken for an
        // empty one.
        if (fileCount)
            ++*fileCount;
    }
    return ok;
}

bool copyFileOrFolder(const QString& source, const QString& destination, int flags)
{
    // For a plain file, copyRecursively returns false before creating anything, and QFile::copy
    // takes over.
    return copyRecursively(source, destination, flags) || QFile::copy(source, destination);
}

QStringList fileBrowserCommand(const QString& path)
{
    const QFileInfo info(path);
    QString folder;
    if (info.isDir())
        folder = info.canonicalFilePath();
    else if (info.exists())
        folder = info.canonicalPath();
    // A target that does not exist opens the browser at its default place, the home folder.
    if (folder.isEmpty())
        folder = QDir::homePath();
    return { QStringLiteral("xdg-open"), QDir::toNativeSeparators(folder) };
}

bool showInFileBrowser(const QString& path)
{
    QStringList command = fileBrowserCommand(path);
    const QString program = command.takeFirst();
    return QProcess::startDetached(program, command);
}

QString forbiddenFileNameCharacters(int level)
{
    QString characters;
    // Levels out of range are clamped: -1 gives the set of level 0, and 7 that of level 2.
    for (int i = 0; i <= qBound(0, level, 2); ++i)
        characters += QLatin1String(kForbidden[i]);
    return characters;
}

QRegularExpression allowedCharactersRegex(int level)
{
    // The pattern is not anchored, so it also finds an allowed run inside a bad name; checking a
    // whole name takes an exact match.
    return QRegularExpression(QStringLiteral("[^") + forbiddenFileNameCharacters(level) + QStringLiteral("]+"));
}

QString& sanitizeFileName(QString& name, int level, const QString& replacement)
{
    name.replace(QRegularExpression(QStringLiteral("[") + forbiddenFileNameCharacters(level) + QStringLiteral("]+")),
        replacement);
    return name;
}

// Tries the sanitized name itself first, then counts up from its trailing number. For "Shot_007"
// the match gives counter 7 and stem "Shot", so the next candidate is "Shot_8"; a taken "Shot" has
// no number and continues with "Shot_1".
QString uniqueFileName(const QDir& folder, const QString& base, const QString& extension)
{
    QString stem = base;
    sanitizeFileName(stem, 2, QStringLiteral("_"));
    QString candidate = stem;
    int counter = 0;
    static const QRegularExpression numbered(QStringLiteral("_(\\d+)$"));
    const QRegularExpressionMatch match = numbered.match(stem);
    if (match.hasMatch()) {
        counter = match.captured(1).toInt();
        stem.chop(match.capturedLength(0));
    }
    for (;;) {
        if (!extension.isEmpty())
            candidate += QStringLiteral(".%1").arg(extension);
        if (!folder.exists(candidate))
            return candidate;
        ++counter;
        // Rebuilt from the stem each round, so the extension is appended once rather than piling
        // up.
        candidate = QStringLiteral("%1_%2").arg(stem).arg(counter);
    }
}

} // namespace Qvx
