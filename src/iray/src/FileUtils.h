#pragma once

// File-system and text helpers of the path-tracer integration. Paths are UTF-8 strings, as the path tracer
// takes them; the work is done with Qt's file classes. Nothing here logs: the callers say what failed. Free
// functions without state, callable from any thread (the current directory is the process's).

#include <string>
#include <vector>

class QString;

namespace Qvx {
namespace IRay {

// Also reached as FileUtils::listFiles and so on.
namespace FileUtils = ::Qvx::IRay;

// Appends the absolute paths of the plain files of `directory` (hidden ones included, in the order the file
// system gives) whose names end in "." and one of `extensions` (case-sensitive; every file when there is no
// extension), then, when `recursive`, those of each subdirectory, depth first. False, with `out` unchanged,
// for an empty or missing directory.
bool listFiles(std::vector<std::string>& out, const std::string& directory, const std::vector<std::string>& extensions,
    bool recursive);
// A directory is copied entry by entry into `destination` (made with its parents when the source has any
// entry; an empty source makes nothing), stopping at the first failure; a file replaces the destination file.
bool copyPath(const std::string& source, const std::string& destination);
bool copyPath(const QString& source, const QString& destination);
// The text after the last "." of the whole path, empty when there is none.
std::string extension(const std::string& path);
// Appends the pieces of the file's text between line breaks (a final line break gives an empty last piece).
bool readLines(std::vector<std::string>& out, const std::string& path);
std::string currentPath();
bool setCurrentPath(const std::string& directory);
bool directoryExists(const std::string& path);
// A file or a directory.
bool fileExists(const std::string& path);
bool absoluteFilePath(std::string& out, const std::string& path);
// `fileName` made absolute against `directory` (an absolute name stays as it is); false when either is empty.
bool joinPath(std::string& out, const std::string& directory, const std::string& fileName);
// The absolute path of the directory holding the file.
bool absoluteDirectory(std::string& out, const std::string& path);
// The last component with its extensions.
bool fileName(std::string& out, const std::string& path);
// The last component up to its first ".".
bool baseName(std::string& out, const std::string& path);
// Removes the directory with everything inside.
bool removeDirectory(const std::string& directory);
bool removeFile(const std::string& path);

// The text without spaces and tabs at both ends.
std::string trimBlanks(const std::string& text);
// The pieces before each `delimiter` and after the last one (none after a trailing delimiter, none for an
// empty text); empty pieces are kept unless `skipEmpty`.
std::vector<std::string> splitString(const std::string& text, char delimiter, bool skipEmpty);
std::string toBase64(const std::string& bytes);
// Characters outside the Base64 alphabet are skipped.
std::string fromBase64(const std::string& text);
// Writes the lines joined by "\n", without a line break after the last one; the old file stays whole when
// writing fails.
bool writeLines(const std::string& path, const std::vector<std::string>& lines);
// Creates the directory at the absolute form of the path with its missing parents.
bool makePath(const std::string& path);

// The same helpers under the names the MDL module writer uses.
inline bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    return readLines(lines, path);
}
inline bool absoluteDirOf(std::string& out, const std::string& path)
{
    return absoluteDirectory(out, path);
}
inline bool fileNameOf(std::string& out, const std::string& path)
{
    return fileName(out, path);
}
inline bool dirExists(const std::string& path)
{
    return directoryExists(path);
}
inline bool removeRecursively(const std::string& directory)
{
    return removeDirectory(directory);
}
inline bool copyRecursively(const std::string& source, const std::string& target)
{
    return copyPath(source, target);
}

} // namespace IRay
} // namespace Qvx
