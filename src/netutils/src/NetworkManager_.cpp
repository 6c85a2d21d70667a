/*
 * Builds the process's network access in the constructor and takes it down in the destructor. The
 * loopback setting is read first, because both the proxy factory and the access manager are built
 * with it, and the instance is published last, when the rest is in place. The destructor uses the
 * registry of requests to make those still alive release their replies before the access manager
 * is deleted.
 */
#include "netutils/src/NetworkManager_.h"

#include "netutils/src/DummyCookieJar.h"
#include "netutils/src/GuardedAccessManager.h"
#include "netutils/src/HttpRequest.h"
#include "netutils/src/JsonVal.h"
#include "netutils/src/NetUtilsLogger.h"
#include "netutils/src/ProxyFactory.h"

#include <QMutex>
#include <QNetworkProxyFactory>
#include <atomic>
#include <set>

namespace Qvx::NetUtils {

namespace {
std::atomic<NetworkManager_*> g_instance { nullptr };
}

struct NetworkManager_::Impl_
{
    std::unique_ptr<detail::GuardedAccessManager> manager;
    bool loopbackOnly = false;
    mutable QMutex requestsMutex;
    std::set<HttpRequest*> requests;
};

NetworkManager_::NetworkManager_()
    : impl_(std::make_unique<Impl_>())
{
    qRegisterMetaType<JsonVal>("Qvx::NetUtils::JsonVal");
    qRegisterMetaType<JsonVal>("JsonVal");
    // The value must be exactly "1"; unset, "true" or "1 " leaves the restriction off.
    impl_->loopbackOnly = qEnvironmentVariable("QVX_NET_LOOPBACK_ONLY") == QLatin1String("1");
    // Qt takes ownership of the factory.
    QNetworkProxyFactory::setApplicationProxyFactory(new detail::ProxyFactory(impl_->loopbackOnly));
    impl_->manager = std::make_unique<detail::GuardedAccessManager>(impl_->loopbackOnly);
    // The manager takes ownership of the jar.
    impl_->manager->setCookieJar(new detail::DummyCookieJar);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // Without a configured network session (a container, a machine with loopback alone) bearer management
    // calls the network inaccessible and refuses every request, local ones included.
    if (impl_->manager->networkAccessible() != QNetworkAccessManager::Accessible)
        impl_->manager->setNetworkAccessible(QNetworkAccessManager::Accessible);
#pragma GCC diagnostic pop
    g_instance.store(this);
}

NetworkManager_::~NetworkManager_()
{
    // Working on a copy lets the loop below run without the lock. The mutex is not recursive, so a
    // release that led back to removeRequest under the lock would deadlock, and an erase would
    // disturb the iteration.
    std::set<HttpRequest*> left;
    {
        QMutexLocker locker(&impl_->requestsMutex);
        left = impl_->requests;
    }
    if (!left.empty()) {
        netUtilsLogger().warning("NetworkManager")
            << left.size() << " request(s) still exist while the network access ends; their replies are aborted";
    }
    for (HttpRequest* request : left)
        request->releaseReply();
    // Withdrawn before the manager is deleted, so that a later instance() gives null and not an
    // object without an access manager.
    g_instance.store(nullptr);
    impl_->manager.reset();
}

NetworkManager_* NetworkManager_::instance()
{
    return g_instance.load();
}

QNetworkAccessManager* NetworkManager_::accessManager() const
{
    return impl_->manager.get();
}

bool NetworkManager_::isLoopbackOnly() const
{
    return impl_->loopbackOnly;
}

int NetworkManager_::liveRequests() const
{
    QMutexLocker locker(&impl_->requestsMutex);
    return int(impl_->requests.size());
}

void NetworkManager_::addRequest(HttpRequest* request)
{
    QMutexLocker locker(&impl_->requestsMutex);
    impl_->requests.insert(request);
}

void NetworkManager_::removeRequest(HttpRequest* request)
{
    // Erasing a request that is not in the set does nothing.
    QMutexLocker locker(&impl_->requestsMutex);
    impl_->requests.erase(request);
}

} // namespace Qvx::NetUtils
