// Remote scripts under their time limit: a script that never ends is stopped, answered with an error that says
// why and named in the log, and the engine runs the next script as before; a short script is left alone.
#include "k7script/src/ScriptTimeLimit.h"

#include "k7script/src/HttpJsonServer.h"
#include "netutils/src/JsonText.h"
#include "k7script/src/RemoteScriptRoute.h"
#include "k7script/src/ScriptEngine.h"
#include "k7script/tests/ScriptTestSupport.h"
#include "testsupport/src/GlTestContext.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace Qvx::NetUtils;

namespace {

// The script travels as base64 inside the JSON body, so its quotes and line breaks need no
// escaping.
HttpJsonServerRequest scriptRequest(const QByteArray& script)
{
    HttpJsonServerRequest request;
    request.method = 1;
    parseJson(QByteArrayLiteral("{\"js\":\"") + script.toBase64() + "\"}", request.json);
    return request;
}

class ScriptTimeLimitTest : public ::testing::Test
{
public:
    // The setting is stored outside the fixture, so a limit left behind would reach later tests.
    ~ScriptTimeLimitTest() override { QSettings().remove(ScriptTimeLimit::settingKey()); }

    // Runs the script with `item` as its scope, which is why scripts can call touch() by its bare
    // name. The answer is compact JSON: the value itself, or an object with an "error" member.
    QString run(const QByteArray& script, int limitMs)
    {
        return toCompactJson(runJson(*engine.qmlEngine(), &item, scriptRequest(script), limitMs).json);
    }

    GlobalRecorder recorder;
    ScriptEngine engine;
    test::ScopeItem item { 0 };
};

} // namespace

TEST_F(ScriptTimeLimitTest, AScriptPastItsLimitIsStoppedAndTheNextOneRuns)
{
    const QString stopped
        = R"({"error":{"description":"The script ran longer than its time limit of 0.3 s and was stopped.","line":0}})";
    // `logged` is the part of the script that the log names. Leading blank lines and indentation
    // are dropped, and a long line is cut: 15 characters of code plus 105 of the 200 x make 120,
    // followed by an ellipsis. The toJSON row returns its object at once and hangs only when the
    // answer is turned into JSON, so the limit has to cover that step too.
    const struct
    {
        const char* name;
        QByteArray script;
        QString logged;
    } cases[] = {
        { "an empty loop", "while(true){}", "while(true){}" },
        { "a loop of calls, named by its first line that is not blank", "\n  var n = 0;\nfor (;;) { n = touch(); }",
            "var n = 0;" },
        { "a value whose conversion never ends", "({ toJSON: function () { for (;;) {} } })",
            "({ toJSON: function () { for (;;) {} } })" },
        { "a long first line, shortened", "for (;;) {} // " + QByteArray(200, 'x'),
            "for (;;) {} // " + QString(105, 'x') + QStringLiteral("…") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(run(c.script, 300).toStdString(), stopped.toStdString());
        // The lower bound is 10 ms under the limit, to allow for timers and clocks that don't
        // agree exactly.
        EXPECT_GE(clock.elapsed(), 290);
        EXPECT_EQ(test::takeLogged(*recorder.recorder, "Plugin"),
            QStringList { QStringLiteral("The script starting with '%1' ran longer than its time limit of 0.3 s and "
                                         "was stopped.")
                              .arg(c.logged) });
        // An engine left interrupted would stop the next script as well, so the mark must be
        // cleared after each stop.
        EXPECT_FALSE(engine.qmlEngine()->isInterrupted());
        EXPECT_EQ(run("1+1", 300), "2") << "the engine runs scripts again";
    }
    // Proves that the loop of calls really ran before it was stopped.
    EXPECT_GT(item.touched, 0);
}

TEST_F(ScriptTimeLimitTest, AScriptInsideItsLimitIsLeftAlone)
{
    // Well inside the limit, and the limit of the finished script passes while nothing runs.
    EXPECT_EQ(run("var s = 0; for (var i = 0; i < 1000; ++i) s += i; s", 400), "499500");
    // 600 ms is longer than the limit of 400 ms, so a watch left over from the finished script
    // would strike here, and the next call would show it.
    QTest::qWait(600);
    EXPECT_EQ(run("touch()", 400), "1");
    // A limit of 0 switches the limit off. Only the first ten characters are compared, enough to
    // tell an error from a value.
    EXPECT_EQ(run("undefinedName", 0).left(10), R"({"error":{)") << "no limit: errors as before";
    EXPECT_TRUE(test::takeLogged(*recorder.recorder, "Plugin").filter("time limit").isEmpty());
}

TEST_F(ScriptTimeLimitTest, TheLimitIsASettingInSeconds)
{
    // Seconds become milliseconds, whether stored as number or as text. An absent or unreadable
    // setting gives the default of 30 s, a negative one counts as no limit, and a huge one is
    // capped at 86400000 ms, which is 24 hours.
    const struct
    {
        QVariant value;
        int milliseconds;
    } cases[] = {
        { QVariant(), 30000 },
        { 2, 2000 },
        { "0.5", 500 },
        { 0, 0 },
        { -3, 0 },
        { "not a number", 30000 },
        { 1e12, 86400000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        // An invalid QVariant stands for a setting that isn't there.
        if (c.value.isValid())
            QSettings().setValue(ScriptTimeLimit::settingKey(), c.value);
        else
            QSettings().remove(ScriptTimeLimit::settingKey());
        EXPECT_EQ(ScriptTimeLimit::configuredMilliseconds(), c.milliseconds);
    }
}

TEST_F(ScriptTimeLimitTest, TheServerAnswersAStoppedScriptAndTheRequestsAfterIt)
{
    QSettings().setValue(ScriptTimeLimit::settingKey(), 0.5);
    HttpJsonServer server;
    HttpJsonServer::Routes routes;
    // No limit is passed to runJson here, so the stored setting of 0.5 s applies, as the answer
    // below shows.
    routes.insert(remoteScriptPath(),
        [this](const HttpJsonServerRequest& request) { return runJson(*engine.qmlEngine(), &item, request); });
    // Port 0 lets the system pick a free one; the requests ask the server which it is.
    ASSERT_TRUE(server.start(0, routes));
    QNetworkAccessManager manager;
    // Keeps a proxy configured on the machine from taking the loopback requests.
    manager.setProxy(QNetworkProxy::NoProxy);
    const auto post = [&](const QByteArray& script) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/run.json").arg(server.port())));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        return manager.post(request, "{\"js\":\"" + script.toBase64() + "\"}");
    };
    // The second request arrives while the first one's script holds the thread.
    std::unique_ptr<QNetworkReply> hanging(post("while(true){}"));
    std::unique_ptr<QNetworkReply> next(post("touch()"));
    // Waiting turns the event loop that the server needs to answer. Both replies must come: the
    // hanging script may delay the second request but not lose it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hanging->isFinished() && next->isFinished(); }, 20000));
    // The server ends each answer with a line break, which runJson's own result doesn't have.
    EXPECT_EQ(QString::fromUtf8(hanging->readAll()).toStdString(),
        R"({"error":{"description":"The script ran longer than its time limit of 0.5 s and was stopped.","line":0}})"
        "\n");
    EXPECT_EQ(next->readAll(), "1\n");
}
