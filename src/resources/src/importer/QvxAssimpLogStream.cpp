/*
 * Carries Assimp's log lines to the application log. Each On... method tags its message with a
 * severity bit, and the logger's write passes it to the streams whose mask holds that bit; the
 * stream then picks the log call by its own severity_. The logger owns a stream from attachStream
 * until it is fully detached or the logger is destroyed.
 */
#include "resources/src/importer/QvxAssimpLogStream.h"

#include "log/src/LogManager.h"

#include <algorithm>
#include <assimp/DefaultLogger.hpp>
#include <cstdlib>
#include <mutex>

namespace Qvx {

QvxAssimpLogStream_::QvxAssimpLogStream_(int severity)
    : channel_(QStringLiteral("Assimp"))
    , severity_(severity)
{
}

void QvxAssimpLogStream_::write(const char* message)
{
    const QString text = QString::fromUtf8(message).trimmed();
    switch (severity_) {
    case Assimp::Logger::Debugging:
    case Assimp::Logger::Info:
        logDebugInfo(channel_).noquote() << text;
        break;
    case Assimp::Logger::Warn:
        logDebugWarning(channel_).noquote() << text;
        break;
    case Assimp::Logger::Err:
        logDebugError(channel_).noquote() << text;
        logError(QStringLiteral("Scene 3D"), text);
        break;
    default:
        break;
    }
}

QvxAssimpLogger_::QvxAssimpLogger_()
    : Assimp::Logger(Assimp::Logger::VERBOSE)
{
}

QvxAssimpLogger_::~QvxAssimpLogger_()
{
    for (const auto& [stream, severity] : streams_) {
        delete stream;
    }
}

bool QvxAssimpLogger_::attachStream(Assimp::LogStream* stream, unsigned int severity)
{
    if (!stream) {
        return false;
    }
    // 0 stands for all four severities.
    if (severity == 0) {
        severity = Debugging | Info | Warn | Err;
    }
    // A stream has one entry at most; with a second one the destructor would delete the same
    // pointer twice.
    for (auto& [attached, mask] : streams_) {
        if (attached == stream) {
            mask |= severity;
            return true;
        }
    }
    streams_.emplace_back(stream, severity);
    return true;
}

bool QvxAssimpLogger_::detachStream(Assimp::LogStream* stream, unsigned int severity)
{
    const auto it
        = std::find_if(streams_.begin(), streams_.end(), [stream](const auto& s) { return s.first == stream; });
    if (!stream || it == streams_.end()) {
        return false;
    }
    // Clears only the given bits: a mask of 12 (warning and error) less 8 leaves 4, so the stream
    // stays attached and owned here.
    it->second &= ~severity;
    if (it->second == 0) {
        streams_.erase(it); // the caller owns it again
    }
    return true;
}

void QvxAssimpLogger_::OnDebug(const char* message)
{
    write(message, Debugging);
}
void QvxAssimpLogger_::OnVerboseDebug(const char* message)
{
    // Verbose lines have no bit of their own and share Debugging.
    write(message, Debugging);
}
void QvxAssimpLogger_::OnInfo(const char* message)
{
    write(message, Info);
}
void QvxAssimpLogger_::OnWarn(const char* message)
{
    write(message, Warn);
}
void QvxAssimpLogger_::OnError(const char* message)
{
    write(message, Err);
}

void QvxAssimpLogger_::write(const char* message, unsigned int severity)
{
    for (const auto& [stream, mask] : streams_) {
        if (mask & severity) {
            stream->write(message);
        }
    }
}

void ensureImporterLogger()
{
    static std::once_flag once;
    std::call_once(once, [] {
        auto* logger = new QvxAssimpLogger_;
        Assimp::DefaultLogger::set(logger);
        // The four masks do not overlap, so a message reaches just one of these streams.
        for (int severity :
            { Assimp::Logger::Debugging, Assimp::Logger::Info, Assimp::Logger::Err, Assimp::Logger::Warn })
            logger->attachStream(new QvxAssimpLogStream_(severity), unsigned(severity));
        // kill deletes the installed logger, whose destructor deletes the streams.
        std::atexit([] { Assimp::DefaultLogger::kill(); });
    });
}

} // namespace Qvx
