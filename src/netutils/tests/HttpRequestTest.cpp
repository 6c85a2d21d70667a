/*
 * Checks HttpRequest and HttpJsonRequest against a mock server: what they put on the wire, how
 * bodies, progress and errors come back, and how time-outs, aborts and the end of the network
 * access finish a send. A typical test scripts a path on the mock, sends to it, then compares what
 * the request reports with what the mock recorded. Tests of the fixture use its `manager`; the
 * plain ones either run without a NetworkManager_ or make their own, so that they control its
 * lifetime.
 */
#include "netutils/src/HttpRequest.h"

#include "log/tests/RecordingDelegate.h"
#include "netutils/src/HttpJsonRequest.h"
#include "netutils/src/JsonText.h"
#include "netutils/src/NetUtilsLogger.h"
#include "netutils/tests/NetTestSupport.h"
#include "testsupport/src/OnlineMock.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace Qvx;
using namespace Qvx::NetUtils;
using Qvx::test::OnlineMock;

namespace {

// Names the suite; the network set-up and `manager` come from the base class.
class HttpRequestTest : public test::NetworkTest
{
};

// A scripted answer for the mock, with `headers` mapping names to values. Tests that need a
// redirect, a delay or no answer at all write the object out themselves.
QJsonObject reply(int status, const QString& body, const QJsonObject& headers = {})
{
    return QJsonObject { { "status", status }, { "body", body }, { "headers", headers } };
}

// The names of the request headers in the order they were sent.
QStringList headerNames(const OnlineMock::Request& request)
{
    QStringList names;
    for (const auto& h : request.headers)
        names << h.first;
    return names;
}

// Sends the same request through HttpRequest and through the curl program, once with a password
// and once with an empty one, and takes curl's head as the reference. The curl program must be
// installed for this test.
TEST_F(HttpRequestTest, TheRequestHeadCarriesWhatCurlSendsForTheSameCredentials)
{
    OnlineMock mock;
    ASSERT_NE(mock.port(), 0);
    // Long enough that base64 written for mail would break its line.
    const QString user = QStringLiteral("a-user-name-long-enough-to-pass-the-seventy-six-columns-of-mime");
    int round = 0;
    for (const QString& password : { QStringLiteral("s3cret"), QString() }) {
        HttpRequest request(QUrl(mock.url("/head?q=1&r=two")));
        request.setHeader("X-B", "2");
        request.setHeader("X-A", "1");
        request.setUserAgent(QStringLiteral("Limnex-Test/1.0"));
        // With the colon, the credentials are 70 bytes in the first round and 64 in the second, so
        // 96 and 88 characters of base64: both pass the 76 columns at which a line break could
        // appear.
        request.setBasicAuthorization(user, password);
        request.setTokenAuthorization(QStringLiteral("abc"), "X-Token");
        // Sets X-B a second time; the value 3 must win over the 2 given before.
        request.setRawHeader("X-B", "3");
        QSignalSpy done(&request, &HttpRequest::done);
        request.get();
        ASSERT_TRUE(test::waitForSignals(done, 1));
        EXPECT_EQ(done.count(), 1);
        // No answer is scripted for this path, so the mock gives 404. The head is recorded all the
        // same, which is what matters here.
        EXPECT_EQ(request.statusCode(), 404);

        QProcess curl;
        // The "--noproxy *" option keeps curl from using a proxy named in the environment, so that
        // both requests reach the mock directly.
        curl.start(QStringLiteral("curl"),
            { "-s", "-o", "/dev/null", "--noproxy", "*", "-A", "Limnex-Test/1.0", "-u", user + ":" + password, "-H",
                "X-Token: Token abc", mock.url("/head?q=1&r=two") });
        ASSERT_TRUE(curl.waitForFinished(10000));
        // Each round adds two requests, ours before curl's: round 0 reads indices 0 and 1 of 2,
        // round 1 reads 2 and 3 of 4.
        const auto& requests = mock.requests(2 * round + 2);
        ASSERT_EQ(int(requests.size()), 2 * round + 2);
        const OnlineMock::Request& ours = requests[2 * round];
        const OnlineMock::Request& theirs = requests[2 * round + 1];
        ++round;
        EXPECT_EQ(ours.method, theirs.method);
        EXPECT_EQ(ours.path, theirs.path);
        EXPECT_EQ(ours.query, theirs.query);
        for (const char* name : { "Authorization", "User-Agent", "X-Token", "Host" })
            EXPECT_EQ(ours.header(name), theirs.header(name)) << name;
        EXPECT_TRUE(ours.header("Authorization").startsWith("Basic "));
        EXPECT_EQ(ours.header("X-A"), "1");
        EXPECT_EQ(ours.header("X-B"), "3");
        EXPECT_FALSE(ours.hasHeader("Cookie"));
        // The request's own headers go out in byte-wise name order.
        const QStringList names = headerNames(ours);
        EXPECT_LT(names.indexOf("Authorization"), names.indexOf("User-Agent"));
        EXPECT_LT(names.indexOf("User-Agent"), names.indexOf("X-A"));
        EXPECT_LT(names.indexOf("X-A"), names.indexOf("X-B"));
        EXPECT_LT(names.indexOf("X-B"), names.indexOf("X-Token"));
    }
}

// Sends POST, PUT, GET and HEAD from one request object, so that anything a JSON send left behind
// in the request would show in the two sends without a body.
TEST_F(HttpRequestTest, AJsonBodyIsItsCompactTextAndALineFeedAndOnlyItOverridesTheContentType)
{
    OnlineMock mock;
    ASSERT_TRUE(mock.script("/json", reply(200, "{\"ok\": true}")));
    HttpJsonRequest request(QUrl(mock.url("/json")));
    // Gives way to "application/json" while a JSON body is sent and has to be back for the GET and
    // HEAD that follow.
    request.setHeader("Content-Type", "text/plain");
    JsonVal body(Json::objectValue);
    body["k"] = 1;
    const JsonVal answer = request.postJson(body);
    EXPECT_EQ(request.statusCode(), 200);
    EXPECT_TRUE(answer["ok"].asBool());
    // A JSON send's reply is the access manager's, so that it outlives a request deleted right after sending.
    ASSERT_NE(request.reply(), nullptr);
    EXPECT_EQ(request.reply()->parent(), manager->accessManager());
    request.putJson(body);
    request.getJson();
    // Without a JSON body the reply belongs to the request and is deleted with it.
    EXPECT_EQ(request.reply()->parent(), &request);
    request.headBlocking();

    const auto& requests = mock.requests(4);
    ASSERT_EQ(requests.size(), 4u);
    for (int i : { 0, 1 }) {
        EXPECT_EQ(requests[i].method, i == 0 ? "POST" : "PUT");
        EXPECT_EQ(requests[i].body, QByteArray("{\"k\":1}\n"));
        // The text {"k":1} is 7 bytes and the line feed makes it 8.
        EXPECT_EQ(requests[i].header("Content-Length"), "8");
        EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
        EXPECT_EQ(requests[i].header("Accept"), "application/json");
    }
    for (int i : { 2, 3 }) {
        EXPECT_EQ(requests[i].method, i == 2 ? "GET" : "HEAD");
        EXPECT_EQ(requests[i].header("Content-Type"), "text/plain");
        EXPECT_TRUE(requests[i].body.isEmpty());
    }
}

// Sends a text part and a binary part through a filler callback and checks that the mock's parser
// finds the same names, types and bytes. The filler only appends parts; the boundary and the outer
// content type are expected from the request.
TEST_F(HttpRequestTest, AMultipartBodyReadsBackAsItsParts)
{
    OnlineMock mock;
    ASSERT_TRUE(mock.script("/upload", reply(201, "{\"id\": 7}")));
    HttpJsonRequest request(QUrl(mock.url("/upload")));
    // The length is given because the data starts with a zero byte; without it the array would end
    // there and be empty.
    const QByteArray file("\x00\x01zip\xff", 6);
    const JsonVal answer = request.postJson([&](QHttpMultiPart* multipart) {
        QHttpPart title;
        title.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"title\"");
        title.setBody("A r\xc3\xa9sum\xc3\xa9");
        multipart->append(title);
        QHttpPart data;
        data.setHeader(QNetworkRequest::ContentTypeHeader, "application/zip");
        data.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"a.zip\"");
        data.setBody(file);
        multipart->append(data);
    });
    EXPECT_EQ(request.statusCode(), 201);
    EXPECT_EQ(answer["id"].asInt(), 7);
    EXPECT_EQ(request.uploadProgress(), 100);
    EXPECT_EQ(request.downloadProgress(), 100);
    ASSERT_NE(request.reply(), nullptr);
    // Unlike the reply to a JSON body, the reply to a multipart body belongs to the request.
    EXPECT_EQ(request.reply()->parent(), &request);

    const auto& requests = mock.requests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].header("Content-Type").startsWith("multipart/form-data; boundary="));
    const QJsonArray parts = requests[0].parts;
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0]["name"].toString(), "title");
    // The mock hands the part bodies over in base64, since raw bytes such as 0x00 and 0xff would
    // not survive as JSON text.
    EXPECT_EQ(QByteArray::fromBase64(parts[0]["data_base64"].toString().toLatin1()), "A r\xc3\xa9sum\xc3\xa9");
    EXPECT_EQ(parts[1]["name"].toString(), "file");
    EXPECT_EQ(parts[1]["filename"].toString(), "a.zip");
    EXPECT_EQ(parts[1]["content_type"].toString(), "application/zip");
    EXPECT_EQ(QByteArray::fromBase64(parts[1]["data_base64"].toString().toLatin1()), file);

    // An empty filler throws before anything goes out.
    EXPECT_THROW(request.post(MultipartFiller()), std::bad_function_call);
    EXPECT_EQ(mock.requests().size(), 1u);
}

// Uses two separate requests, so the only place a cookie could pass from one to the other is the
// access manager they share. The jar is checked as well, because a stored cookie would be a
// failure even if it were not sent.
TEST_F(HttpRequestTest, ACookieSetByTheServerIsNeverSentBack)
{
    OnlineMock mock;
    ASSERT_TRUE(mock.script("/login", reply(200, "{}", { { "Set-Cookie", "session=abc; Path=/" } })));
    HttpRequest first(QUrl(mock.url("/login")));
    first.getBlocking();
    EXPECT_EQ(first.statusCode(), 200);
    HttpRequest second(QUrl(mock.url("/login")));
    second.getBlocking();
    const auto& requests = mock.requests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].hasHeader("Cookie"));
    EXPECT_TRUE(manager->accessManager()->cookieJar()->cookiesForUrl(QUrl(mock.url("/login"))).isEmpty());
}

// Runs a refused connection, an HTTP error, a truncated JSON body and a redirect through getJson.
// The JSON value is null in all four, so callers must look at the status and the error to tell
// them apart.
TEST_F(HttpRequestTest, FailedRepliesReportTheirStatusAndErrorWithANullValue)
{
    OnlineMock mock;
    ASSERT_TRUE(mock.script("/bad", reply(200, "{\"a\": ")));
    ASSERT_TRUE(mock.script("/moved", QJsonObject { { "redirect", "/moved-again" } }));
    // Scripted so that a client which did follow the first redirect would find a target and show
    // up in the request count below.
    ASSERT_TRUE(mock.script("/moved-again", QJsonObject { { "redirect", "/json" }, { "status", 301 } }));
    QTcpServer closed;
    // Listening briefly and closing again yields a port number on which nothing listens, so that
    // the connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString closedUrl = QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort());
    closed.close();

    // One failing send and what it must report. `status` is 0 when no HTTP answer came,
    // `bodyStart` is a prefix that matches anything when empty, and `location` is empty where no
    // such header is expected.
    struct Case
    {
        QString url;
        int status;
        int error;
        QByteArray bodyStart;
        QString location;
    };
    const Case cases[] = {
        { closedUrl, 0, QNetworkReply::ConnectionRefusedError, "", "" },
        { mock.url("/nothing-here"), 404, QNetworkReply::ContentNotFoundError, "<html>", "" },
        { mock.url("/bad"), 200, QNetworkReply::NoError, "{\"a\": ", "" },
        // Redirects are the caller's to follow.
        { mock.url("/moved"), 302, QNetworkReply::NoError, "", "/moved-again" },
    };
    for (const Case& c : cases) {
        HttpJsonRequest request { QUrl(c.url) };
        QSignalSpy values(&request, &HttpJsonRequest::done);
        const JsonVal value = request.getJson();
        EXPECT_EQ(request.statusCode(), c.status) << c.url.toStdString();
        EXPECT_EQ(request.error(), c.error) << c.url.toStdString();
        EXPECT_TRUE(request.response().startsWith(c.bodyStart)) << c.url.toStdString();
        EXPECT_TRUE(value.isNull()) << c.url.toStdString();
        // A failed send still emits the JSON signal, exactly once.
        EXPECT_EQ(values.count(), 1);
        EXPECT_EQ(request.reply()->rawHeader("Location"), c.location.toUtf8());
        if (c.error != QNetworkReply::NoError) {
            EXPECT_FALSE(request.errorString().isEmpty());
        }
    }
    // Of the four cases the refused connection does not reach the mock, which leaves three;
    // following the redirect would make more.
    EXPECT_EQ(mock.requests().size(), 3u) << "a redirect is not followed";
}

// The time-out is much shorter than the scripted delay, so the send is given up first and the
// answer arrives afterwards. That late answer must change neither the error nor the response, nor
// cause a second signal.
TEST_F(HttpRequestTest, ASendPastItsTimeOutEndsOnceWithTheTimeOutErrorAndTheLateReplyIsIgnored)
{
    OnlineMock mock;
    ASSERT_TRUE(mock.script("/slow", QJsonObject { { "delay", 0.5 }, { "body", "late" } }));
    HttpRequest request(QUrl(mock.url("/slow")));
    QSignalSpy done(&request, &HttpRequest::done);
    request.get(50);
    // Taken while the send runs, since reply() is null once the time-out has struck. The QPointer
    // turns null when the detached reply is deleted, which the wait below relies on.
    QPointer<QNetworkReply> reply = request.reply();
    ASSERT_TRUE(test::waitForSignals(done, 1));
    EXPECT_EQ(request.statusCode(), 0);
    EXPECT_EQ(request.error(), HttpRequest::kTimeoutError);
    EXPECT_EQ(request.errorString(), "The HTTP request took too long to complete so it was cancelled.");
    EXPECT_TRUE(done.at(0).at(0).toByteArray().isEmpty());
    EXPECT_EQ(request.reply(), nullptr);
    // The detached reply finishes later and goes; nothing more is reported.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.isNull(); }, 10000));
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(request.error(), HttpRequest::kTimeoutError);
    EXPECT_TRUE(request.response().isEmpty());

    // Without a time-out the same slow reply is waited for.
    for (int timeout : { 0, -5 }) {
        HttpRequest patient(QUrl(mock.url("/slow")));
        QSignalSpy patientDone(&patient, &HttpRequest::done);
        patient.get(timeout);
        ASSERT_TRUE(test::waitForSignals(patientDone, 1));
        EXPECT_EQ(patient.statusCode(), 200);
        EXPECT_EQ(patient.response(), "late");
    }
}

// Separates the two ways to stop: the limit of getBlocking ends only the caller's wait, while
// abort ends the send itself.
TEST_F(HttpRequestTest, ABlockingSendEndsAtItsLocalWaitAndAbortEndsTheRunningReply)
{
    OnlineMock mock;
    ASSERT_TRUE(mock.script("/never", QJsonObject { { "never", true } }));
    HttpRequest request(QUrl(mock.url("/never")));
    QSignalSpy done(&request, &HttpRequest::done);
    request.abort(); // no reply yet: nothing
    EXPECT_EQ(done.count(), 0);
    // The wait gives up with an empty result, yet the request goes on running and has not reported
    // anything.
    EXPECT_TRUE(request.getBlocking(50).isEmpty());
    EXPECT_TRUE(request.isRunning());
    EXPECT_EQ(done.count(), 0);
    request.abort();
    // An aborted send reports through the same signal as a completed one, with the cancelled
    // error.
    ASSERT_TRUE(test::waitForSignals(done, 1));
    EXPECT_EQ(request.error(), QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(request.isFinished());
    request.abort(); // finished: nothing
    // Runs pending events, so that a signal queued by the needless abort would be counted.
    QTest::qWait(0);
    EXPECT_EQ(done.count(), 1);
}

// The byte receiver is connected first and yet must run second. The JSON signal therefore has to
// be emitted before the byte signal gets to the receivers that callers connect.
TEST_F(HttpRequestTest, JsonReceiversRunBeforeLaterReceiversOfTheBytesUnderEitherTypeName)
{
    OnlineMock mock;
    ASSERT_TRUE(mock.script("/v", reply(200, "{\"v\": 3}")));
    HttpJsonRequest request(QUrl(mock.url("/v")));
    QStringList order;
    QObject::connect(&request, &HttpRequest::done, &request, [&](const QByteArray&) { order << "bytes"; });
    QObject::connect(&request, &HttpJsonRequest::done, &request,
        [&](const JsonVal& value) { order << QStringLiteral("json %1").arg(value["v"].asInt()); });
    // Signatures written with the short name connect too, queued ones included.
    QSignalSpy queued(&request, SIGNAL(done(JsonVal)));
    // The spy is invalid when the signature, compared as text, matches no signal of the class.
    ASSERT_TRUE(queued.isValid());
    // A queued call stores its argument until the event loop delivers it, which works only for a
    // registered meta type.
    QObject receiver;
    int queuedValue = 0;
    QObject::connect(
        &request, &HttpJsonRequest::done, &receiver, [&](const JsonVal& value) { queuedValue = value["v"].asInt(); },
        Qt::QueuedConnection);
    request.get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return queuedValue == 3; }, 10000));
    // Both direct receivers have run by now, as the queued one had to wait for the event loop.
    EXPECT_EQ(order, (QStringList { "json 3", "bytes" }));
    EXPECT_EQ(queued.count(), 1);
}

// Feeds byte counts to the progress slots by name and checks the percentage both in the getter and
// in the signal. No send takes place, so no network set-up is needed.
TEST(HttpRequestProgress, AnUnknownTotalIsMinusOne)
{
    HttpRequest request(QUrl("http://127.0.0.1:1/"));
    QSignalSpy uploads(&request, &HttpRequest::uploadProgressed);
    QSignalSpy downloads(&request, &HttpRequest::downloadProgressed);
    // A total of 0 or -1 gives -1, which also avoids a division by zero; 5 of 10 gives 50 and 1 of
    // 3 gives 33.
    const struct
    {
        qint64 sent, total;
        int percentage;
    } cases[] = { { 5, 0, -1 }, { 5, -1, -1 }, { 5, 10, 50 }, { 3, 3, 100 }, { 1, 3, 33 } };
    for (const auto& c : cases) {
        // Invoked by their text names, so renaming these slots or changing their parameter types
        // breaks the test only when it runs.
        QMetaObject::invokeMethod(&request, "uploadProgressed_", Q_ARG(qint64, c.sent), Q_ARG(qint64, c.total));
        QMetaObject::invokeMethod(&request, "downloadProgressed_", Q_ARG(qint64, c.sent), Q_ARG(qint64, c.total));
        EXPECT_EQ(request.uploadProgress(), c.percentage);
        EXPECT_EQ(request.downloadProgress(), c.percentage);
        // Taking the signal out of the spy keeps it from standing in for the one the next case
        // must emit.
        EXPECT_EQ(uploads.takeLast().at(0).toInt(), c.percentage);
        EXPECT_EQ(downloads.takeLast().at(0).toInt(), c.percentage);
    }
}

// With no NetworkManager_ there is nothing to send through. The call has to return with its error
// set and its signal already emitted, not wait out its limit.
TEST(HttpRequestWithoutNetwork, ASendWithoutTheNetworkSetUpFailsAtOnce)
{
    // Holds only if the tests run before this one have destroyed their manager.
    ASSERT_EQ(NetworkManager_::instance(), nullptr);
    HttpJsonRequest request(QUrl("http://127.0.0.1:1/"));
    QSignalSpy done(&request, &HttpRequest::done);
    EXPECT_TRUE(request.getJson(1000).isNull());
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(request.statusCode(), 0);
    EXPECT_EQ(request.error(), QNetworkReply::UnknownNetworkError);
}

// Makes a self-signed certificate with the openssl program, serves the mock with it, and sends
// twice: first with the default authorities, which must fail in the handshake, then with the
// certificate added to them.
TEST_F(HttpRequestTest, ATlsServerWithAnUnknownCertificateFailsUntilItsCertificateIsTrusted)
{
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem");
    const QString key = dir.filePath("key.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out",
            cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1" });
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    OnlineMock mock(cert, key);
    ASSERT_NE(mock.port(), 0);
    ASSERT_TRUE(mock.script("/secure", reply(200, "{\"s\": 1}")));

    HttpJsonRequest untrusted(QUrl(mock.url("/secure")));
    EXPECT_TRUE(untrusted.getJson().isNull());
    EXPECT_EQ(untrusted.error(), QNetworkReply::SslHandshakeFailedError);
    // The handshake failed before any HTTP was exchanged, so there is no status.
    EXPECT_EQ(untrusted.statusCode(), 0);

    // The default configuration is shared by the whole process, so the old one is kept to be put
    // back.
    const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = previous;
    trusting.addCaCertificates(cert);
    QSslConfiguration::setDefaultConfiguration(trusting);
    // Connections are kept per host with the TLS configuration they were made with.
    manager->accessManager()->clearConnectionCache();
    HttpJsonRequest trusted(QUrl(mock.url("/secure")));
    const JsonVal value = trusted.getJson();
    // Restored right after the send, ahead of the checks, so that later tests do not inherit the
    // added certificate.
    QSslConfiguration::setDefaultConfiguration(previous);
    EXPECT_EQ(trusted.error(), QNetworkReply::NoError) << trusted.errorString().toStdString();
    EXPECT_EQ(trusted.statusCode(), 200);
    EXPECT_EQ(value["s"].asInt(), 1);
}

} // namespace

namespace {

// Ends the network access in the middle of a send, which is why the test makes its own manager.
// The request outlives that manager, so its destructor also runs with no NetworkManager_ left.
TEST(NetworkManagerLife, RequestsStillAliveLoseTheirRepliesWhenTheNetworkAccessEnds)
{
    OnlineMock mock;
    ASSERT_TRUE(mock.script("/never", QJsonObject { { "never", true } }));
    auto manager = std::make_unique<NetworkManager_>();
    HttpRequest request(QUrl(mock.url("/never")));
    // Request objects are counted from their construction, before anything is sent.
    EXPECT_EQ(manager->liveRequests(), 1);
    request.get();
    // Makes sure the send has reached the mock, so that a running reply is what the tear-down
    // meets.
    ASSERT_EQ(mock.requests(1).size(), 1u);
    ASSERT_TRUE(request.isRunning());
    // Without the hook the logger reports nothing and the recorder would stay empty.
    installNetUtilsLogHook();
    GlobalRecorder recorder;
    // The destructor makes the request drop its reply, so both checks below hold without running
    // the event loop.
    manager.reset();
    EXPECT_EQ(request.reply(), nullptr);
    EXPECT_FALSE(request.isRunning());
    QStringList logged;
    for (const Recorded& r : recorder.recorder->taken())
        logged << r.channel + ": " + r.message;
    // Exactly one warning may be logged; its channel joins the hook's "NetUtils" and the source
    // "NetworkManager".
    EXPECT_EQ(logged,
        QStringList { "NetUtils/NetworkManager: 1 request(s) still exist while the network access ends; their "
                      "replies are aborted" });
}

} // namespace
