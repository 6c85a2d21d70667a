/*
 * Maps mode texts to Qt open flags, builds File objects for scripts and answers path queries
 * through Qt's file classes. Only open needs the script engine, found from this object at each
 * call; the path queries keep no state.
 */
#include "k7script/src/FileIO.h"

#include "k7script/src/File.h"
#include "k7script/src/ScriptEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <map>

namespace Qvx {

namespace {
// Lookup is exact, so "w+" or "br" is an invalid mode. The "r+" modes keep existing contents, the
// "w" modes truncate, and the "a" modes write at the end.
const std::map<QString, QIODevice::OpenMode>& openModes()
{
    static const std::map<QString, QIODevice::OpenMode> modes = {
        { QStringLiteral("r"), QIODevice::ReadOnly | QIODevice::Text },
        { QStringLiteral("rb"), QIODevice::ReadOnly },
        { QStringLiteral("r+"), QIODevice::ReadWrite | QIODevice::Text },
        { QStringLiteral("r+b"), QIODevice::ReadWrite },
        { QStringLiteral("w"), QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text },
        { QStringLiteral("wb"), QIODevice::WriteOnly | QIODevice::Truncate },
        { QStringLiteral("a"), QIODevice::Append | QIODevice::Text },
        { QStringLiteral("ab"), QIODevice::Append },
    };
    return modes;
}
} // namespace

FileIO::~FileIO() = default;

// Scripts tell the outcomes apart by type: a string is an error, an object is the open file.
QJSValue FileIO::open(const QString& path, const QString& mode)
{
    const QString key = mode.isEmpty() ? QStringLiteral("r") : mode;
    const auto found = openModes().find(key);
    if (found == openModes().end())
        return QJSValue(QStringLiteral("Invalid open mode '%1'").arg(mode));
    ScriptEngine* engine = ScriptEngine::fromObject(this);
    if (!engine)
        return QJSValue(QStringLiteral("Can't open file '%1' in '%2' mode").arg(path, key));
    // The final "b" makes the File binary, matching the table, where those modes lack the Text
    // flag. Until the open succeeds the unique_ptr owns the file and frees it on the early return.
    auto file = std::make_unique<File>(path, key.endsWith(QLatin1Char('b')), *engine);
    if (!file->open(found->second))
        return QJSValue(QStringLiteral("Can't open file '%1' in '%2' mode").arg(path, key));
    // From here the garbage collector owns the file, so the pointer must be released and not
    // deleted here.
    return engine->toScriptValue(file.release(), QQmlEngine::JavaScriptOwnership);
}

bool FileIO::exists(const QString& path) const
{
    return QFileInfo::exists(path);
}

QString FileIO::urlToLocalFile(const QString& url) const
{
    const QUrl parsed(url, QUrl::TolerantMode);
    return parsed.isLocalFile() ? parsed.toLocalFile() : QString();
}

QString FileIO::localFileToUrl(const QString& path) const
{
    return path.isEmpty() ? QString() : QUrl::fromLocalFile(path).toString();
}

QStringList FileIO::listDir(const QString& path) const
{
    // A folder that does not exist gives an empty list, just as an empty one does.
    return QDir(path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::Drives | QDir::NoDotAndDotDot, QDir::Unsorted);
}

bool FileIO::isFile(const QString& path) const
{
    return QFileInfo(path).isFile();
}

bool FileIO::isDir(const QString& path) const
{
    return QFileInfo(path).isDir();
}

} // namespace Qvx
