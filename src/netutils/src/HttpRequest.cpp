/*
 * Sends HTTP requests through the process's access manager and turns each reply into stored
 * results and a `done` signal. The public sends end in three helpers of Impl_, which let go of the
 * previous reply, arm the time-out and connect the new reply. `impl_->reply` marks the current
 * send: finished_ accepts no other reply, and timeout_ clears it so that a late finish is ignored.
 * The blocking calls start the same sends and then run a local event loop. How a reply is let go
 * depends on `replyOwned`.
 */
#include "netutils/src/HttpRequest.h"

#include "netutils/src/JsonText.h"
#include "netutils/src/NetworkManager_.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <cstring>
#include <map>

namespace Qvx::NetUtils {

namespace {

// Gives the headers a fixed order. The comparison is case-sensitive, so names that differ only in
// case are separate keys.
struct ByteWiseLess
{
    bool operator()(const QByteArray& a, const QByteArray& b) const { return qstrcmp(a, b) < 0; }
};

int percentage(qint64 sent, qint64 total)
{
    // Multiplies first, since sent / total alone would be 0 until the end; 1 of 3 gives 33. A
    // total of 0 or less, as Qt reports for an unknown size, gives -1.
    return total > 0 ? int(sent * 100 / total) : -1;
}

// A reply the request no longer reports: it goes once it has finished.
void retire(QNetworkReply* reply)
{
    if (!reply)
        return;
    // Must come before the connection below, which it would otherwise remove again.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    // A finished reply does not emit `finished` again, so its deletion has to be scheduled here.
    if (reply->isFinished())
        reply->deleteLater();
    else
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace

struct HttpRequest::Impl_
{
    HttpRequest* owner;
    QUrl url;
    // Becomes null by itself when the reply is deleted elsewhere, for example together with the
    // access manager that owns it.
    QPointer<QNetworkReply> reply;
    std::map<QByteArray, QByteArray, ByteWiseLess> headers;
    QByteArray body;
    int statusCode = 0;
    // Holds either a QNetworkReply error code or kTimeoutError, hence a plain int.
    int error = 0;
    QString errorString;
    int uploadProgress = 0;
    int downloadProgress = 0;
    // Set only for a send with a time-out. finished_ also reads from it whether that time-out has
    // already fired.
    std::unique_ptr<QTimer> timer;
    // Whether the reply is a child of the request (GET, HEAD, multipart) or of the access manager (JSON body).
    bool replyOwned = false;

    Impl_(HttpRequest* o, const QUrl& u)
        : owner(o)
        , url(u)
    {
    }

    QNetworkRequest prepareRequest(int timeoutMs)
    {
        // A reply of an earlier send (finished, or left running by a time-out) is not reported any more.
        releasePrevious();
        // Armed after releasePrevious, which would otherwise destroy the new timer along with the
        // old one.
        if (timeoutMs > 0) {
            timer = std::make_unique<QTimer>();
            timer->setInterval(timeoutMs);
            timer->setSingleShot(true);
            QObject::connect(timer.get(), &QTimer::timeout, owner, &HttpRequest::timeout_);
            timer->start();
        }
        // Emptied at the start, so that a time-out or a wait that ran out yields an empty body.
        // Status and error keep their earlier values until this send ends.
        body.clear();
        QNetworkRequest request(url);
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        return request;
    }

    void releasePrevious()
    {
        // A time-out armed for an earlier send never judges this one.
        timer.reset();
        QNetworkReply* previous = reply.data();
        reply = nullptr;
        if (!previous)
            return;
        // Disconnected before the abort, because aborting emits `finished` and the old send must
        // not report. The deletion is deferred since a new send may be started from a `done`
        // receiver, while the old reply is still emitting.
        if (replyOwned) {
            QObject::disconnect(previous, nullptr, owner, nullptr);
            if (previous->isRunning())
                previous->abort();
            previous->deleteLater();
        } else {
            // A JSON send is not aborted: it runs to its end unobserved and then deletes itself.
            retire(previous);
        }
    }

    QNetworkAccessManager* accessManager() const
    {
        NetworkManager_* manager = NetworkManager_::instance();
        return manager ? manager->accessManager() : nullptr;
    }

    // Without the process's network set-up nothing can be sent: the send fails at once.
    void failWithoutManager()
    {
        // Without this reset the timer would later emit a second `done` for the same send.
        timer.reset();
        statusCode = 0;
        error = QNetworkReply::UnknownNetworkError;
        errorString = QCoreApplication::translate("Qvx::NetUtils::HttpRequest", "The network access is not set up.");
        uploadProgress = downloadProgress = 100;
        // Emitted inside the call that sends, before it returns, so only receivers connected
        // beforehand hear it.
        emit owner->done(body);
    }

    void connectReply(QNetworkReply* r, bool owned)
    {
        reply = r;
        replyOwned = owned;
        // Moves the reply from the access manager to the request, so that deleting the request
        // deletes the reply too.
        if (owned)
            r->setParent(owner);
        QObject::connect(r, &QNetworkReply::uploadProgress, owner, &HttpRequest::uploadProgressed_);
        QObject::connect(r, &QNetworkReply::downloadProgress, owner, &HttpRequest::downloadProgressed_);
        QObject::connect(r, &QNetworkReply::finished, owner, &HttpRequest::finished_);
    }

    void sendBodyless(QNetworkAccessManager::Operation op, int timeoutMs)
    {
        QNetworkAccessManager* manager = accessManager();
        // Runs even when there is no manager, so that the failure is not reported with the
        // previous send's body or followed by its reply.
        QNetworkRequest request = prepareRequest(timeoutMs);
        if (!manager)
            return failWithoutManager();
        connectReply(op == QNetworkAccessManager::HeadOperation ? manager->head(request) : manager->get(request), true);
    }

    void sendJson(const JsonVal& value, int timeoutMs, QNetworkAccessManager::Operation op)
    {
        // Compact, on one line, followed by a line feed that the length counts.
        const QByteArray text = toCompactJson(value) + '\n';
        QNetworkAccessManager* manager = accessManager();
        QNetworkRequest request = prepareRequest(timeoutMs);
        if (!manager)
            return failWithoutManager();
        // Set after the stored headers were copied, so these two values replace any the caller
        // gave under the same names.
        request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
        request.setRawHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(text.size()));
        QNetworkReply* r
            = op == QNetworkAccessManager::PutOperation ? manager->put(request, text) : manager->post(request, text);
        // Left to the access manager, so that a post outlives a request deleted right after sending it.
        connectReply(r, false);
    }

    void sendMultipart(const MultipartFiller& fill, int timeoutMs, QNetworkAccessManager::Operation op)
    {
        // Held by a unique_ptr so that it is freed when the filler throws or no manager exists.
        // The filler runs before prepareRequest, so a throw leaves the previous send as it was.
        auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
        fill(multipart.get()); // an empty filler throws before anything is sent
        QNetworkAccessManager* manager = accessManager();
        QNetworkRequest request = prepareRequest(timeoutMs);
        if (!manager)
            return failWithoutManager();
        QNetworkReply* r = op == QNetworkAccessManager::PutOperation ? manager->put(request, multipart.get())
                                                                     : manager->post(request, multipart.get());
        // The upload reads from the multipart while it runs, so it must live as long as the reply;
        // as its child it goes with it.
        multipart.release()->setParent(r);
        connectReply(r, true);
    }
};

HttpRequest::HttpRequest(const QUrl& url, QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>(this, url))
{
    // Registered so that the manager's tear-down can release the reply of a request that is still
    // alive. The manager may be absent here and in the destructor.
    if (NetworkManager_* manager = NetworkManager_::instance())
        manager->addRequest(this);
}

HttpRequest::~HttpRequest()
{
    if (NetworkManager_* manager = NetworkManager_::instance())
        manager->removeRequest(this);
    // A JSON send's reply is the access manager's: it finishes on its own and then goes.
    if (impl_->reply && !impl_->replyOwned)
        retire(impl_->reply.data());
}

QUrl HttpRequest::url() const
{
    return impl_->url;
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    impl_->headers[name] = value;
}

void HttpRequest::setUserAgent(const QString& agent)
{
    setHeader(QByteArrayLiteral("User-Agent"), agent.toUtf8());
}

void HttpRequest::setBasicAuthorization(const QString& user, const QString& password, const QByteArray& headerName)
{
    // Joined first, then encoded as UTF-8, then as base64: "a" and "b" become "a:b" and so "YTpi".
    const QByteArray credentials = (user + QLatin1Char(':') + password).toUtf8().toBase64();
    setHeader(headerName, QByteArrayLiteral("Basic ") + credentials);
}

void HttpRequest::setTokenAuthorization(const QString& token, const QByteArray& headerName)
{
    setHeader(headerName, (QStringLiteral("Token ") + token).toUtf8());
}

void HttpRequest::get(int timeoutMs)
{
    impl_->sendBodyless(QNetworkAccessManager::GetOperation, timeoutMs);
}

void HttpRequest::head(int timeoutMs)
{
    impl_->sendBodyless(QNetworkAccessManager::HeadOperation, timeoutMs);
}

void HttpRequest::post(const JsonVal& body, int timeoutMs)
{
    impl_->sendJson(body, timeoutMs, QNetworkAccessManager::PostOperation);
}

void HttpRequest::put(const JsonVal& body, int timeoutMs)
{
    impl_->sendJson(body, timeoutMs, QNetworkAccessManager::PutOperation);
}

void HttpRequest::post(MultipartFiller fill, int timeoutMs)
{
    impl_->sendMultipart(fill, timeoutMs, QNetworkAccessManager::PostOperation);
}

void HttpRequest::put(MultipartFiller fill, int timeoutMs)
{
    impl_->sendMultipart(fill, timeoutMs, QNetworkAccessManager::PutOperation);
}

// Passes 0 to the send, so no time-out is armed and `timeoutMs` limits the waiting alone. When the
// wait runs out the reply is still the current one, and can report later. The other blocking calls
// work the same way.
QByteArray HttpRequest::getBlocking(int timeoutMs)
{
    get(0);
    return waitForReply(timeoutMs);
}

QByteArray HttpRequest::headBlocking(int timeoutMs)
{
    head(0);
    return waitForReply(timeoutMs);
}

QByteArray HttpRequest::postBlocking(const JsonVal& body, int timeoutMs)
{
    post(body, 0);
    return waitForReply(timeoutMs);
}

QByteArray HttpRequest::putBlocking(const JsonVal& body, int timeoutMs)
{
    put(body, 0);
    return waitForReply(timeoutMs);
}

QByteArray HttpRequest::postBlocking(MultipartFiller fill, int timeoutMs)
{
    post(std::move(fill), 0);
    return waitForReply(timeoutMs);
}

QByteArray HttpRequest::putBlocking(MultipartFiller fill, int timeoutMs)
{
    put(std::move(fill), 0);
    return waitForReply(timeoutMs);
}

QByteArray HttpRequest::waitForReply(int timeoutMs)
{
    QNetworkReply* r = impl_->reply.data();
    // With no reply, or one that has already finished, the loop would never be told to quit, so it
    // is skipped.
    if (r && r->isRunning()) {
        QTimer timer;
        timer.setSingleShot(true);
        QEventLoop loop;
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // finished_ was connected first, so the body is read when the loop ends.
        connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (timeoutMs > 0)
            timer.start(timeoutMs);
        // Holds back user input, but timers, network events and receivers of `done` still run. The
        // request must not be deleted in the meantime, as its body is read afterwards.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return impl_->body;
}

void HttpRequest::abort()
{
    // The reply stays current and connected, so its finish passes through finished_ and `done` is
    // emitted as for other failures.
    if (impl_->reply && impl_->reply->isRunning())
        impl_->reply->abort();
}

// Aborts both kinds of reply, also a JSON one that would otherwise run on, and emits no `done`.
// The pointer is cleared and the signals are cut before the abort, so finished_ cannot react. The
// reply is gone on return, so this must not be called from one of its own signals.
void HttpRequest::releaseReply()
{
    impl_->timer.reset();
    QNetworkReply* r = impl_->reply.data();
    impl_->reply = nullptr;
    if (!r)
        return;
    disconnect(r, nullptr, this, nullptr);
    if (r->isRunning())
        r->abort();
    delete r;
}

int HttpRequest::statusCode() const
{
    return impl_->statusCode;
}

int HttpRequest::error() const
{
    return impl_->error;
}

QString HttpRequest::errorString() const
{
    return impl_->errorString;
}

const QByteArray& HttpRequest::response() const
{
    return impl_->body;
}

QNetworkReply* HttpRequest::reply() const
{
    return impl_->reply.data();
}

int HttpRequest::uploadProgress() const
{
    return impl_->uploadProgress;
}

int HttpRequest::downloadProgress() const
{
    return impl_->downloadProgress;
}

bool HttpRequest::isRunning() const
{
    return impl_->reply && impl_->reply->isRunning();
}

bool HttpRequest::isFinished() const
{
    return impl_->reply && impl_->reply->isFinished();
}

void HttpRequest::finished_()
{
    // The reply is known only as the sender; a direct call of this slot finds none and returns.
    auto* r = qobject_cast<QNetworkReply*>(sender());
    // Only the current send reports: a reply whose send timed out, or that an earlier send left running, is
    // ignored when it finishes.
    if (!r || r != impl_->reply)
        return;
    // An inactive timer has fired, so the result belongs to the time-out. An active one is removed
    // before it can judge a send that is already complete.
    if (impl_->timer) {
        if (!impl_->timer->isActive())
            return;
        impl_->timer.reset();
    }
    // Without an HTTP answer, as after a refused connection, the attribute is absent and converts
    // to 0.
    impl_->statusCode = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    impl_->error = r->error();
    impl_->errorString = r->errorString();
    // An aborted reply is closed: it has nothing to read.
    impl_->body = r->isOpen() ? r->readAll() : QByteArray();
    impl_->uploadProgress = impl_->downloadProgress = 100;
    // Emitted last, when all results are stored, so a receiver can read them or start the next
    // send.
    emit done(impl_->body);
}

void HttpRequest::uploadProgressed_(qint64 sent, qint64 total)
{
    // Stored before the signal, so a receiver that asks for the progress reads the same value.
    impl_->uploadProgress = percentage(sent, total);
    emit uploadProgressed(impl_->uploadProgress);
}

void HttpRequest::downloadProgressed_(qint64 sent, qint64 total)
{
    impl_->downloadProgress = percentage(sent, total);
    emit downloadProgressed(impl_->downloadProgress);
}

void HttpRequest::timeout_()
{
    impl_->statusCode = 0;
    impl_->error = kTimeoutError;
    impl_->errorString = tr("The HTTP request took too long to complete so it was cancelled.");
    // The reply runs on; its completion is ignored.
    QNetworkReply* r = impl_->reply.data();
    // From here on the request counts as neither running nor finished, and finished_ ignores the
    // late reply. The timer itself is left in place because its signal is still being delivered;
    // the next send removes it.
    impl_->reply = nullptr;
    // A JSON reply loses its connections and deletes itself at its end. An owned one stays a
    // child, so it goes at its end or with the request, whichever comes first.
    if (r && !impl_->replyOwned)
        retire(r);
    else if (r)
        QObject::connect(r, &QNetworkReply::finished, r, &QObject::deleteLater);
    emit done(impl_->body);
}

} // namespace Qvx::NetUtils
