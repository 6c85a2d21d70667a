/*
 * Reads one HTTP request from a socket as its bytes arrive and later sends one answer over the
 * same socket. onData_ collects bytes up to the blank line and has parseHeader split them, then
 * readBody waits until the body is exactly as long as announced and emits finishedRead. The owner
 * answers through write, and onWrite_ counts the bytes down to finishedWrite. One single-shot
 * timer covers both phases; when it runs out, fail sets the Failed state, in which onData_ ignores
 * further bytes.
 */
#include "k7script/src/HttpServerReq.h"

#include <QTcpSocket>
#include <QTimer>

namespace Qvx {

struct HttpServerReq::Impl_
{
    // Holds whatever has arrived until the blank line is found, then is cut down to the header.
    QByteArray headerBytes;
    QByteArray bodyBytes;
    qint32 state = ReadingHeader;
    QTcpSocket* socket = nullptr; // a child of the request
    qint64 contentLength = 0;
    // Bytes of the answer that the socket has yet to report as written.
    qint64 pendingBytes = 0;
    QString path;
    QString verb;
    QMap<QString, QString> headers;
    Limits limits;
    QTimer* deadline = nullptr;
};

HttpServerReq::HttpServerReq(QTcpSocket* socket, const Limits& limits, QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->socket = socket;
    impl_->limits = limits;
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &HttpServerReq::onData_);
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpServerReq::onWrite_);
    connect(socket, &QTcpSocket::errorOccurred, this, &HttpServerReq::errorOccured);
    impl_->deadline = new QTimer(this);
    impl_->deadline->setSingleShot(true);
    connect(impl_->deadline, &QTimer::timeout, this, &HttpServerReq::fail);
    impl_->deadline->start(limits.timeoutMs);
    // Bytes that came with the connection are read at once.
    if (socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &HttpServerReq::onData_);
}

HttpServerReq::~HttpServerReq() = default;

qint32 HttpServerReq::state() const
{
    return impl_->state;
}

QTcpSocket* HttpServerReq::socket() const
{
    return impl_->socket;
}

QString HttpServerReq::verb() const
{
    return impl_->verb;
}

QString HttpServerReq::path() const
{
    return impl_->path;
}

const QMap<QString, QString>& HttpServerReq::headers() const
{
    return impl_->headers;
}

QString HttpServerReq::header(const QString& name) const
{
    QString value;
    // Names that differ only in case are separate entries in the map. The last in key order wins,
    // so "host" beats "Host".
    for (auto it = impl_->headers.cbegin(); it != impl_->headers.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            value = it.value();
    }
    return value;
}

const QByteArray& HttpServerReq::body() const
{
    return impl_->bodyBytes;
}

void HttpServerReq::write(const QByteArray& answer)
{
    impl_->pendingBytes = answer.size();
    impl_->deadline->start(impl_->limits.timeoutMs);
    impl_->socket->write(answer);
}

void HttpServerReq::onData_()
{
    const QByteArray data = impl_->socket->readAll();
    if (impl_->state == ReadingHeader) {
        impl_->headerBytes += data;
        const int end = impl_->headerBytes.indexOf("\r\n\r\n");
        if (end < 0) {
            if (impl_->headerBytes.size() > impl_->limits.maxHeaderBytes)
                fail();
            return;
        }
        // A header that arrives in one piece never meets the size test above, so the limit is
        // applied again. For "GET / HTTP/1.1" and its blank line, end is 14 and the header 18
        // bytes.
        if (end + 4 > impl_->limits.maxHeaderBytes) {
            fail();
            return;
        }
        // Bytes after the blank line belong to the body and must be saved before the header is
        // cut.
        impl_->bodyBytes = impl_->headerBytes.mid(end + 4);
        impl_->headerBytes.truncate(end + 4);
        if (!parseHeader()) {
            fail();
            return;
        }
        impl_->state = ReadingBody;
        // Called at once, since a request without a body is already complete and no more data need
        // come.
        readBody();
    } else if (impl_->state == ReadingBody) {
        impl_->bodyBytes += data;
        readBody();
    }
    // Complete or failed: a second request on the connection gets no answer.
}

void HttpServerReq::readBody()
{
    if (impl_->bodyBytes.size() < impl_->contentLength)
        return;
    if (impl_->bodyBytes.size() > impl_->contentLength) {
        fail();
        return;
    }
    // The timer stops before the signal because a slot may call write at once, which starts it
    // again; stopping it afterwards would leave the answer without a time-out.
    impl_->state = Complete;
    impl_->deadline->stop();
    emit finishedRead();
}

bool HttpServerReq::parseHeader()
{
    bool requestLine = true;
    int from = 0;
    while (from < impl_->headerBytes.size()) {
        int to = impl_->headerBytes.indexOf('\n', from);
        to = to < 0 ? impl_->headerBytes.size() : to + 1;
        const QString line = QString::fromUtf8(impl_->headerBytes.constData() + from, to - from);
        from = to;
        if (line.trimmed().isEmpty())
            continue;
        if (requestLine) {
            requestLine = false;
            const QStringList fields = line.split(QLatin1Char(' '));
            if (fields.size() < 2)
                return false;
            impl_->verb = fields[0].trimmed();
            if (impl_->verb != QLatin1String("GET") && impl_->verb != QLatin1String("POST"))
                return false;
            impl_->path = fields[1].trimmed();
            continue;
        }
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return false;
        impl_->headers.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    // Clients write the name in any case. Two lengths that disagree leave the body's end unknown.
    QString length;
    for (auto it = impl_->headers.cbegin(); it != impl_->headers.cend(); ++it) {
        if (it.key().compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) != 0)
            continue;
        if (!length.isNull() && length != it.value())
            return false;
        length = it.value();
    }
    if (length.isNull())
        return true;
    bool number = false;
    const qint64 value = length.toLongLong(&number);
    impl_->contentLength = number ? value : 0;
    return impl_->contentLength >= 0 && impl_->contentLength <= impl_->limits.maxContentLength;
}

void HttpServerReq::onWrite_(qint64 bytes)
{
    if (impl_->pendingBytes <= 0)
        return;
    // For an answer of 100000 bytes, a report of 60000 leaves 40000 and restarts the timer; the
    // next 40000 bring it to 0 and end the answer.
    impl_->pendingBytes -= bytes;
    if (impl_->pendingBytes > 0) {
        impl_->deadline->start(impl_->limits.timeoutMs);
        return;
    }
    impl_->deadline->stop();
    emit finishedWrite();
}

void HttpServerReq::fail()
{
    if (impl_->state == Failed)
        return;
    // Set before the signal, so that slots see the final state and a second failure stays silent.
    impl_->state = Failed;
    impl_->deadline->stop();
    emit errorOccured();
}

} // namespace Qvx
