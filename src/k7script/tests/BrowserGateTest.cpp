#include "k7script/src/HttpJsonServer.h"
#include "k7script/src/RemoteScriptRoute.h"
#include "k7script/src/ScriptEngine.h"
#include "k7script/tests/ScriptTestSupport.h"
#include "testsupport/src/GlTestContext.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qvx;
using namespace Qvx::NetUtils;

namespace {

// Stops a helper program when the test ends, however it ends.
struct ScopedProcess
{
    QProcess process;
    ~ScopedProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

// A page of another local server, open in a real browser, tries to run a script through the route: the
// requests carry an Origin, so none reaches the route, and the page cannot read an answer either.
TEST(BrowserGate, PagesInABrowserCannotRunScripts)
{
    const QString browser = QStandardPaths::findExecutable("chromium-headless-shell");
    ASSERT_FALSE(browser.isEmpty()) << "scripts/install-deps.sh installs chromium-headless-shell";

    GlobalRecorder recorder;
    ScriptEngine engine;
    test::ScopeItem item(0);
    HttpJsonServer server;
    HttpJsonServer::Routes routes;
    routes.insert(remoteScriptPath(),
        [&](const HttpJsonServerRequest& request) { return runJson(*engine.qmlEngine(), &item, request); });
    ASSERT_TRUE(server.start(0, routes));

    QTemporaryDir dir(testTempDir() + "/browser-XXXXXX");
    QFile page(dir.filePath("index.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(QStringLiteral(R"html(<!doctype html><html><head><title>waiting</title></head><body><script>
const target = "http://127.0.0.1:%1/run.json";
const body = JSON.stringify({ js: btoa("touch()") });
Promise.allSettled([
    fetch(target, { method: "POST", body: body, headers: { "Content-Type": "text/plain" } }),
    fetch(target, { method: "POST", body: body, mode: "no-cors" }),
]).then(results => { document.title = "sent " + results.map(r => r.status).join(" "); });
</script></body></html>)html")
                   .arg(server.port())
                   .toUtf8());
    page.close();

    ScopedProcess pages;
    pages.process.start(
        "python3", { "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", dir.path() });
    int pagesPort = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QRegularExpressionMatch m
                = QRegularExpression("port (\\d+)").match(QString::fromUtf8(pages.process.peek(4096)));
            pagesPort = m.hasMatch() ? m.captured(1).toInt() : 0;
            return pagesPort != 0;
        },
        20000));

    // The browser's own sandbox stays on for users; it refuses to start as root, which CI runs as. The
    // background services are off: this machine's network is closed and they would only retry.
    QStringList args { "--disable-gpu", "--disable-background-networking", "--disable-component-update",
        "--disable-sync", "--no-first-run", "--user-data-dir=" + dir.filePath("profile"), "--virtual-time-budget=5000",
        "--dump-dom", QStringLiteral("http://127.0.0.1:%1/index.html").arg(pagesPort) };
    if (::geteuid() == 0)
        args.prepend("--no-sandbox");
    ScopedProcess chromium;
    chromium.process.start(browser, args);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chromium.process.state() == QProcess::NotRunning; }, 60000));
    const QString dom = QString::fromUtf8(chromium.process.readAllStandardOutput());
    // The readable request fails (no answer allows the page's origin); the opaque one learns nothing.
    EXPECT_TRUE(dom.contains("<title>sent rejected fulfilled</title>")) << dom.toStdString();

    EXPECT_EQ(item.touched, 0) << "the script never ran";
    const QString rejected
        = QStringLiteral("rejected request from 127.0.0.1: Origin header 'http://127.0.0.1:%1'").arg(pagesPort);
    const QStringList logged = test::takeLogged(*recorder.recorder, "NetUtils/HttpJsonServer");
    EXPECT_EQ(logged.count(rejected), 2) << logged.join("\n").toStdString();
}
