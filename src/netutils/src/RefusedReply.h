#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace Qvx::NetUtils::detail {

// The reply of a request that was not sent: it finishes from the event loop, as a network failure would.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest& request, QObject* parent);
    void abort() override { }
    qint64 bytesAvailable() const override { return 0; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

} // namespace Qvx::NetUtils::detail
