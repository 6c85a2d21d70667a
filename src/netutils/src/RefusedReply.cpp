#include "netutils/src/RefusedReply.h"

#include <QTimer>

namespace Qvx::NetUtils::detail {

RefusedReply::RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest& request, QObject* parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    open(QIODevice::ReadOnly);
    const QString text = QStringLiteral("Refused to connect to %1: this process may only reach 127.0.0.0/8 and ::1")
                             .arg(request.url().host());
    // Running until the event loop finishes it, so that a caller may still connect to it and wait for it.
    QTimer::singleShot(0, this, [this, text] {
        setError(QNetworkReply::ConnectionRefusedError, text);
        setFinished(true);
        emit errorOccurred(QNetworkReply::ConnectionRefusedError);
        emit finished();
    });
}

} // namespace Qvx::NetUtils::detail
