#pragma once

#include "netutils/src/JsonVal.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QHttpMultiPart;
class QNetworkReply;

namespace Qvx::NetUtils {

// Appends the parts of a multipart body.
using MultipartFiller = std::function<void(QHttpMultiPart*)>;

// One HTTP request to a fixed URL with a set of headers, sent through the process's access manager, reporting
// its result through `done`. It must live on the main thread (the access manager's): a worker that needs a
// download moves the request there and starts the send with a queued call. TLS errors are never ignored: such a
// reply fails like any other. Results keep the values of the previous send until the next reply finishes or
// times out.
class HttpRequest : public QObject
{
    Q_OBJECT

public:
    explicit HttpRequest(const QUrl& url, QObject* parent = nullptr);
    ~HttpRequest() override;

    QUrl url() const;

    // Each replaces the header of that name for every later send; headers go out in byte-wise name order.
    void setHeader(const QByteArray& name, const QByteArray& value);
    void setRawHeader(const QByteArray& name, const QByteArray& value) { setHeader(name, value); }
    void setUserAgent(const QString& agent);
    // `headerName` = "Basic " and the base64 of "user:password", on one line.
    void setBasicAuthorization(const QString& user, const QString& password,
        const QByteArray& headerName = QByteArrayLiteral("Authorization"));
    // `headerName` = "Token " and the token.
    void setTokenAuthorization(const QString& token, const QByteArray& headerName = QByteArrayLiteral("Authorization"));

    // Sends at once; `done` follows. A positive `timeoutMs` ends the send after that many milliseconds with
    // status 0 and error 19999; 0 or less means no time-out. An empty filler throws std::bad_function_call.
    void get(int timeoutMs = 0);
    void head(int timeoutMs = 0);
    void post(const JsonVal& body, int timeoutMs = 0);
    void put(const JsonVal& body, int timeoutMs = 0);
    void post(MultipartFiller fill, int timeoutMs = 0);
    void put(MultipartFiller fill, int timeoutMs = 0);

    // Send, then wait in a local event loop (other events keep flowing) until the reply finishes or `timeoutMs`
    // (when positive) passes; the body read by then, empty when the wait timed out. A reply that finishes after
    // such a wait still fills the results and emits `done`.
    QByteArray getBlocking(int timeoutMs = 0);
    QByteArray headBlocking(int timeoutMs = 0);
    QByteArray postBlocking(const JsonVal& body, int timeoutMs = 0);
    QByteArray putBlocking(const JsonVal& body, int timeoutMs = 0);
    QByteArray postBlocking(MultipartFiller fill, int timeoutMs = 0);
    QByteArray putBlocking(MultipartFiller fill, int timeoutMs = 0);

    // Aborts a running reply, which then finishes with the operation-cancelled error; otherwise nothing.
    void abort();

    int statusCode() const;
    int error() const;
    QString errorString() const;
    const QByteArray& response() const;
    QNetworkReply* reply() const;
    // Percentages: -1 while the total is unknown, 100 once the reply finished.
    int uploadProgress() const;
    int downloadProgress() const;
    bool isRunning() const;
    bool isFinished() const;

    // The error of a send that took longer than its time-out.
    static constexpr int kTimeoutError = 19999;

signals:
    // Once per send, with the body (empty on failure and on time-out).
    void done(QByteArray res);
    void uploadProgressed(int percentage);
    void downloadProgressed(int percentage);

private slots:
    void finished_();
    void uploadProgressed_(qint64 sent, qint64 total);
    void downloadProgressed_(qint64 sent, qint64 total);
    void timeout_();

protected:
    QByteArray waitForReply(int timeoutMs);

private:
    friend class NetworkManager_;
    // Aborts and lets go of the current reply; the manager's tear-down calls it for requests still alive.
    void releaseReply();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::NetUtils
