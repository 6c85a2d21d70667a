/*
 * Drives the local JSON server through real sockets and compares the bytes it sends back. A
 * fixture starts it on a free port with the script route and two small helper routes; a Python
 * client, Qt's network classes and curl then send requests. The server is served by the test's own
 * event loop, so waits for a client have to keep that loop turning. Scripts that must not run call
 * touch(), whose counter on the root item gives them away, and a recorder collects the log lines.
 * Further tests cover the JSON text functions and a handler that ends its own server.
 */
#include "k7script/src/HttpJsonServer.h"

#include "k7script/src/HttpServerReq.h"
#include "netutils/src/JsonText.h"
#include "k7script/src/RemoteScriptRoute.h"
#include "k7script/src/ScriptEngine.h"
#include "k7script/tests/ScriptTestSupport.h"
#include "testsupport/src/GlTestContext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <json/writer.h>

using namespace Qvx;
using namespace Qvx::NetUtils;

namespace {

const QString serverChannel = QStringLiteral("NetUtils/HttpJsonServer");

// The complete expected answer, head included. The reason stays "OK" whatever the status, so a 500
// reads "HTTP/1.1 500 OK", and the JSON text is followed by a line feed.
QString okAnswer(const QString& body, int status = 200)
{
    // The body is filled in last, so a percent sign in it cannot be taken for a placeholder.
    return QStringLiteral("HTTP/1.1 %1 OK\r\nContent-Type: application/json; charset=\"utf-8\"\r\n\r\n%2\n")
        .arg(status)
        .arg(body);
}

// Unlike a JSON answer, the HTML pages end without a line feed.
const QString notFound = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=\"utf-8\"\r\n\r\n"
                         "<h1>404 - Not found</h1>";
// The one answer for a request turned away by its headers; the reason is found in the log, not in
// the page.
const QString forbidden = "HTTP/1.1 403 Forbidden\r\nContent-Type: text/html; charset=\"utf-8\"\r\n\r\n"
                          "<h1>403 - Forbidden</h1>";

// Base64 text is plain ASCII, so the Latin-1 conversion loses nothing, whatever bytes the script
// has.
QString base64(const QByteArray& script)
{
    return QString::fromLatin1(script.toBase64());
}

// A plug-in's engine and root item behind a started server, as the remote-scripting plug-in has them.
class ServerFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Set before the start, so that it holds from the first connection on.
        server.setRequestTimeout(requestTimeoutMs);
        HttpJsonServer::Routes routes;
        // The item is looked up when a request arrives, not now: it does not exist yet, as it
        // needs the port that start() chooses. No request is handled before the event loop runs.
        routes.insert(remoteScriptPath(),
            [this](const HttpJsonServerRequest& request) { return runJson(*engine.qmlEngine(), item.get(), request); });
        // Answers an empty object with status 500, to show that the status a handler sets reaches
        // the client.
        routes.insert("/status.json", [](const HttpJsonServerRequest&) {
            HttpResponse response;
            response.json = Json::Value(Json::objectValue);
            response.status = 500;
            return response;
        });
        // Sends back what the server made of the request. The header is looked up in lower case,
        // however the client spelled it.
        routes.insert("/echo.json", [](const HttpJsonServerRequest& request) {
            HttpResponse response;
            response.json["method"] = request.method;
            response.json["json"] = request.json;
            response.json["path"] = request.path.toStdString();
            response.json["length"] = request.headers.value("content-length").toStdString();
            return response;
        });
        // Port 0 lets the system pick a free one, so parallel runs do not collide; the real number
        // is read right after.
        ASSERT_TRUE(server.start(0, routes));
        port = server.port();
        item = std::make_unique<test::ScopeItem>(port);
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    // Builds a raw POST request. Extra header lines must each bring their own line end, because
    // the line end that follows them closes the head.
    QString post(const QString& body, const QString& headers = QString(), const QString& path = "/run.json") const
    {
        // The length counts UTF-8 bytes, not characters. Headers and body are filled in by one
        // call, so a placeholder-like text in one is not replaced by the other.
        return QStringLiteral("POST %1 HTTP/1.1\r\nHost: %2\r\nContent-Length: %3\r\n%4\r\n%5")
            .arg(path, host())
            .arg(body.toUtf8().size())
            .arg(headers, body);
    }
    QString postScript(const QByteArray& script, const QString& headers = QString()) const
    {
        return post(QStringLiteral("{\"js\":\"%1\"}").arg(base64(script)), headers);
    }

    // Runs the raw client on the cases while the event loop serves them; its JSON answer.
    QJsonArray runRawClient(const QJsonArray& cases)
    {
        // The cases travel in a file; the directory is removed when this function returns, after
        // the client has ended.
        QTemporaryDir dir(testTempDir() + "/http-XXXXXX");
        QFile file(dir.filePath("cases.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(cases).toJson());
        // Closing flushes the cases to disk before the client opens them.
        file.close();
        QProcess client;
        client.start("python3", { LIMNEX_TEST_DATA_DIR "/raw_http.py", QString::number(port), file.fileName() });
        // A blocking wait on the process would stop the event loop, and the server could not
        // answer the client it is waiting for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 120000));
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(client.readAllStandardOutput()).array();
    }

    // Short, so that the half-open request's time-out shows; long enough for the slowest row.
    static constexpr int requestTimeoutMs = 1500;

    // Declared first, so it exists before the engine and the server and is destroyed after them.
    GlobalRecorder recorder;
    ScriptEngine engine;
    HttpJsonServer server;
    int port = 0;
    std::unique_ptr<test::ScopeItem> item;
};

} // namespace

// Sends the whole table in one client run and compares every answer byte for byte. An empty answer
// means that the connection was closed without a word.
TEST_F(ServerFixture, RawRequestsAreAnsweredGatedOrDropped)
{
    const QString errorAnswer
        = okAnswer(R"({"error":{"description":"Invalid request: 'js' must be a Base64 string","line":0}})");
    const QString closedSilently;
    // The body is 13 bytes long, which the length announces; other rows reuse the same body with a
    // wrong, missing or doubled length.
    const QString hostless = "POST /run.json HTTP/1.1\r\nContent-Length: 13\r\n\r\n{\"js\":\"MSsx\"}";
    // Rows that must be turned away carry touch(), so running one would show. The "Sec-Fetch-Site:
    // none" row is the one touch() that may run, and it answers 1; a further accepted touch()
    // would change the count checked at the end.
    const struct
    {
        const char* name;
        // Pieces of one request. The split row cuts inside two header names, inside the blank line
        // and inside the body, so the server has to join the pieces before it reads them.
        QStringList chunks;
        // Several rows sit right at a limit or isolate one cause: 67108865 is 64 * 1024 * 1024 +
        // 1, and the 5000 brackets are balanced, so depth alone is wrong. The zero-byte script is
        // given its length, 12, since a plain literal would end at the zero.
        QString answer;
    } cases[] = {
        { "GET answers the empty script", { "GET /run.json HTTP/1.1\r\nHost: " + host() + "\r\n\r\n" },
            okAnswer("{}") },
        { "a GET's body is not read", { "GET /echo.json HTTP/1.1\r\ncontent-length: 3\r\n\r\nxyz" },
            okAnswer(R"({"json":null,"length":"3","method":0,"path":"/echo.json"})") },
        { "POST runs the script", { postScript("1+1") }, okAnswer("2") },
        { "an empty POST is a null body", { post(QString(), QString(), "/echo.json") },
            okAnswer(R"({"json":null,"length":"","method":1,"path":"/echo.json"})") },
        { "a POST body that is not JSON", { post("not json") }, notFound },
        { "JSON nested too deep", { post(QString(5000, '[') + QString(5000, ']')) }, notFound },
        { "the query is part of the path", { "GET /run.json?x=1 HTTP/1.1\r\n\r\n" }, notFound },
        { "two spaces leave the path empty", { "GET  /run.json HTTP/1.1\r\n\r\n" }, notFound },
        { "PUT", { "PUT /run.json HTTP/1.1\r\nContent-Length: 0\r\n\r\n" }, closedSilently },
        { "OPTIONS", { "OPTIONS /run.json HTTP/1.1\r\nOrigin: http://evil.example\r\n\r\n" }, closedSilently },
        { "a request line of one field", { "GET\r\n\r\n" }, closedSilently },
        { "a header line without a colon", { "GET /run.json HTTP/1.1\r\nno colon here\r\n\r\n" }, closedSilently },
        { "a body longer than announced", { "POST /run.json HTTP/1.1\r\nContent-Length: 2\r\n\r\n{\"js\":\"MSsx\"}" },
            closedSilently },
        { "a body without a length", { "POST /run.json HTTP/1.1\r\n\r\n{\"js\":\"MSsx\"}" }, closedSilently },
        { "a second request on the connection", { "GET /run.json HTTP/1.1\r\n\r\nGET /run.json HTTP/1.1\r\n\r\n" },
            closedSilently },
        { "two lengths that disagree",
            { "POST /run.json HTTP/1.1\r\nContent-Length: 12\r\ncontent-length: 13\r\n\r\n{\"js\":\"MSsx\"}" },
            closedSilently },
        { "a header split over packets",
            { "POST /run.json HTTP/1.1\r\nHo", "st: " + host() + "\r\nContent-Len", "gth: 13\r\n\r",
                "\n{\"js\":", "\"MSsx\"}" },
            okAnswer("2") },
        { "a lower-case content-length", { "POST /run.json HTTP/1.1\r\ncontent-length: 13\r\n\r\n{\"js\":\"MSsx\"}" },
            okAnswer("2") },
        { "no Host at all", { hostless }, okAnswer("2") },
        { "Host localhost", { postScript("1+1").replace(host(), QStringLiteral("LocalHost:%1").arg(port)) },
            okAnswer("2") },
        { "Host [::1]", { postScript("1+1").replace(host(), QStringLiteral("[::1]:%1").arg(port)) }, okAnswer("2") },
        { "Sec-Fetch-Site none is a user's own navigation", { postScript("touch()", "Sec-Fetch-Site: none\r\n") },
            okAnswer("1") },
        { "an Origin", { postScript("touch()", "Origin: http://evil.example\r\n") }, forbidden },
        { "the Origin null", { postScript("touch()", "Origin: null\r\n") }, forbidden },
        { "an Origin of this very server", { postScript("touch()", "origin: http://" + host() + "\r\n") }, forbidden },
        { "a cross-site fetch", { postScript("touch()", "Sec-Fetch-Site: cross-site\r\n") }, forbidden },
        { "a same-site fetch", { postScript("touch()", "sec-fetch-site: same-site\r\n") }, forbidden },
        { "a rebound host name", { postScript("touch()").replace(host(), QStringLiteral("evil.example:%1").arg(port)) },
            forbidden },
        { "another port", { postScript("touch()").replace(host(), QStringLiteral("127.0.0.1:%1").arg(port + 1)) },
            forbidden },
        { "a Host without port", { postScript("touch()").replace(host(), QStringLiteral("127.0.0.1")) }, forbidden },
        { "a GET with an Origin", { "GET /run.json HTTP/1.1\r\nOrigin: null\r\n\r\n" }, forbidden },
        { "an oversized header", { "GET /run.json HTTP/1.1\r\nX-Big: " + QString(70 * 1024, 'a') + "\r\n\r\n" },
            closedSilently },
        { "an oversized header without its end", { "GET /run.json HTTP/1.1\r\nX-Big: " + QString(70 * 1024, 'a') },
            closedSilently },
        { "a Content-Length over 64 MiB", { "POST /run.json HTTP/1.1\r\nContent-Length: 67108865\r\n\r\n{}" },
            closedSilently },
        { "a negative Content-Length", { "POST /run.json HTTP/1.1\r\nContent-Length: -1\r\n\r\n" }, closedSilently },
        { "a handler's status", { "GET /status.json HTTP/1.1\r\n\r\n" }, okAnswer("{}", 500) },
        { "a script that fails", { postScript("undefinedName") },
            okAnswer(R"({"error":{"description":"<Unknown File>:0: ReferenceError: undefinedName is not defined",)"
                     R"("line":0}})") },
        { "a value whose conversion throws", { postScript("({ toJSON: function () { throw new Error('no'); } })") },
            okAnswer(R"({"error":{"description":"Error: no","line":0}})") },
        { "'js' not a text", { post("{\"js\":5}") }, errorAnswer },
        { "a body that is not an object", { post("[1]") }, errorAnswer },
        { "an object", { postScript("({ b: [1, 'x', true], a: 1 })") }, okAnswer(R"({"a":1,"b":[1,"x",true]})") },
        { "a text", { postScript("'t\xc3\xa9xt'") }, okAnswer(R"("t\u00e9xt")") },
        { "null", { postScript("null") }, okAnswer("{}") },
        { "undefined", { postScript("undefined") }, okAnswer("{}") },
        { "a function", { postScript("(function () {})") }, okAnswer("{}") },
        { "a number that is not finite", { postScript("1 / 0") }, okAnswer("{}") },
        { "the scope is the root item", { postScript("jsonServerPort") }, okAnswer(QString::number(port)) },
        { "the script ends at a zero byte", { postScript(QByteArray("1+1\0garbage(", 12)) }, okAnswer("2") },
        { "Base64 is read leniently", { post(QStringLiteral("{\"js\":\"M S*s\\nx\"}")) }, okAnswer("2") },
    };
    // The table is turned into JSON here, as the client is a separate program.
    QJsonArray input;
    for (const auto& c : cases) {
        QJsonArray chunks;
        for (const QString& chunk : c.chunks)
            chunks.append(chunk);
        input.append(QJsonObject { { "name", c.name }, { "chunks", chunks }, { "wait", 3 } });
    }
    // Added apart from the table because time is what it tests: the head never ends. It has to
    // stay last, as the loop below leaves out the final result.
    input.append(QJsonObject {
        { "name", "half-open" }, { "chunks", QJsonArray { "GET /run.json HTTP/1.1\r\n" } }, { "wait", 5 } });
    const QJsonArray output = runRawClient(input);
    // The results are matched to the table by position, so a missing one would shift the rest.
    ASSERT_EQ(output.size(), input.size());
    for (int i = 0; i < output.size() - 1; ++i) {
        const QJsonObject result = output[i].toObject();
        const QString received = result["received"].toString();
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(result["closed"].toBool()) << "the server ends every connection";
        EXPECT_FALSE(received.contains("Access-Control-Allow-Origin", Qt::CaseInsensitive));
        EXPECT_EQ(received.toStdString(), cases[i].answer.toStdString());
    }
    // No answer is sent on a time-out. The lower bound is 1500 * 0.9 / 1000 = 1.35 seconds, so a
    // close for another reason, which would come at once, fails.
    const QJsonObject halfOpen = output.last().toObject();
    EXPECT_TRUE(halfOpen["closed"].toBool());
    EXPECT_EQ(halfOpen["received"].toString(), "");
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(halfOpen["seconds"].toDouble(), requestTimeoutMs * 0.9 / 1000.0)
        << "closed by the request's time-out, not before";

    // The single touch is the allowed one described at the table.
    EXPECT_EQ(item->touched, 1) << "no rejected request ran its script";
    const QStringList logged = test::takeLogged(*recorder.recorder, serverChannel);
    // A selection: each line must be present, in any order, and other lines may stand between
    // them. The second one ends after the colon because two spaces in the request line leave the
    // path empty.
    const QStringList expected = { "invalid path requested from 127.0.0.1 : /run.json?x=1",
        "invalid path requested from 127.0.0.1 : ", "invalid json payload from 127.0.0.1",
        "rejected request from 127.0.0.1: Origin header 'null'",
        "rejected request from 127.0.0.1: Sec-Fetch-Site 'cross-site'",
        QStringLiteral("rejected request from 127.0.0.1: Host 'evil.example:%1'").arg(port) };
    for (const QString& line : expected)
        EXPECT_TRUE(logged.contains(line)) << line.toStdString() << "\n" << logged.join("\n").toStdString();
}

// Calls the route's function directly, without a socket, to look at the parsed answer and the log
// together.
TEST_F(ServerFixture, ScriptErrorsAreLoggedOnThePluginChannel)
{
    HttpJsonServerRequest request;
    // The value the server gives for POST, as the echo rows show; a GET would answer the empty
    // script.
    request.method = 1;
    ASSERT_TRUE(parseJson(QStringLiteral("{\"js\":\"%1\"}").arg(base64("1 +\n undefinedName")).toUtf8(), request.json));
    const HttpResponse response = runJson(*engine.qmlEngine(), item.get(), request);
    // A failing script is still a successful request; the failure is told in the body.
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.json["error"]["line"].isInt());
    const QString description = QString::fromStdString(response.json["error"]["description"].asString());
    EXPECT_TRUE(description.contains("ReferenceError: undefinedName is not defined")) << description.toStdString();
    // Exactly one line is logged, with the same words as the answer.
    EXPECT_EQ(test::takeLogged(*recorder.recorder, "Plugin"), QStringList { description });
    EXPECT_TRUE(toCompactJson(response.json).startsWith("{\"error\":{\"description\":")) << "members in name order";
}

TEST_F(ServerFixture, StartsOnceOnAFreeLoopbackPort)
{
    // The refused second start must leave the running server and its port as they were.
    EXPECT_FALSE(server.start(0, {})) << "already started";
    EXPECT_EQ(server.port(), port);
    HttpJsonServer second;
    EXPECT_EQ(second.port(), 0);
    // A failed start keeps the port at 0, so callers can tell that nothing listens.
    EXPECT_FALSE(second.start(port, {})) << "the port is taken";
    EXPECT_EQ(second.port(), 0);
    // Above 65535, the highest TCP port. Cut to 16 bits it would become 4464 and start on a port
    // nobody asked for.
    EXPECT_FALSE(second.start(70000, {}));
    QTcpSocket outside;
    // The IPv6 loopback address is a different one, so a server bound to all addresses would
    // accept here.
    outside.connectToHost(QHostAddress::LocalHostIPv6, static_cast<quint16>(port));
    EXPECT_FALSE(outside.waitForConnected(1000)) << "only 127.0.0.1 listens";
}

TEST_F(ServerFixture, RealClientsReadTheAnswers)
{
    QNetworkAccessManager manager;
    // A proxy set on the machine would otherwise get the requests in place of the local server.
    manager.setProxy(QNetworkProxy::NoProxy);
    const auto send = [&](const QString& path, const QByteArray& body) {
        QNetworkRequest request(QUrl(QStringLiteral("http://%1%2").arg(host(), path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // Deleted at the end of each call, while the manager declared above still exists.
        std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
        // One loop serves both ends, the client's reply and the server that writes it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000));
        return QStringLiteral("%1 %2")
            .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
            .arg(QString::fromUtf8(reply->readAll()));
    };
    EXPECT_EQ(send("/run.json", R"({"js":"MSsx"})"), "200 2\n");
    // The script's array arrives as JSON with its values tripled: 1 and 2 give [3,6].
    EXPECT_EQ(
        send("/run.json", R"({"js":")" + QByteArray("[1, 2].map(function (v) { return v * 3; })").toBase64() + R"("})"),
        "200 [3,6]\n");
    EXPECT_EQ(send("/missing.json", "{}"), "404 <h1>404 - Not found</h1>");

    QProcess curl;
    // With -d curl announces form data, not JSON; the answer shows that the server reads the body
    // all the same.
    curl.start("curl", { "-s", "-X", "POST", host() + "/run.json", "-d", R"({"js":"MSsx"})" });
    EXPECT_TRUE(QTest::qWaitFor([&] { return curl.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(curl.readAllStandardOutput(), "2\n");
}

TEST_F(ServerFixture, OpenConnectionsAreBoundedAndDieWithTheServer)
{
    server.setRequestTimeout(30000); // the held connections stay open while they are counted
    // Eight more than the bound are opened at once, so exactly eight must be closed.
    const QJsonArray output = runRawClient(
        { QJsonObject { { "name", "many" }, { "hold", HttpJsonServer::maxConnections + 8 }, { "wait", 1.0 } } });
    ASSERT_EQ(output.size(), 1);
    EXPECT_EQ(output[0].toObject()["closedCount"].toInt(), 8) << "connections beyond the bound are closed";
    // Open requests are children of the server, so an empty list shows that none is left behind.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.findChildren<HttpServerReq*>().isEmpty(); }, 5000))
        << "the held connections were released when their client closed them";

    auto owner = std::make_unique<HttpJsonServer>();
    ASSERT_TRUE(owner->start(0, {}));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(owner->port()));
    ASSERT_TRUE(client.waitForConnected(2000));
    // The head lacks its blank line, which keeps the request open and waiting for more.
    client.write("GET /run.json HTTP/1.1\r\n");
    // Without this wait the server could be destroyed before it had accepted the connection, and
    // the test would show nothing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return owner->findChildren<HttpServerReq*>().size() == 1; }, 5000));
    owner.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 5000))
        << "an open request closes with its server";
}

// Compares the compact writer with JsonCpp's own fast writer as the reference, then tests what the
// parser accepts.
TEST(JsonText, WritesTheBytesOfTheFastWriter)
{
    // Brings together what writers tend to differ in: nesting, null, non-ASCII and escaped
    // characters, a negative number, a fraction and a large exponent.
    Json::Value object;
    object["b"] = Json::Value(Json::arrayValue);
    object["b"].append(1.5);
    object["b"].append(Json::Value());
    object["a"] = "t\xc3\xa9xt \"quoted\"\n";
    object["c"]["d"] = -3;
    object["e"] = 0.1;
    object["f"] = 1e300;
    // The last two are numeric extremes: infinity, which JSON has no number for, and the largest
    // unsigned 64-bit integer, 18446744073709551615.
    const Json::Value values[]
        = { Json::Value(), Json::Value(Json::objectValue), Json::Value(Json::arrayValue), Json::Value(2), object,
              Json::Value(true), Json::Value(std::numeric_limits<double>::infinity()), Json::Value(Json::UInt64(-1)) };
    for (const Json::Value& value : values) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // The class is deprecated but defines the expected bytes, so the warning is silenced for
        // this line alone.
        const std::string fast = Json::FastWriter().write(value);
#pragma GCC diagnostic pop
        // The fast writer ends its text with a line feed and toCompactJson() does not.
        EXPECT_EQ(toCompactJson(value).toStdString() + "\n", fast);
    }
    Json::Value parsed;
    // Comments and text after the first value are accepted, so a successful parse does not mean
    // that the input was strict JSON.
    EXPECT_TRUE(parseJson("/* a comment */ {\"a\": 1} trailing", parsed));
    EXPECT_EQ(parsed["a"].asInt(), 1);
    // The variable still holds the object parsed above, so the null afterwards shows that a
    // failure clears it.
    EXPECT_FALSE(parseJson("{\"a\": }", parsed));
    EXPECT_TRUE(parsed.isNull());
}

// Ends the server from inside the handler it is running, in two ways: retire() lets the request
// finish first, while deleting it cuts the connection off.
TEST(HttpJsonServerLife, AHandlerMayRetireOrDestroyTheServerRunningIt)
{
    const struct
    {
        const char* name;
        bool destroy;
        QByteArray answer;
    } cases[] = {
        { "retired: the request is answered, the server goes after", false, okAnswer("{\"ok\":1}").toUtf8() },
        { "destroyed: the connection closes without an answer", true, QByteArray() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* server = new HttpJsonServer();
        // Becomes null as soon as the server is deleted, by whomever, which both the clean-up and
        // the last checks depend on.
        const QPointer<HttpJsonServer> alive(server);
        // Covers an early return from a failed assertion; once the server is gone this deletes a
        // null pointer, which does nothing.
        const auto cleanup = qScopeGuard([&] { delete alive.data(); });
        HttpJsonServer::Routes routes;
        routes.insert("/stop.json", [&](const HttpJsonServerRequest&) {
            if (c.destroy)
                delete server;
            else
                server->retire();
            // From here on the handler uses local values alone, because the server, and with it
            // the stored route, may already be gone.
            HttpResponse response;
            response.json["ok"] = 1;
            return response;
        });
        ASSERT_TRUE(server->start(0, routes));
        // Read now, since the server can no longer be asked once the handler has run.
        const int port = server->port();
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        ASSERT_TRUE(client.waitForConnected(2000));
        client.write("GET /stop.json HTTP/1.1\r\n\r\n");
        QByteArray received;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Read on every turn of the wait, so that the answer is collected as it comes in.
                received += client.readAll();
                return client.state() == QAbstractSocket::UnconnectedState;
            },
            10000));
        // Takes what may have arrived between the last read and the disconnect.
        received += client.readAll();
        EXPECT_EQ(received.toStdString(), c.answer.toStdString());
        // A retired server goes some time after its answer, so its end is waited for and not
        // checked at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 5000)) << "the server is gone";
        QTcpSocket late;
        // A new connection to the old port must be refused, which shows that the listening socket
        // went with the server.
        late.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        EXPECT_FALSE(late.waitForConnected(1000)) << "nothing listens any more";
    }
}
