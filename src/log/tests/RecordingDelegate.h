#pragma once

#include "log/src/LogManager.h"

#include <QMutex>
#include <QStringList>
#include <utility>
#include <vector>

namespace Qvx {

struct Recorded
{
    LogSeverity severity;
    QString channel;
    QString message;
    bool operator==(const Recorded& o) const
    {
        return severity == o.severity && channel == o.channel && message == o.message;
    }
};

class RecordingDelegate : public ILogDelegate
{
public:
    void log(LogSeverity severity, const LogChannel& channel, const QString& message) override
    {
        QMutexLocker locker(&mutex);
        entries.push_back({ severity, channel, message });
    }
    std::vector<Recorded> taken()
    {
        QMutexLocker locker(&mutex);
        return std::exchange(entries, {});
    }
    QStringList messages()
    {
        QStringList out;
        for (const Recorded& r : taken())
            out << r.message;
        return out;
    }
    QMutex mutex;
    std::vector<Recorded> entries;
};

// Adds a recorder to the process-wide manager for the duration of a test.
class GlobalRecorder
{
public:
    // Not QSharedPointer::create: inlined into a test body at -O3, GCC warns that the half-made pointer of its
    // failure path may be read uninitialised.
    GlobalRecorder()
        : recorder(new RecordingDelegate)
    {
        LogManager_::instance()->stopBuffering();
        LogManager_::instance()->addDelegate(recorder);
    }
    ~GlobalRecorder() { LogManager_::instance()->removeDelegate(recorder); }
    QSharedPointer<RecordingDelegate> recorder;
};

// Routes Qt messages (and so the debug streams) to the manager while it lives.
class ScopedMessageHandler
{
public:
    ScopedMessageHandler()
        : previous_(qInstallMessageHandler(&LogManager_::messageHandler))
    {
    }
    ~ScopedMessageHandler() { qInstallMessageHandler(previous_); }

private:
    QtMessageHandler previous_;
};

} // namespace Qvx
