#pragma once

// One accepted connection of the HTTP JSON server, reading one request: the header up to its blank line, then
// as many body bytes as "Content-Length" announces. Anything malformed, too large or too slow fails the request
// (`errorOccured`), and its owner drops the connection without an answer.
//
// Lives on the thread of its server (the main thread).

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <memory>

class QTcpSocket;

namespace Qvx {

// What one request may take. Kept outside the class so that a default argument can be made of it.
struct HttpServerReqLimits
{
    qint32 maxHeaderBytes = 64 * 1024;
    qint64 maxContentLength = 64LL * 1024 * 1024;
    // Reading the whole request, and each pause while the answer is taken.
    qint32 timeoutMs = 30000;
};

class HttpServerReq : public QObject
{
    Q_OBJECT

public:
    enum State
    {
        ReadingHeader = 0,
        ReadingBody = 1,
        Complete = 2,
        Failed = 3,
    };

    using Limits = HttpServerReqLimits;

    // Takes ownership of the socket; deleting the request closes the connection.
    explicit HttpServerReq(QTcpSocket* socket, const Limits& limits = Limits(), QObject* parent = nullptr);
    ~HttpServerReq() override;

    qint32 state() const;
    QTcpSocket* socket() const;
    QString verb() const;
    QString path() const;
    const QMap<QString, QString>& headers() const;
    // Header names compare case-insensitively; a null string when the header is absent.
    QString header(const QString& name) const;
    const QByteArray& body() const;

    // Sends the whole answer; `finishedWrite` follows once the socket has taken all of it.
    void write(const QByteArray& answer);

signals:
    void finishedRead();
    void finishedWrite();
    void errorOccured();

private slots:
    void onData_();
    void onWrite_(qint64 bytes);

private:
    bool parseHeader();
    void readBody();
    void fail();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
