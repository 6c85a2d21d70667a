#pragma once

#include <QNetworkAccessManager>

namespace Qvx::NetUtils::detail {

// The application's access manager. With `loopbackOnly` (QVX_NET_LOOPBACK_ONLY=1, set for every test) a
// request to any host other than an address of 127.0.0.0/8 or ::1 is refused before it is sent: its reply
// finishes with a connection-refused error.
class GuardedAccessManager : public QNetworkAccessManager
{
public:
    explicit GuardedAccessManager(bool loopbackOnly)
        : loopbackOnly_(loopbackOnly)
    {
    }

    // True for a URL without host (a local file) or whose host is a loopback address.
    static bool isLoopback(const QUrl& url);

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    bool loopbackOnly_;
};

} // namespace Qvx::NetUtils::detail
