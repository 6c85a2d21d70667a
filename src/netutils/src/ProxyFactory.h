#pragma once

#include <QNetworkProxyFactory>

namespace Qvx::NetUtils::detail {

// Every connection uses the operating system's proxy for its destination; a loopback-only process uses none,
// so its requests cannot leave the machine through a proxy.
class ProxyFactory : public QNetworkProxyFactory
{
public:
    explicit ProxyFactory(bool loopbackOnly)
        : loopbackOnly_(loopbackOnly)
    {
    }
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;

private:
    bool loopbackOnly_;
};

} // namespace Qvx::NetUtils::detail
