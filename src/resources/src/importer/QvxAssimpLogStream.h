#pragma once

#include <QString>
#include <assimp/LogStream.hpp>
#include <assimp/Logger.hpp>
#include <utility>
#include <vector>

namespace Qvx {

// Forwards the importer's log lines of one severity to the application log on "Assimp"; errors also reach
// "Scene 3D", so they show in the log window.
class QvxAssimpLogStream_ : public Assimp::LogStream
{
public:
    // 1 debugging, 2 info, 4 warning, 8 error.
    explicit QvxAssimpLogStream_(int severity);
    void write(const char* message) override;

private:
    QString channel_;
    int severity_;
};

// The importer's process-wide logger: every line goes to the streams attached for its severity, as it is. The
// importer's own default logger drops a line equal to the one before it, so importing the same broken file
// twice would show its error only once.
class QvxAssimpLogger_ : public Assimp::Logger
{
public:
    QvxAssimpLogger_();
    ~QvxAssimpLogger_() override;
    QvxAssimpLogger_(const QvxAssimpLogger_&) = delete;
    QvxAssimpLogger_& operator=(const QvxAssimpLogger_&) = delete;

    // Takes the stream; attaching it again adds severities.
    bool attachStream(Assimp::LogStream* stream, unsigned int severity) override;
    // Removes severities; a stream left with none is detached and belongs to the caller again.
    bool detachStream(Assimp::LogStream* stream, unsigned int severity) override;

private:
    void OnDebug(const char* message) override;
    void OnVerboseDebug(const char* message) override;
    void OnInfo(const char* message) override;
    void OnWarn(const char* message) override;
    void OnError(const char* message) override;
    void write(const char* message, unsigned int severity);

    std::vector<std::pair<Assimp::LogStream*, unsigned int>> streams_;
};

// Installs our logger as the importer's process-wide one with our four streams, once; concurrent first callers
// wait.
void ensureImporterLogger();

} // namespace Qvx
