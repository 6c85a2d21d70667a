/*
 * Tests how the log manager buffers, replays and delivers messages, how it copes with delegates
 * that log or throw from inside a delivery, and how Qt messages and backup paths are mapped. Most
 * tests build their own LogManager_, so each starts with buffering active and an empty buffer.
 * Those for the free functions, the debug streams and the static Qt handler observe the
 * process-wide manager through a GlobalRecorder. Reading a RecordingDelegate with taken() or
 * messages() also empties it, so successive expectations see only what came in between.
 */
#include "log/src/LogManager.h"

#include "log/tests/RecordingDelegate.h"

#include <QMetaObject>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Qvx;

TEST(LogManager, BufferedMessagesReplayOncePerAdditionInOrder)
{
    LogManager_ manager;
    manager.log(LogSeverity::Info, "A", "one");
    manager.log(LogSeverity::Error, "B", "two");

    auto first = QSharedPointer<RecordingDelegate>::create();
    // Receives "one" and "two" from the buffer, which is then empty but still active.
    manager.addDelegate(first);
    // Goes to `first` at once and also into the buffer, where it waits for the next addition.
    manager.log(LogSeverity::Warning, "C", "three");
    auto second = QSharedPointer<RecordingDelegate>::create();
    manager.addDelegate(second);
    manager.log(LogSeverity::Info, "D", "four");

    EXPECT_EQ(first->taken(),
        (std::vector<Recorded> { { LogSeverity::Info, "A", "one" }, { LogSeverity::Error, "B", "two" },
            { LogSeverity::Warning, "C", "three" }, { LogSeverity::Info, "D", "four" } }));
    // Only what was logged after the previous addition.
    EXPECT_EQ(second->messages(), (QStringList { "three", "four" }));
}

// The prefix "IRay" matches the channels "IRay" and "IRay/Render". "iray" differs in case and
// "IRa" is shorter than the prefix, so both pass.
TEST(LogManager, ExcludedPrefixIsCaseSensitiveAndSkippedEntriesAreDropped)
{
    LogManager_ manager;
    for (const char* channel : { "IRay", "IRay/Render", "iray", "Viewer", "IRa" })
        manager.log(LogSeverity::Info, channel, channel);
    auto window = QSharedPointer<RecordingDelegate>::create();
    manager.addDelegate(window, "IRay");
    EXPECT_EQ(window->messages(), (QStringList { "iray", "Viewer", "IRa" }));

    // Added without a prefix, yet it gets nothing: the first replay forgot the two skipped entries
    // along with the delivered ones.
    auto later = QSharedPointer<RecordingDelegate>::create();
    manager.addDelegate(later);
    EXPECT_TRUE(later->messages().isEmpty());
}

// "before" is logged while buffering is active, but no delegate is added until buffering has
// stopped, so it reaches nobody.
TEST(LogManager, StopBufferingIsFinalAndIdempotent)
{
    LogManager_ manager;
    EXPECT_TRUE(manager.isBuffering());
    manager.log(LogSeverity::Info, "A", "before");
    manager.stopBuffering();
    manager.stopBuffering();
    EXPECT_FALSE(manager.isBuffering());
    auto delegate = QSharedPointer<RecordingDelegate>::create();
    manager.addDelegate(delegate);
    manager.log(LogSeverity::Info, "A", "after");
    EXPECT_EQ(delegate->messages(), (QStringList { "after" }));
}

// A delegate added twice gets each message twice, and a single removeDelegate() call takes out
// both entries while leaving the one between them.
TEST(LogManager, RemoveDelegateRemovesEveryOccurrence)
{
    LogManager_ manager;
    manager.stopBuffering();
    auto twice = QSharedPointer<RecordingDelegate>::create();
    auto other = QSharedPointer<RecordingDelegate>::create();
    manager.addDelegate(twice);
    manager.addDelegate(other);
    manager.addDelegate(twice);
    manager.log(LogSeverity::Info, "A", "x");
    EXPECT_EQ(twice->messages(), (QStringList { "x", "x" }));
    manager.removeDelegate(twice);
    manager.log(LogSeverity::Info, "A", "y");
    // Empty because the read before the removal already took both "x" entries; a remaining
    // occurrence would show up here as "y".
    EXPECT_TRUE(twice->messages().isEmpty());
    EXPECT_EQ(other->messages(), (QStringList { "x", "y" }));
}

// A delegate that logs from inside its own call used to take the non-recursive lock a second time.
class ChattyDelegate : public ILogDelegate
{
public:
    explicit ChattyDelegate(LogManager_& manager)
        : manager_(manager)
    {
    }
    void log(LogSeverity, const LogChannel& channel, const QString& message) override
    {
        seen.push_back(message);
        // The nested message comes back to this same delegate. Without the channel check, each
        // answer would cause another one without end.
        if (channel != "Nested")
            manager_.log(LogSeverity::Warning, "Nested", "about " + message);
    }
    QStringList seen;

private:
    LogManager_& manager_;
};

// Each outer message is followed by the one it provoked. "about buffered" is logged during the
// replay, held until that is over, and then delivered to the delegate just added; "about live"
// takes the same path after an ordinary delivery.
TEST(LogManager, NestedMessagesFromDelegatesAreDeferredNotDeadlocked)
{
    LogManager_ manager;
    manager.log(LogSeverity::Info, "A", "buffered");
    auto chatty = QSharedPointer<ChattyDelegate>::create(manager);
    manager.addDelegate(chatty); // the replay runs under the write lock
    manager.log(LogSeverity::Info, "A", "live");
    EXPECT_EQ(chatty->seen, (QStringList { "buffered", "about buffered", "live", "about live" }));
}

TEST(LogManager, QtMessagesMapToDebugSeveritiesOnChannelQt)
{
    GlobalRecorder global;
    const struct
    {
        QtMsgType type;
        LogSeverity expected;
    } cases[] = {
        { QtDebugMsg, LogSeverity::DebugInfo },
        { QtWarningMsg, LogSeverity::DebugWarning },
        { QtCriticalMsg, LogSeverity::DebugError },
        { QtInfoMsg, LogSeverity::DebugError },
        { QtFatalMsg, LogSeverity::DebugError },
    };
    for (const auto& c : cases) {
        // Calling the handler directly lets the test use QtFatalMsg, whereas qFatal() would end
        // the process.
        LogManager_::messageHandler(c.type, QMessageLogContext(), "text");
        EXPECT_EQ(global.recorder->taken(), (std::vector<Recorded> { { c.expected, "Qt", "text" } })) << c.type;
    }
}

// The prefix is quoted because QDebug puts quotes around a QString, while string literals go in
// bare. QDebug also adds a space between items, so "glVendor: " with its own trailing space is
// followed by two spaces before "Mesa".
TEST(LogManager, DebugStreamsCarryQuotedPrefix)
{
    GlobalRecorder global;
    {
        // Must outlive the three statements: each stream sends its text through the Qt handler
        // when it dies at the end of its statement.
        ScopedMessageHandler handler;
        logDebugInfo("RunTimeInfo") << "glVendor: " << QString("Mesa");
        logDebugWarning("Viewer") << 42;
        logDebugError("Export") << "failed";
    }

    EXPECT_EQ(global.recorder->taken(),
        (std::vector<Recorded> {
            { LogSeverity::DebugInfo, "Qt", "\"[DBG INFO][RunTimeInfo]\" glVendor:  \"Mesa\"" },
            { LogSeverity::DebugWarning, "Qt", "\"[DBG WARNING][Viewer]\" 42" },
            { LogSeverity::DebugError, "Qt", "\"[DBG ERROR][Export]\" failed" },
        }));
}

// Checks that each free function adds its own severity and passes channel and text on unchanged.
TEST(LogManager, FreeFunctionsReachTheInstanceWithTheirSeverity)
{
    GlobalRecorder global;
    logInfo("Archive", "i");
    logWarning("Archive", "w");
    logError("Archive", "e");
    EXPECT_EQ(global.recorder->taken(),
        (std::vector<Recorded> { { LogSeverity::Info, "Archive", "i" }, { LogSeverity::Warning, "Archive", "w" },
            { LogSeverity::Error, "Archive", "e" } }));
}

TEST(LogManager, InvokableLogAndSignalDelegateAcrossThreads)
{
    LogManager_ manager;
    manager.stopBuffering();
    auto signal = QSharedPointer<LogToSignal>::create();
    manager.addDelegate(signal);
    {
        // QSignalSpy records without a lock: used on this thread only.
        QSignalSpy spy(signal.data(), &LogToSignal::messageAdded);

        // The method is found by name and argument types, so the type names in Q_ARG have to match
        // the qualified ones in its declaration. Manager and caller share a thread, so the call is
        // direct and the signal is already recorded on return.
        ASSERT_TRUE(QMetaObject::invokeMethod(&manager, "log", Q_ARG(Qvx::LogSeverity, LogSeverity::Error),
            Q_ARG(Qvx::LogChannel, QString("Script")), Q_ARG(QString, "hello")));
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).value<LogSeverity>(), LogSeverity::Error);
        EXPECT_EQ(spy.at(0).at(1).toString(), "Script");
    }

    // A meta-object cast by interface name answers with the delegate part.
    EXPECT_EQ(qobject_cast<ILogDelegate*>(signal.data()), static_cast<ILogDelegate*>(signal.data()));

    std::atomic<int> received { 0 };
    QObject receiver;
    // The signal is emitted on the logging threads. The queued connection moves each call to the
    // receiver's thread, where it runs only once events are processed.
    QObject::connect(
        signal.data(), &LogToSignal::messageAdded, &receiver,
        [&](LogSeverity, const LogChannel&, const QString&) { ++received; }, Qt::QueuedConnection);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                manager.log(LogSeverity::Info, "T", "m");
        });
    for (auto& thread : threads)
        thread.join();
    // All threads have been joined, so every call is already queued: 4 threads times 50 messages
    // gives 200.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.load(), 200);
}

// Only the text after the last dot counts as the extension, so "my.project.log.txt" keeps its
// inner dots. A name without a dot still gets one at the end.
TEST(LogManager, BackupFilePath)
{
    const struct
    {
        const char* path;
        const char* backup;
    } cases[] = {
        { "/data/log.txt", "/data/log.back.txt" },
        { "log.txt", "log.back.txt" },
        { "/data/my.project.log.txt", "/data/my.project.log.back.txt" },
        { "/data/log", "/data/log.back." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(backupFilePath(c.path), QString(c.backup)) << c.path;
}

// The usual way a delegate re-enters: a Qt warning raised while it writes, routed back by the handler.
class WarningDelegate : public ILogDelegate
{
public:
    void log(LogSeverity, const LogChannel& channel, const QString& message) override
    {
        seen.push_back(channel + ":" + message);
        // The warning returns here on channel "Qt"; answering that one too would never end.
        if (channel != "Qt")
            qWarning("sink trouble");
    }
    QStringList seen;
};

// Qt messages reach the manager of the test that installs it, not the process-wide one, whose buffering
// other tests may have stopped already.
class OwnMessageHandler
{
public:
    // qInstallMessageHandler returns the handler it replaces, which the destructor puts back. A Qt
    // message arriving before the manager pointer is set finds it null and is dropped.
    explicit OwnMessageHandler(LogManager_& manager)
        : previous_(qInstallMessageHandler(&OwnMessageHandler::handle))
    {
        s_manager = &manager;
    }
    ~OwnMessageHandler()
    {
        qInstallMessageHandler(previous_);
        s_manager = nullptr;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (s_manager)
            s_manager->log(LogSeverity::DebugWarning, "Qt", text);
    }
    // Static because a Qt message handler is a plain function without a context argument; hence
    // only one OwnMessageHandler may exist at a time.
    static inline LogManager_* s_manager = nullptr;
    QtMessageHandler previous_;
};

TEST(LogManager, QtWarningFromADelegateDuringReplayIsDeliveredAfterwards)
{
    LogManager_ manager;
    // Declared after the manager, so it is destroyed first and no Qt message is routed to a dead
    // manager.
    OwnMessageHandler handler(manager);
    ASSERT_TRUE(manager.isBuffering());
    manager.log(LogSeverity::Info, "Start", "early");
    auto delegate = QSharedPointer<WarningDelegate>::create();
    manager.addDelegate(delegate); // replays "early" under the write lock; the warning waits
    manager.log(LogSeverity::Info, "Run", "late");
    manager.removeDelegate(delegate);
    // Two messages with one warning each give four entries, and each warning follows the message
    // that raised it.
    EXPECT_EQ(delegate->seen, (QStringList { "Start:early", "Qt:sink trouble", "Run:late", "Qt:sink trouble" }));
}

class ThrowingDelegate : public ILogDelegate
{
public:
    void log(LogSeverity, const LogChannel&, const QString& message) override
    {
        // Counted before the throw, so failed deliveries are included.
        ++calls;
        if (message != "quiet")
            throw std::runtime_error("sink is gone");
    }
    std::atomic<int> calls { 0 };
};

// A throwing delegate must neither cost the others a message nor leave the manager locked, both in
// a replay and in a live delivery.
TEST(LogManager, ThrowingDelegateIsSkippedAndReleasesTheLock)
{
    LogManager_ manager;
    manager.log(LogSeverity::Info, "A", "buffered");
    auto before = QSharedPointer<RecordingDelegate>::create();
    auto thrower = QSharedPointer<ThrowingDelegate>::create();
    auto after = QSharedPointer<RecordingDelegate>::create();
    // Takes "buffered" out of the buffer, so the thrower's replay holds only "early".
    manager.addDelegate(before);
    ::testing::internal::CaptureStderr();
    manager.log(LogSeverity::Info, "A", "early");
    manager.addDelegate(thrower); // its replay throws
    // Gets no replay: "early" was forgotten with the addition before, although its delivery threw.
    manager.addDelegate(after);
    manager.stopBuffering();
    manager.log(LogSeverity::Error, "B", "live");
    manager.log(LogSeverity::Info, "B", "quiet");

    // Another thread can still take the write lock.
    auto late = QSharedPointer<RecordingDelegate>::create();
    // The promise is fulfilled once both calls have returned. Waiting for a limited time turns a
    // lock left held into a test failure instead of a hang.
    std::promise<void> added;
    std::future<void> done = added.get_future();
    std::thread other([&] {
        manager.addDelegate(late);
        manager.removeDelegate(thrower);
        added.set_value();
    });
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Destroying a joinable std::thread ends the process, and join() would wait forever.
        other.detach(); // blocked for good: the lock was left held
        FAIL() << "addDelegate on another thread did not complete";
    }
    other.join();
    manager.log(LogSeverity::Info, "C", "last");
    const std::string errors = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(before->messages(), (QStringList { "buffered", "early", "live", "quiet", "last" }));
    EXPECT_EQ(after->messages(), (QStringList { "live", "quiet", "last" }));
    EXPECT_EQ(late->messages(), (QStringList { "last" }));
    EXPECT_EQ(thrower->calls.load(), 3); // the replayed "early", "live", "quiet"
    // Two lines for three calls, since "quiet" does not throw. The split leaves out the empty part
    // after the last newline.
    EXPECT_EQ(QString::fromStdString(errors).split('\n', Qt::SkipEmptyParts),
        (QStringList { "[log] a delegate threw (sink is gone); message of <A> skipped for it",
            "[log] a delegate threw (sink is gone); message of <B> skipped for it" }));
}
