#include "k7script/src/HttpJsonServer.h"

#include "k7script/src/HttpServerReq.h"
#include "netutils/src/JsonText.h"
#include "netutils/src/NetUtilsLogger.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <exception>

namespace Qvx::NetUtils {

namespace {
const char* const logSource = "HttpJsonServer";

const QByteArray& notFoundAnswer()
{
    static const QByteArray answer = QByteArrayLiteral("HTTP/1.1 404 Not Found\r\n"
                                                       "Content-Type: text/html; charset=\"utf-8\"\r\n"
                                                       "\r\n"
                                                       "<h1>404 - Not found</h1>");
    return answer;
}

const QByteArray& forbiddenAnswer()
{
    static const QByteArray answer = QByteArrayLiteral("HTTP/1.1 403 Forbidden\r\n"
                                                       "Content-Type: text/html; charset=\"utf-8\"\r\n"
                                                       "\r\n"
                                                       "<h1>403 - Forbidden</h1>");
    return answer;
}

QByteArray jsonAnswer(const HttpResponse& response)
{
    return QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(response.status)
        + QByteArrayLiteral(" OK\r\n"
                            "Content-Type: application/json; charset=\"utf-8\"\r\n"
                            "\r\n")
        + toCompactJson(response.json) + '\n';
}

// Whether "host", "host:port", "[v6]" or "[v6]:port" names this machine at `port`; no port means 80.
bool isOwnHost(const QString& host, int port)
{
    QString name = host.toLower();
    int hostPort = 80;
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && colon > name.lastIndexOf(QLatin1Char(']'))) {
        bool number = false;
        hostPort = name.mid(colon + 1).toInt(&number);
        if (!number)
            return false;
        name.truncate(colon);
    }
    const bool loopback
        = name == QLatin1String("127.0.0.1") || name == QLatin1String("localhost") || name == QLatin1String("[::1]");
    return loopback && hostPort == port;
}

// Why a request must not reach the routes, or an empty text when it may. Browsers mark what a page sends:
// every script-made request carries an "Origin" (a sandboxed or file page "null"), and the fetch metadata
// says where it comes from; a rebound DNS name shows in the Host. Tools send none of this.
QString rejection(const HttpServerReq& request, int port)
{
    const QString origin = request.header(QStringLiteral("Origin"));
    if (!origin.isNull())
        return QStringLiteral("Origin header '%1'").arg(origin);
    const QString site = request.header(QStringLiteral("Sec-Fetch-Site"));
    if (!site.isNull() && site != QLatin1String("none"))
        return QStringLiteral("Sec-Fetch-Site '%1'").arg(site);
    const QString host = request.header(QStringLiteral("Host"));
    if (!host.isNull() && !isOwnHost(host, port))
        return QStringLiteral("Host '%1'").arg(host);
    return QString();
}
} // namespace

struct HttpJsonServer::Impl_
{
    Routes routes;
    QTcpServer* listener = nullptr; // a child of the server
    int port = 0;
    HttpServerReq::Limits limits;
    QSet<HttpServerReq*> open;
    // The requests whose handler is running, nested ones included.
    QSet<HttpServerReq*> serving;
    bool retired = false;
};

HttpJsonServer::HttpJsonServer(QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->listener = new QTcpServer(this);
    // A system proxy must never see, nor answer for, a loopback server.
    impl_->listener->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    connect(impl_->listener, &QTcpServer::newConnection, this, &HttpJsonServer::onNewConnection);
}

HttpJsonServer::~HttpJsonServer()
{
    impl_->listener->close();
    // Open requests, and those waiting for their deferred deletion, close their connections now, while the
    // server they report to is whole; but one whose handler destroys the server is still on the stack below,
    // inside its socket's signal, and goes once control is back in the event loop.
    for (HttpServerReq* request : findChildren<HttpServerReq*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (impl_->serving.contains(request)) {
            request->disconnect(this);
            request->setParent(nullptr);
            request->deleteLater();
        } else {
            delete request;
        }
    }
}

bool HttpJsonServer::start(int port, const Routes& routes)
{
    if (impl_->port != 0)
        return false;
    if (port < 0 || port > 65535 || !impl_->listener->listen(QHostAddress::LocalHost, static_cast<quint16>(port)))
        return false;
    impl_->port = impl_->listener->serverPort();
    impl_->routes = routes;
    return true;
}

int HttpJsonServer::port() const
{
    return impl_->port;
}

void HttpJsonServer::setRequestTimeout(int milliseconds)
{
    impl_->limits.timeoutMs = milliseconds;
}

void HttpJsonServer::retire()
{
    impl_->retired = true;
    impl_->listener->close();
    if (impl_->open.isEmpty())
        deleteLater();
}

void HttpJsonServer::onNewConnection()
{
    while (impl_->listener->hasPendingConnections()) {
        QTcpSocket* socket = impl_->listener->nextPendingConnection();
        if (impl_->open.size() >= maxConnections || !socket->peerAddress().isLoopback()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* request = new HttpServerReq(socket, impl_->limits, this);
        impl_->open.insert(request);
        connect(request, &HttpServerReq::finishedRead, this, &HttpJsonServer::processRequest);
        connect(request, &HttpServerReq::finishedWrite, this, &HttpJsonServer::deleteRequest);
        connect(request, &HttpServerReq::errorOccured, this, &HttpJsonServer::deleteRequest);
    }
}

void HttpJsonServer::processRequest()
{
    auto* request = qobject_cast<HttpServerReq*>(sender());
    if (!request)
        return;
    const QString peer = request->socket()->peerAddress().toString();
    const QString refused = rejection(*request, impl_->port);
    if (!refused.isEmpty()) {
        netUtilsLogger().warning(logSource)
            << QStringLiteral("rejected request from %1: %2").arg(peer, refused).toStdString();
        request->write(forbiddenAnswer());
        return;
    }
    const auto route = impl_->routes.constFind(request->path());
    if (route == impl_->routes.cend()) {
        netUtilsLogger().error(logSource)
            << QStringLiteral("invalid path requested from %1 : %2").arg(peer, request->path()).toStdString();
        request->write(notFoundAnswer());
        return;
    }
    HttpJsonServerRequest input;
    input.path = request->path();
    input.headers = request->headers();
    input.method = request->verb() == QLatin1String("POST") ? 1 : 0;
    if (input.method == 1 && !request->body().isEmpty() && !parseJson(request->body(), input.json)) {
        netUtilsLogger().error(logSource) << QStringLiteral("invalid json payload from %1").arg(peer).toStdString();
        request->write(notFoundAnswer());
        return;
    }
    // The handler may replace the routes or destroy this server (a script that sets its plug-in's port): it
    // runs from a copy, and nothing of the server is touched after it unless the server still lives.
    const Handler handler = route.value();
    const QPointer<HttpJsonServer> alive(this);
    const QPointer<HttpServerReq> served(request);
    impl_->serving.insert(request);
    HttpResponse response;
    bool failed = false;
    try {
        response = handler(input);
    } catch (const std::exception& e) {
        // Nothing may leave a slot by exception; the client sees its connection closed.
        netUtilsLogger().error(logSource)
            << QStringLiteral("request from %1 failed: %2").arg(peer, QString::fromUtf8(e.what())).toStdString();
        failed = true;
    }
    if (!alive)
        return;
    impl_->serving.remove(request);
    if (!served)
        return;
    if (failed)
        release(request);
    else
        request->write(jsonAnswer(response));
}

void HttpJsonServer::deleteRequest()
{
    if (auto* request = qobject_cast<HttpServerReq*>(sender()))
        release(request);
}

void HttpJsonServer::release(HttpServerReq* request)
{
    impl_->open.remove(request);
    request->deleteLater();
    if (impl_->retired && impl_->open.isEmpty())
        deleteLater();
}

} // namespace Qvx::NetUtils
