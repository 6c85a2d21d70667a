#pragma once

#include <QObject>
#include <memory>

class QNetworkAccessManager;

namespace Qvx::NetUtils {

class HttpRequest;

// The process's network set-up: the one access manager every web request goes through, the system proxy
// factory and a cookie jar that keeps no cookies. Made once by the application's start-up, on the main thread,
// before any request; every request lives on the main thread too. `instance` may be read from any thread; the
// registry of live requests is guarded by a lock of its own.
class NetworkManager_
{
public:
    NetworkManager_();
    // Requests still alive lose their replies (aborted) first, so none outlives the manager that made it.
    ~NetworkManager_();
    NetworkManager_(const NetworkManager_&) = delete;
    NetworkManager_& operator=(const NetworkManager_&) = delete;

    // Null before the start-up makes it and after the tear-down.
    static NetworkManager_* instance();

    QNetworkAccessManager* accessManager() const;

    // True when QVX_NET_LOOPBACK_ONLY=1: every host outside 127.0.0.0/8 and ::1 is refused.
    bool isLoopbackOnly() const;

    // How many request objects exist.
    int liveRequests() const;

private:
    friend class HttpRequest;
    void addRequest(HttpRequest* request);
    void removeRequest(HttpRequest* request);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::NetUtils
