#pragma once

#include <QDebug>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <memory>

namespace Qvx {

// Severities pair up by level: 0/3 information, 1/4 warning, 2/5 error. The Debug* values are what Qt
// messages (and the debug streams below) arrive with.
enum class LogSeverity : qint32
{
    Info = 0,
    Warning = 1,
    Error = 2,
    DebugInfo = 3,
    DebugWarning = 4,
    DebugError = 5,
};

// Channels are free text naming the module that speaks; nothing registers or validates them.
using LogChannel = QString;

// A sink of log messages. `log` may be called from several threads at once. A message it logs itself
// (directly or through a Qt warning) is held back and delivered once the current delivery is over; it
// must not add or remove delegates from inside `log`. An exception thrown by `log` is caught: that
// delegate misses the message, the others still get it, and one line on stderr tells.
class ILogDelegate
{
public:
    virtual ~ILogDelegate() = default;
    virtual void log(LogSeverity severity, const LogChannel& channel, const QString& message) = 0;
};

} // namespace Qvx

Q_DECLARE_INTERFACE(Qvx::ILogDelegate, "ILogDelegate")
Q_DECLARE_METATYPE(Qvx::LogSeverity)

namespace Qvx {

// Holds every message logged before the real sinks exist, so that nothing said at start-up is lost.
class LogBuffering : public ILogDelegate
{
public:
    struct Entry
    {
        LogSeverity severity;
        LogChannel channel;
        QString message;
    };

    void log(LogSeverity severity, const LogChannel& channel, const QString& message) override;

    // Passes the held entries, in logging order, to `target` (skipping channels that begin with
    // `excludedChannelPrefix` unless it is empty), then forgets all of them.
    void replayInto(ILogDelegate& target, const QString& excludedChannelPrefix);
    int size() const;

private:
    mutable QMutex mutex_;
    QVector<Entry> entries_;
};

// Feeds the log window: every message becomes a `messageAdded` signal on the calling thread.
class LogToSignal : public QObject, public ILogDelegate
{
    Q_OBJECT
    Q_INTERFACES(Qvx::ILogDelegate)

public:
    LogToSignal();
    void log(LogSeverity severity, const LogChannel& channel, const QString& message) override;

signals:
    void messageAdded(Qvx::LogSeverity severity, const Qvx::LogChannel& channel, const QString& message);
};

// The process-wide log manager: hands every message to its delegates in the order they were added.
//
// `instance()` creates the manager on first use, so code (and test executables) that log before any
// application core exists never crash; after `destroyInstance()` it answers null and the free logging
// functions drop their messages. The Qt message handler only uses an existing manager.
class LogManager_ : public QObject
{
    Q_OBJECT

public:
    LogManager_();
    ~LogManager_() override;

    static LogManager_* instance();
    // Creates the process-wide manager if there is none (also after an earlier destroyInstance()).
    static LogManager_* createInstance();
    static void destroyInstance();

    Q_INVOKABLE void log(Qvx::LogSeverity severity, const Qvx::LogChannel& channel, const QString& message);

    // Appends `delegate`; while buffering is active it first receives the messages buffered since the
    // previous addition, except those whose channel begins with `excludedChannelPrefix`.
    void addDelegate(const QSharedPointer<ILogDelegate>& delegate, const QString& excludedChannelPrefix = QString());
    void removeDelegate(const QSharedPointer<ILogDelegate>& delegate);
    void stopBuffering();
    bool isBuffering() const;

    // Routes every Qt message of the process into the manager; Qt's own console output stops.
    static void installMessageHandler();
    static void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// Register "LogSeverity" and "LogChannel" with the meta-type system (once per process).
void registerLogMetaTypes();

void logInfo(const LogChannel& channel, const QString& message);
void logWarning(const LogChannel& channel, const QString& message);
void logError(const LogChannel& channel, const QString& message);

// Qt debug streams already holding the prefix "[DBG INFO][channel]" (resp. WARNING, ERROR); the text
// reaches the manager through the Qt message handler on channel "Qt" when the stream dies.
QDebug logDebugInfo(const LogChannel& channel);
QDebug logDebugWarning(const LogChannel& channel);
QDebug logDebugError(const LogChannel& channel);

// The backup copy of a log file: "log.txt" -> "log.back.txt" in the same folder; "log" -> "log.back.".
QString backupFilePath(const QString& path);

} // namespace Qvx
