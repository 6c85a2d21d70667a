#include "netutils/src/GuardedAccessManager.h"

#include "netutils/src/RefusedReply.h"

#include <QHostAddress>

namespace Qvx::NetUtils::detail {

bool GuardedAccessManager::isLoopback(const QUrl& url)
{
    if (url.host().isEmpty())
        return url.isLocalFile() || url.scheme().isEmpty();
    // Names are not resolved here: only a literal loopback address is known to stay on the machine.
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}

QNetworkReply* GuardedAccessManager::createRequest(
    Operation op, const QNetworkRequest& request, QIODevice* outgoingData)
{
    if (loopbackOnly_ && !isLoopback(request.url()))
        return new RefusedReply(op, request, this);
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}

} // namespace Qvx::NetUtils::detail
