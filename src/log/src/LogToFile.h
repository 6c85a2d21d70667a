#pragma once

#include "log/src/LogManager.h"

#include <QString>
#include <memory>

namespace Qvx {

// Writes one line per message, "[INFO] <channel> text", into a file of the application's local data
// folder, flushing after every line. The previous content of the file is first copied beside it as the
// ".back." copy (see backupFilePath), so the log of the previous run survives one restart.
class LogToFile : public ILogDelegate
{
public:
    // `folder` empty: the writable application local data location. `append` false truncates.
    LogToFile(const QString& fileName, bool append, const QString& folder = QString());
    ~LogToFile() override;
    LogToFile(const LogToFile&) = delete;
    LogToFile& operator=(const LogToFile&) = delete;

    void log(LogSeverity severity, const LogChannel& channel, const QString& message) override;
    // The line written for a message; subclasses replace it. Called under the writer's mutex.
    virtual QString format(LogSeverity severity, const LogChannel& channel, const QString& message);

    // The file's full path, empty when the folder could not be made.
    QString fileName() const;

    // "INFO", "WARN" or " ERR" for the levels of `severity`; empty for an unknown value.
    static QString severityWord(LogSeverity severity);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
