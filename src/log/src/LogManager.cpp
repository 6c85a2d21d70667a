/*
 * Carries log messages from the free functions and from Qt's message handler to a set of delegates
 * held by one process-wide manager. Until stopBuffering() is called, a buffer sits among the
 * delegates and keeps messages for whoever is added next. Delegates are called under the manager's
 * read lock, and changing their list takes the write lock. A per-thread guard queues messages
 * raised during such a call, and each operation that set the guard delivers them after unlocking.
 */
#include "log/src/LogManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutexLocker>
#include <QReadWriteLock>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>

namespace Qvx {

namespace {

// Read without the mutex on the fast path. Creation and destroyInstance() change it under
// g_instanceMutex.
std::atomic<LogManager_*> g_instance { nullptr };
std::mutex g_instanceMutex;
// Set once the application has shut the manager down: the free functions then drop messages instead of
// bringing a new manager to life.
std::atomic<bool> g_destroyed { false };

// The manager's lock is not recursive. A delegate that logs while it is being called (often indirectly,
// through a Qt warning) would deadlock; such nested messages are kept per thread and delivered once the
// outer delivery has released the lock. Messages raised while delivering those go to stderr, so a
// delegate that logs on every message cannot loop for ever.
struct PendingMessage
{
    // Not owned. The queue is drained on the same thread before the outermost manager call
    // returns.
    LogManager_* manager;
    LogBuffering::Entry entry;
};

struct ReentryGuard
{
    bool inside = false;
    bool draining = false;
    QVector<PendingMessage> pending;
};

thread_local ReentryGuard t_guard;

// Bypasses the manager altogether, so it can be used while the lock is held.
void writeToStderr(LogSeverity severity, const LogChannel& channel, const QString& message)
{
    std::fprintf(stderr, "[log %d] <%s> %s\n", static_cast<int>(severity), channel.toLocal8Bit().constData(),
        message.toLocal8Bit().constData());
}

// A delegate that throws must neither take the caller down nor keep the manager's lock: the message is
// skipped for that delegate, and stderr says so once per message.
void deliver(ILogDelegate& delegate, LogSeverity severity, const LogChannel& channel, const QString& message)
{
    // Catching around each single call lets the remaining delegates still receive the message.
    try {
        delegate.log(severity, channel, message);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "[log] a delegate threw (%s); message of <%s> skipped for it\n", error.what(),
            channel.toLocal8Bit().constData());
    } catch (...) {
        std::fprintf(
            stderr, "[log] a delegate threw; message of <%s> skipped for it\n", channel.toLocal8Bit().constData());
    }
}

// Marks this thread as being inside the manager for one scope. The earlier value is restored
// rather than cleared, so an inner scope cannot end the mark of an outer one.
class InsideScope
{
public:
    InsideScope()
        : previous_(t_guard.inside)
    {
        t_guard.inside = true;
    }
    ~InsideScope() { t_guard.inside = previous_; }
    InsideScope(const InsideScope&) = delete;
    InsideScope& operator=(const InsideScope&) = delete;

private:
    bool previous_;
};

// Delivers what was queued on this thread, once no manager call is active on it. Example: a
// delegate logs B while handling A, so B is queued and delivered after A has released the lock. If
// the delegate logs C while handling B, draining is set and C goes to stderr. The nested
// deliverPending() call made by log() returns at once for the same reason.
void deliverPending()
{
    if (t_guard.pending.isEmpty() || t_guard.draining || t_guard.inside)
        return;
    t_guard.draining = true;
    const QVector<PendingMessage> pending = std::move(t_guard.pending);
    t_guard.pending.clear();
    for (const PendingMessage& message : pending)
        message.manager->log(message.entry.severity, message.entry.channel, message.entry.message);
    t_guard.draining = false;
}

} // namespace

// Queued connections look up argument types by the name written in the signal, so both the plain
// and the qualified spelling are registered.
void registerLogMetaTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<LogSeverity>("LogSeverity");
        qRegisterMetaType<LogSeverity>("Qvx::LogSeverity");
        qRegisterMetaType<QString>("LogChannel");
        qRegisterMetaType<QString>("Qvx::LogChannel");
    });
}

// --- LogBuffering ---

void LogBuffering::log(LogSeverity severity, const LogChannel& channel, const QString& message)
{
    QMutexLocker locker(&mutex_);
    entries_.push_back(Entry { severity, channel, message });
}

// Hands over the buffered messages in order and empties the buffer, including those the prefix
// excluded, so a later target gets only what arrived since. An empty prefix excludes nothing. The
// mutex is held during delivery, so the caller needs an InsideScope: a message logged by the
// target is then queued instead of reaching log() on this buffer.
void LogBuffering::replayInto(ILogDelegate& target, const QString& excludedChannelPrefix)
{
    QMutexLocker locker(&mutex_);
    for (const Entry& entry : qAsConst(entries_)) {
        if (excludedChannelPrefix.isEmpty() || !entry.channel.startsWith(excludedChannelPrefix, Qt::CaseSensitive))
            deliver(target, entry.severity, entry.channel, entry.message);
    }
    entries_.clear();
}

int LogBuffering::size() const
{
    QMutexLocker locker(&mutex_);
    return entries_.size();
}

// --- LogToSignal ---

LogToSignal::LogToSignal()
{
    registerLogMetaTypes();
}

void LogToSignal::log(LogSeverity severity, const LogChannel& channel, const QString& message)
{
    // Emitted on the thread that logged. With the default connection type, a receiver living in
    // another thread gets it queued, while one in the same thread runs under the manager's lock.
    emit messageAdded(severity, channel, message);
}

// --- LogManager_ ---

struct LogManager_::Impl_
{
    QVector<QSharedPointer<ILogDelegate>> delegates;
    mutable QReadWriteLock lock { QReadWriteLock::NonRecursive };
    QSharedPointer<LogBuffering> buffering = QSharedPointer<LogBuffering>::create();
};

LogManager_::LogManager_()
    : impl_(std::make_unique<Impl_>())
{
    registerLogMetaTypes();
    impl_->delegates.push_back(impl_->buffering);
}

LogManager_::~LogManager_()
{
    // Let log calls in progress on other threads finish before the delegates go.
    {
        QWriteLocker wait(&impl_->lock);
    }
    // Clears the global pointer only if it still refers to this object. After destroyInstance() it
    // is already null and the exchange does nothing.
    LogManager_* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

// Returns null once destroyInstance() has run, until createInstance() is called explicitly;
// callers must check.
LogManager_* LogManager_::instance()
{
    LogManager_* current = g_instance.load(std::memory_order_acquire);
    if (current || g_destroyed.load(std::memory_order_acquire))
        return current;
    return createInstance();
}

LogManager_* LogManager_::createInstance()
{
    std::lock_guard<std::mutex> locker(g_instanceMutex);
    // Looked up again under the mutex, because two threads may both have found no manager in
    // instance().
    LogManager_* current = g_instance.load(std::memory_order_acquire);
    if (current)
        return current;
    auto* manager = new LogManager_(); // owned by the process-wide pointer, released by destroyInstance()
    // The first message may come from a worker thread. The manager is moved to the application's
    // thread before the pointer is published; without an application object it stays where it was
    // created.
    if (QCoreApplication* app = QCoreApplication::instance(); app && manager->thread() != app->thread())
        manager->moveToThread(app->thread());
    g_destroyed.store(false, std::memory_order_release);
    g_instance.store(manager, std::memory_order_release);
    return manager;
}

void LogManager_::destroyInstance()
{
    std::lock_guard<std::mutex> locker(g_instanceMutex);
    // The flag is set before the pointer is cleared. In the other order a logging thread could see
    // no manager and no flag, and create a new one.
    g_destroyed.store(true, std::memory_order_release);
    delete g_instance.exchange(nullptr, std::memory_order_acq_rel);
}

// Calls every delegate on the logging thread. Since this takes only the read lock, several threads
// can be in here at once, and a delegate's log() must cope with concurrent calls.
void LogManager_::log(LogSeverity severity, const LogChannel& channel, const QString& message)
{
    if (t_guard.inside) {
        if (t_guard.draining)
            writeToStderr(severity, channel, message);
        else
            t_guard.pending.push_back(PendingMessage { this, LogBuffering::Entry { severity, channel, message } });
        return;
    }
    {
        // Declared before the locker so that the lock is released first and the mark is removed
        // after it.
        InsideScope inside;
        QReadLocker locker(&impl_->lock);
        const QVector<QSharedPointer<ILogDelegate>> delegates = impl_->delegates;
        for (const QSharedPointer<ILogDelegate>& delegate : delegates)
            deliver(*delegate, severity, channel, message);
    }
    deliverPending();
}

// Adds the delegate and replays the buffer under one write lock, so no message is lost or
// overtakes the replay. The prefix filters the replay only, not later messages. Must not be called
// from within a delegate: the guard defers messages, not this lock.
void LogManager_::addDelegate(const QSharedPointer<ILogDelegate>& delegate, const QString& excludedChannelPrefix)
{
    if (!delegate)
        return;
    {
        InsideScope inside;
        QWriteLocker locker(&impl_->lock);
        impl_->delegates.push_back(delegate);
        if (impl_->buffering)
            impl_->buffering->replayInto(*delegate, excludedChannelPrefix);
    }
    deliverPending();
}

void LogManager_::removeDelegate(const QSharedPointer<ILogDelegate>& delegate)
{
    QSharedPointer<ILogDelegate> keep = delegate; // destroyed after the lock is released
    {
        InsideScope inside;
        QWriteLocker locker(&impl_->lock);
        impl_->delegates.removeAll(delegate);
    }
    // Runs outside the guard and the lock, so a delegate whose destructor logs goes through log()
    // normally.
    keep.reset();
    deliverPending();
}

// Drops the buffer with the messages nobody has replayed; delegates added later start empty. A
// second call changes nothing. The local pointer keeps the buffer alive until the lock is
// released.
void LogManager_::stopBuffering()
{
    QSharedPointer<LogBuffering> buffering;
    {
        InsideScope inside;
        QWriteLocker locker(&impl_->lock);
        buffering = std::move(impl_->buffering);
        impl_->buffering.reset();
        if (buffering)
            impl_->delegates.removeAll(buffering.staticCast<ILogDelegate>());
    }
    buffering.reset();
    deliverPending();
}

bool LogManager_::isBuffering() const
{
    QReadLocker locker(&impl_->lock);
    return !impl_->buffering.isNull();
}

void LogManager_::installMessageHandler()
{
    qInstallMessageHandler(&LogManager_::messageHandler);
}

void LogManager_::messageHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    LogSeverity severity = LogSeverity::DebugError;
    if (type == QtDebugMsg)
        severity = LogSeverity::DebugInfo;
    else if (type == QtWarningMsg)
        severity = LogSeverity::DebugWarning;
    static const LogChannel channel = QStringLiteral("Qt");
    // Reads the pointer directly instead of calling instance(), so a Qt message never creates a
    // manager. A warning raised by Qt inside createInstance() would otherwise lock g_instanceMutex
    // a second time.
    if (LogManager_* manager = g_instance.load(std::memory_order_acquire))
        manager->log(severity, channel, text);
}

// --- free functions ---

namespace {
void logThroughInstance(LogSeverity severity, const LogChannel& channel, const QString& message)
{
    if (LogManager_* manager = LogManager_::instance())
        manager->log(severity, channel, message);
}

// The debug functions write to Qt's stream, not to the manager. The text is sent when the last
// copy of the QDebug goes, normally at the end of the caller's statement. With the handler
// installed it arrives on channel "Qt", and the requested channel appears only in the prefix, as
// in "[DBG INFO][Archive]".
QDebug debugStream(QDebug stream, const char* prefix, const LogChannel& channel)
{
    stream << QString::fromLatin1(prefix).arg(channel);
    return stream;
}
} // namespace

void logInfo(const LogChannel& channel, const QString& message)
{
    logThroughInstance(LogSeverity::Info, channel, message);
}

void logWarning(const LogChannel& channel, const QString& message)
{
    logThroughInstance(LogSeverity::Warning, channel, message);
}

void logError(const LogChannel& channel, const QString& message)
{
    logThroughInstance(LogSeverity::Error, channel, message);
}

QDebug logDebugInfo(const LogChannel& channel)
{
    return debugStream(QMessageLogger().debug(), "[DBG INFO][%1]", channel);
}

QDebug logDebugWarning(const LogChannel& channel)
{
    return debugStream(QMessageLogger().warning(), "[DBG WARNING][%1]", channel);
}

QDebug logDebugError(const LogChannel& channel)
{
    return debugStream(QMessageLogger().critical(), "[DBG ERROR][%1]", channel);
}

// Inserts "back" before the last suffix: "dir/scene.tar.gz" becomes "dir/scene.tar.back.gz". The
// directory part is cut from the given string, so it stays as written and a bare name gets none.
QString backupFilePath(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString name = info.completeBaseName() + QStringLiteral(".back.") + suffix;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

} // namespace Qvx
