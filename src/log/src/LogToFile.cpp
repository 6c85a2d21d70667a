/*
 * Opens one log file at construction, after copying any earlier file of that path to its backup
 * path, then writes one formatted line per message. The file and the text stream over it live in
 * Impl_, whose mutex keeps lines from several threads whole. If the folder cannot be made, the
 * file pointer stays null; if opening fails, the file stays closed; log() drops the message in
 * both cases.
 */
#include "log/src/LogToFile.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTextStream>

namespace Qvx {

namespace {
const QString& channel()
{
    static const QString name = QStringLiteral("Log to file");
    return name;
}
} // namespace

struct LogToFile::Impl_
{
    // Declared before the stream, so it is destroyed after the stream that points to it.
    std::unique_ptr<QFile> file;
    QTextStream stream;
    QMutex mutex;
};

LogToFile::LogToFile(const QString& fileName, bool append, const QString& folder)
    : impl_(std::make_unique<Impl_>())
{
    const QString folderPath
        = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : folder;
    QDir dir(folderPath);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    if (!dir.exists()) {
        logDebugError(channel()) << QStringLiteral("Log file cannot be created: ") + dir.absolutePath();
        return;
    }
    const QString path = dir.absoluteFilePath(fileName);
    if (QFile::exists(path)) {
        // A failed backup does not stop the writer: the current run's log matters more.
        const QString backup = backupFilePath(path);
        // QFile::copy does not overwrite an existing target, so last time's backup has to go
        // first.
        QFile::remove(backup);
        QFile::copy(path, backup);
    }
    impl_->file = std::make_unique<QFile>(path);
    const QIODevice::OpenMode mode
        = QIODevice::WriteOnly | QIODevice::Text | (append ? QIODevice::Append : QIODevice::Truncate);
    // The file object is kept after a failed open, so fileName() still answers the path.
    if (!impl_->file->open(mode))
        logDebugError(channel()) << QStringLiteral("Log file cannot be created: ") + path;
    impl_->stream.setDevice(impl_->file.get());
}

LogToFile::~LogToFile()
{
    QMutexLocker locker(&impl_->mutex);
    impl_->stream.flush();
    impl_->stream.setDevice(nullptr);
    if (impl_->file)
        impl_->file->close();
}

void LogToFile::log(LogSeverity severity, const LogChannel& channel, const QString& message)
{
    if (!impl_->file || !impl_->file->isOpen())
        return;
    QMutexLocker locker(&impl_->mutex);
    impl_->stream << format(severity, channel, message) << '\n';
    impl_->stream.flush();
}

QString LogToFile::format(LogSeverity severity, const LogChannel& channel, const QString& message)
{
    // The three-argument arg() fills all markers in one pass, so a "%1" inside a message stays as
    // text.
    return QStringLiteral("[%1] <%2> %3").arg(severityWord(severity), channel, message);
}

QString LogToFile::fileName() const
{
    return impl_->file ? impl_->file->fileName() : QString();
}

QString LogToFile::severityWord(LogSeverity severity)
{
    switch (severity) {
    case LogSeverity::Info:
    case LogSeverity::DebugInfo:
        return QStringLiteral("INFO");
    case LogSeverity::Warning:
    case LogSeverity::DebugWarning:
        return QStringLiteral("WARN");
    case LogSeverity::Error:
    case LogSeverity::DebugError:
        // The leading space makes this word four characters wide like the others, which keeps the
        // columns aligned.
        return QStringLiteral(" ERR");
    }
    return QString();
}

} // namespace Qvx
