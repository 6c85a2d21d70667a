#pragma once

// A minimal HTTP/1.1 server for local tools: GET and POST on 127.0.0.1, one request per connection, each
// request whose path is in the route table handed to its handler as JSON and the handler's JSON answered.
//
// Every request passes a gate before routing, since anything that reaches the loopback port can run what the
// routes run, a page in the user's browser included: a request with an "Origin" header, a "Sec-Fetch-Site"
// other than "none", or a "Host" that is not this machine at this port is answered 403 and goes no further.
// No answer allows other origins to read it. Malformed, oversized or stalled requests are dropped without an
// answer, and at most `maxConnections` are open at once.
//
// Main thread only (the thread of the owner); handlers run synchronously inside the socket's processing. A
// handler may retire or even destroy the server that runs it: the request it serves outlives the call, and is
// answered unless its server was destroyed.

#include "k7script/src/HttpJsonServerRequest.h"
#include "k7script/src/HttpResponse.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace Qvx {
class HttpServerReq;
}

namespace Qvx::NetUtils {

class HttpJsonServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<HttpResponse(const HttpJsonServerRequest& request)>;
    // Paths compare exactly, case and query included.
    using Routes = QMap<QString, Handler>;

    static constexpr int maxConnections = 32;

    explicit HttpJsonServer(QObject* parent = nullptr);
    // Closes the listener and every open connection.
    ~HttpJsonServer() override;

    // False when already started or when the port cannot be listened on. Port 0 picks a free one.
    bool start(int port, const Routes& routes);
    // The listening port; 0 while not started.
    int port() const;

    // How long a request may take to arrive (and each pause while its answer is taken); 30 s unless set.
    void setRequestTimeout(int milliseconds);

    // Stops listening at once, so that another server may take the port, and deletes the server later, once
    // the requests it has accepted are answered or dropped (each within its time-out). The owner lets go of it.
    void retire();

private slots:
    void onNewConnection();
    void processRequest();
    void deleteRequest();

private:
    // Closes the connection once control is back in the event loop.
    void release(HttpServerReq* request);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::NetUtils
