/*
 * Wraps Qt's file, directory and Base64 functions for callers that use `std::string`, and adds
 * small text helpers. Most of the path functions turn an empty path down before Qt sees it.
 * Relative paths are resolved against the process's current directory, so `setCurrentPath` changes
 * what later calls refer to.
 */
#include "iray/src/FileUtils.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Qvx {
namespace IRay {

namespace {

// `q` and `s` convert as UTF-8, so paths and text passed in must be UTF-8 and come back as UTF-8.
QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

std::string s(const QString& text)
{
    return text.toStdString();
}

void collect(std::vector<std::string>& out, const QDir& directory, const QStringList& filters, bool recursive)
{
    const QDir::Filters hidden = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // `CaseSensitive` makes the filters exact: "*.png" does not match "A.PNG".
    for (const QFileInfo& file :
        directory.entryInfoList(filters, QDir::Files | hidden | QDir::CaseSensitive, QDir::Unsorted))
        out.push_back(s(file.absoluteFilePath()));
    if (!recursive)
        return;
    // Subdirectories are listed without the name filters; with them, a directory "textures" would
    // fail "*.png" and its files would be missed.
    for (const QFileInfo& sub : directory.entryInfoList(QDir::Dirs | hidden, QDir::Unsorted))
        collect(out, QDir(sub.absoluteFilePath()), filters, true);
}

} // namespace

bool listFiles(std::vector<std::string>& out, const std::string& directory, const std::vector<std::string>& extensions,
    bool recursive)
{
    if (!directoryExists(directory))
        return false;
    QStringList filters;
    // "png" becomes "*.png", so extensions are given without the dot. With no extensions the
    // filter list stays empty and every file matches.
    for (const std::string& extension : extensions)
        filters << "*." + q(extension);
    std::vector<std::string> found;
    collect(found, QDir(q(directory)), filters, recursive);
    // The results are appended, so what `out` already holds stays in front.
    out.reserve(out.size() + found.size());
    out.insert(out.end(), found.begin(), found.end());
    return true;
}

// Copies a file, or a directory with all it holds by calling itself for each entry. It stops at
// the first failure, and what was copied until then stays in place.
bool copyPath(const QString& source, const QString& destination)
{
    if (QFileInfo(source).isDir()) {
        const QFileInfoList entries = QDir(source).entryInfoList(
            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        // An empty source directory counts as success, and the destination is not created for it.
        if (entries.isEmpty())
            return true;
        if (!QDir().mkpath(destination))
            return false;
        for (const QFileInfo& entry : entries)
            if (!copyPath(entry.absoluteFilePath(), QDir(destination).filePath(entry.fileName())))
                return false;
        return true;
    }
    // `QFile::copy` refuses to overwrite, so an existing destination has to go first.
    if (QFileInfo::exists(destination))
        QFile::remove(destination);
    return QFile::copy(source, destination);
}

bool copyPath(const std::string& source, const std::string& destination)
{
    return copyPath(q(source), q(destination));
}

// Takes what follows the last dot: "a.tar.gz" gives "gz". No dot, or a dot at the very end, gives
// an empty string.
std::string extension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

bool readLines(std::vector<std::string>& out, const std::string& path)
{
    QFile file(q(path));
    if (path.empty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Splitting keeps empty pieces: "a\nb\n" gives "a", "b" and "", and an empty file gives one
    // empty line. `writeLines` puts breaks only between lines, so writing these three back
    // restores the final break.
    for (const QByteArray& line : file.readAll().split('\n'))
        out.push_back(line.toStdString());
    return true;
}

std::string currentPath()
{
    return s(QDir::currentPath());
}

bool setCurrentPath(const std::string& directory)
{
    return QDir::setCurrent(q(directory));
}

bool directoryExists(const std::string& path)
{
    return !path.empty() && QFileInfo(q(path)).isDir();
}

// True for a directory as well; `directoryExists` tells the two apart.
bool fileExists(const std::string& path)
{
    return !path.empty() && QFileInfo::exists(q(path));
}

bool absoluteFilePath(std::string& out, const std::string& path)
{
    if (path.empty())
        return false;
    // The path need not exist; this works on the text and the current directory and does not
    // resolve symbolic links.
    out = s(QFileInfo(q(path)).absoluteFilePath());
    return true;
}

bool joinPath(std::string& out, const std::string& directory, const std::string& fileName)
{
    if (directory.empty() || fileName.empty())
        return false;
    // An absolute `fileName` is returned as it is, and `directory` then plays no part.
    out = s(QDir(q(directory)).absoluteFilePath(q(fileName)));
    return true;
}

bool absoluteDirectory(std::string& out, const std::string& path)
{
    if (path.empty())
        return false;
    // Gives the directory part: "/a/b.txt" becomes "/a".
    out = s(QFileInfo(q(path)).absolutePath());
    return true;
}

bool fileName(std::string& out, const std::string& path)
{
    if (path.empty())
        return false;
    out = s(QFileInfo(q(path)).fileName());
    return true;
}

bool baseName(std::string& out, const std::string& path)
{
    if (path.empty())
        return false;
    // Cuts at the first dot, so "a.tar.gz" gives "a", whereas `extension` looks for the last one.
    out = s(QFileInfo(q(path)).baseName());
    return true;
}

bool removeDirectory(const std::string& directory)
{
    // `QDir` takes an empty path for the current directory, so without the first test an empty
    // string would delete that.
    return !directory.empty() && QDir(q(directory)).removeRecursively();
}

bool removeFile(const std::string& path)
{
    return !path.empty() && QFile::remove(q(path));
}

std::string trimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    // For " a b\t" the first kept character is at 1 and the last at 3, so 3 characters remain: "a
    // b". Line breaks are not blanks here and stay.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "a,,b" split at ',' gives "a", "" and "b", or "a" and "b" with `skipEmpty`. A delimiter at the
// end adds no empty piece, so "a," gives just "a", and an empty text gives none.
std::vector<std::string> splitString(const std::string& text, char delimiter, bool skipEmpty)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(delimiter, start);
        if (end == std::string::npos)
            end = text.size();
        if (!skipEmpty || end > start)
            pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string toBase64(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

std::string fromBase64(const std::string& text)
{
    // Drops line breaks and other characters outside the Base64 alphabet before decoding, so
    // wrapped text such as "YWJj\n" still gives "abc".
    QByteArray clean;
    for (const char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
            || c == '=')
            clean.append(c);
    return QByteArray::fromBase64(clean).toStdString();
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    // Written beside the file and renamed over it, so a failure leaves the old file as it was.
    QSaveFile file(q(path));
    if (path.empty() || !file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            file.write("\n");
        file.write(lines[i].data(), qint64(lines[i].size()));
    }
    // The single writes are not checked because `commit` fails if one of them did, and then the
    // old file is kept.
    return file.commit();
}

bool makePath(const std::string& path)
{
    // Missing parents are created too, and a directory that already exists counts as success.
    return !path.empty() && QDir().mkpath(QFileInfo(q(path)).absoluteFilePath());
}

} // namespace IRay
} // namespace Qvx
