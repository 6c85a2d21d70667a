/*
 * Checks that a process restricted to loopback sends nothing to other hosts. The first case feeds
 * addresses to the static isLoopback and compares the verdicts; the second builds a
 * NetworkManager_ under an environment variable, then makes blocking requests to two outside hosts
 * and to a local mock server. That manager is created before the requests and lives until the test
 * ends.
 */
#include "netutils/src/GuardedAccessManager.h"
#include "netutils/src/HttpRequest.h"
#include "netutils/tests/NetTestSupport.h"
#include "testsupport/src/OnlineMock.h"

#include <QNetworkReply>

using namespace Qvx;
using namespace Qvx::NetUtils;

namespace {

TEST(LoopbackOnly, OnlyLiteralLoopbackAddressesAndLocalFilesStayOnTheMachine)
{
    const struct
    {
        const char* url;
        bool loopback;
    } cases[] = {
        { "http://127.0.0.1:8080/a", true },
        { "https://127.3.2.1/", true },
        { "http://[::1]:99/", true },
        { "file:///tmp/x", true },
        { "http://192.0.2.1/", false },
        { "https://10.0.0.1/", false },
        { "http://[2001:db8::1]/", false },
        // A name could resolve anywhere.
        { "http://localhost/", false },
        { "https://updates.example.com/softwares", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::GuardedAccessManager::isLoopback(QUrl(c.url)), c.loopback) << c.url;
}

TEST(LoopbackOnly, ALoopbackOnlyProcessRefusesOtherHostsBeforeSendingAndStillReachesItsOwn)
{
    // A null result means the variable was unset, which differs from set but empty, so the restore
    // below can tell the two apart.
    const QByteArray previous = qgetenv("QVX_NET_LOOPBACK_ONLY");
    qputenv("QVX_NET_LOOPBACK_ONLY", "1");
    auto manager = std::make_unique<NetworkManager_>();
    // Restored before the first ASSERT, so a failure cannot leave the variable set for later
    // tests. The manager keeps the mode it was built with.
    if (previous.isNull())
        qunsetenv("QVX_NET_LOOPBACK_ONLY");
    else
        qputenv("QVX_NET_LOOPBACK_ONLY", previous);
    ASSERT_TRUE(manager->isLoopbackOnly());

    test::OnlineMock mock;
    ASSERT_TRUE(mock.script("/ok", QJsonObject { { "body", "yes" } }));
    for (const char* url : { "http://192.0.2.1/news", "https://updates.example.com/x" }) {
        HttpRequest request { QUrl(url) };
        QSignalSpy done(&request, &HttpRequest::done);
        request.getBlocking();
        // No wait is needed: a refused request has already emitted done once when getBlocking
        // returns.
        EXPECT_EQ(done.count(), 1);
        EXPECT_EQ(request.error(), QNetworkReply::ConnectionRefusedError) << url;
        EXPECT_TRUE(request.errorString().contains("127.0.0.0/8")) << request.errorString().toStdString();
    }
    HttpRequest local(QUrl(mock.url("/ok")));
    EXPECT_EQ(local.getBlocking(), "yes");
    EXPECT_EQ(mock.requests().size(), 1u);
}

} // namespace
