/*
 * Follows a log text from a streamed statement to its receiver. A Logger opens a StreamLogger,
 * which gathers the pieces and hands the whole text to a callback when it ends; the first tests
 * watch this with plain lambdas. The forwarding tests attach a recorder to the process-wide
 * manager and expect one of two routes: an entry under the module's own channel, or one that
 * passes through Qt's messages and arrives under "Qt" with a prefix. The second route needs a
 * ScopedMessageHandler alive at that moment.
 */
#include "log/src/Logger.h"
#include "log/src/LoggerForwarding.h"
#include "log/tests/RecordingDelegate.h"

#include <gtest/gtest.h>
#include <iomanip>

using namespace Qvx;

namespace {
// Keeps the three arguments of one callback call, so that they can be checked after the statement
// has ended.
struct Call
{
    Logger::LogSeverity severity;
    std::string source;
    std::string message;
};
} // namespace

TEST(StreamLogger, DeliversWholeTextOnceAtEndOfStatement)
{
    Logger logger;
    std::vector<Call> calls;
    logger.setCallback([&](Logger::LogSeverity s, std::string source, std::string message) {
        calls.push_back({ s, std::move(source), std::move(message) });
    });
    // The unnamed stream lives until the semicolon, and delivery happens there. The width applies
    // to the next item only: 7 becomes "  7", which gives '42  7'.
    logger.error("glew") << "GLEW initialization failed: '" << 42 << std::setw(3) << 7 << "'";
    logger.info() << ""; // nothing written: nothing delivered
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].severity, Logger::Error);
    EXPECT_EQ(calls[0].source, "glew");
    EXPECT_EQ(calls[0].message, "GLEW initialization failed: '42  7'");
}

TEST(StreamLogger, CallbackIsBoundWhenTheStreamOpens)
{
    Logger logger;
    int calls = 0;
    {
        // A named stream delivers when its block closes, which is why the count is checked after
        // the brace.
        StreamLogger early = logger.warning("s"); // no callback yet: discarded
        logger.setCallback([&](Logger::LogSeverity, std::string, std::string) { ++calls; });
        early << "lost";
    }
    EXPECT_EQ(calls, 0);
    {
        StreamLogger open = logger.warning("s");
        logger.setCallback(Logger::Callback()); // silencing does not affect an open stream
        open << "kept";
    }
    EXPECT_EQ(calls, 1);
    // This stream opens after the callback was cleared, so it has none and the count stays at 1.
    logger.warning("s") << "silenced";
    EXPECT_EQ(calls, 1);
}

TEST(StreamLogger, MovedFromStreamDeliversNothing)
{
    std::vector<std::string> texts;
    StreamLogger first([&](std::string text) { texts.push_back(text); });
    first << "abc";
    {
        // The move takes along both the gathered "abc" and the callback, so the end of this block
        // delivers "abcdef" as one text.
        StreamLogger second(std::move(first));
        second << "def";
        first << "ignored";
    }
    // `first` is destroyed only after the check below, so the explicit flush brings any late
    // delivery forward to where it would be noticed.
    first.flush();
    EXPECT_EQ(texts, (std::vector<std::string> { "abcdef" }));
}

TEST(LoggerForwarding, ChannelsSeveritiesAndTexts)
{
    GlobalRecorder global;
    ScopedMessageHandler handler;
    // Module and source are joined by a slash, which is left out when either is empty. Info takes
    // the Qt route even without `asDebug` and arrives as DebugInfo. The quotes around the prefix
    // belong to the expected text, as a Qt debug stream writes a QString in quotes.
    const struct
    {
        const char* module;
        Logger::LogSeverity severity;
        bool asDebug;
        const char* source;
        Recorded expected;
    } cases[] = {
        { "Baking", Logger::Warning, false, "", { LogSeverity::Warning, "Baking", "m" } },
        { "Baking", Logger::Warning, false, "ao", { LogSeverity::Warning, "Baking/ao", "m" } },
        { "Baking", Logger::Error, false, "", { LogSeverity::Error, "Baking", "m" } },
        { "", Logger::Error, false, "src", { LogSeverity::Error, "src", "m" } },
        { "", Logger::Error, false, "", { LogSeverity::Error, "", "m" } },
        { "Baking", Logger::Info, false, "ao", { LogSeverity::DebugInfo, "Qt", "\"[DBG INFO][Baking/ao]\" m" } },
        { "NetUtils", Logger::Info, true, "", { LogSeverity::DebugInfo, "Qt", "\"[DBG INFO][NetUtils]\" m" } },
        { "NetUtils", Logger::Warning, true, "", { LogSeverity::DebugWarning, "Qt", "\"[DBG WARNING][NetUtils]\" m" } },
        { "NetUtils", Logger::Error, true, "", { LogSeverity::DebugError, "Qt", "\"[DBG ERROR][NetUtils]\" m" } },
    };
    for (const auto& c : cases) {
        if (c.asDebug)
            forwardLoggerMessageAsDebug(c.module, c.severity, c.source, "m");
        else
            forwardLoggerMessage(c.module, c.severity, c.source, "m");
        // Taking the entries also empties the recorder, so each case is compared with its own
        // output only, and a second delivery would fail.
        EXPECT_EQ(global.recorder->taken(), std::vector<Recorded> { c.expected }) << c.module << "/" << c.source;
    }
}

TEST(LoggerForwarding, TextsAreUtf8AndEndAtNul)
{
    GlobalRecorder global;
    // The length 12 counts 6 + 1 + 5 characters, so the string really contains the NUL and
    // "after"; only "before" may arrive.
    logStdMessage("M\xc3\xa9", LogSeverity::Info, "", std::string("before\0after", 12));
    logStdMessage("M", static_cast<LogSeverity>(17), "", "unknown severity logs nothing");
    EXPECT_EQ(global.recorder->taken(),
        (std::vector<Recorded> { { LogSeverity::Info, QString::fromUtf8("M\xc3\xa9"), "before" } }));
}

TEST(LoggerForwarding, LibraryLoggerReachesManagerBeforeStatementEnds)
{
    GlobalRecorder global;
    Logger logger;
    // No message handler is installed yet, so this warning can reach the recorder only by the
    // direct route.
    logger.setCallback(loggerForwarder("Baking"));
    logger.warning("normals") << "ray " << 3 << " missed";
    EXPECT_EQ(global.recorder->taken(),
        (std::vector<Recorded> { { LogSeverity::Warning, "Baking/normals", "ray 3 missed" } }));
    // From here the text travels through Qt's messages, so the handler has to be in place before
    // the next statement.
    ScopedMessageHandler handler;
    logger.setCallback(loggerForwarderAsDebug("NetUtils"));
    logger.error() << "refused";
    EXPECT_EQ(global.recorder->taken(),
        (std::vector<Recorded> { { LogSeverity::DebugError, "Qt", "\"[DBG ERROR][NetUtils]\" refused" } }));
}

TEST(LoggerForwarding, ModuleCallbacksMapSeveritiesWithSubChannels)
{
    GlobalRecorder global;
    ScopedMessageHandler handler;
    // The table below holds references to the callbacks, so they need names and must outlive it.
    const Logger::Callback netUtils = loggerForwarderAsDebug("NetUtils");
    const Logger::Callback baking = loggerForwarder("Baking");
    // A value other than the three severities used in these tests. Both callbacks are expected to
    // treat it as Info, with the sub-channel kept.
    const auto other = static_cast<Logger::LogSeverity>(7);
    const struct
    {
        const Logger::Callback& callback;
        Logger::LogSeverity severity;
        const char* sub;
        Recorded expected;
    } cases[] = {
        { netUtils, Logger::Warning, "", { LogSeverity::DebugWarning, "Qt", "\"[DBG WARNING][NetUtils]\" m" } },
        { netUtils, Logger::Error, "http", { LogSeverity::DebugError, "Qt", "\"[DBG ERROR][NetUtils/http]\" m" } },
        { netUtils, Logger::Info, "http", { LogSeverity::DebugInfo, "Qt", "\"[DBG INFO][NetUtils/http]\" m" } },
        { netUtils, other, "", { LogSeverity::DebugInfo, "Qt", "\"[DBG INFO][NetUtils]\" m" } },
        { baking, Logger::Warning, "ao", { LogSeverity::Warning, "Baking/ao", "m" } },
        { baking, Logger::Error, "", { LogSeverity::Error, "Baking", "m" } },
        { baking, Logger::Info, "", { LogSeverity::DebugInfo, "Qt", "\"[DBG INFO][Baking]\" m" } },
        { baking, other, "curvature", { LogSeverity::DebugInfo, "Qt", "\"[DBG INFO][Baking/curvature]\" m" } },
    };
    for (const auto& c : cases) {
        c.callback(c.severity, c.sub, "m");
        EXPECT_EQ(global.recorder->taken(), std::vector<Recorded> { c.expected }) << c.sub;
    }
}
