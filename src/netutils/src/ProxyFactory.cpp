/*
 * Answers Qt's proxy queries with a direct connection in a loopback-only process, otherwise with
 * the system's proxies.
 */
#include "netutils/src/ProxyFactory.h"

namespace Qvx::NetUtils::detail {

QList<QNetworkProxy> ProxyFactory::queryProxy(const QNetworkProxyQuery& query)
{
    if (loopbackOnly_)
        return { QNetworkProxy(QNetworkProxy::NoProxy) };
    return systemProxyForQuery(query);
}

} // namespace Qvx::NetUtils::detail
