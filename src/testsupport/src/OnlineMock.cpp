/*
 * Runs a Python web service as a child process and talks to it in lines over its standard streams.
 * Scripted replies go out as one JSON object per line; back come the port number first, then
 * acknowledgements and request reports in any mix. Whichever call is waiting, readLines sorts all
 * incoming lines into the shared port, acknowledgement count and request list, so a report that
 * arrives during script() is kept for requests().
 */
#include "testsupport/src/OnlineMock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <functional>

namespace Qvx::test {

namespace {

// Waits for `done` while the process's output and the test thread's events keep flowing.
bool waitFor(QProcess& process, const std::function<void()>& read, const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Reading before the first check lets output that has already arrived satisfy the condition
    // without a wait, even with a timeout of 0.
    read();
    while (!done()) {
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Event processing and the pipe wait take turns in slices of about 10 ms, so code under
        // test that needs this thread's event loop can still send its requests.
        process.waitForReadyRead(10);
        read();
    }
    return true;
}

} // namespace

QString OnlineMock::Request::header(const QString& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool OnlineMock::Request::hasHeader(const QString& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

OnlineMock::OnlineMock(const QString& tlsCertificate, const QString& tlsKey)
    : tls_(!tlsCertificate.isEmpty())
{
    QStringList arguments { QStringLiteral(LIMNEX_ONLINE_MOCK_SCRIPT) };
    if (tls_)
        arguments << QStringLiteral("--tls") << tlsCertificate << tlsKey;
    // Standard output carries the protocol, so only the error channel is passed through to the
    // test's own output.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process_.waitForStarted(10000))
        return;
    // The result is not needed: if no port line arrives in time, port_ stays 0, which is what
    // callers check.
    waitFor(
        process_, [this] { readLines(); }, [this] { return port_ != 0; }, 10000);
}

OnlineMock::~OnlineMock()
{
    if (process_.state() == QProcess::Running) {
        process_.closeWriteChannel();
        // The child gets five seconds to end by itself once its input is closed, and is killed
        // after that. The second wait collects a killed process before the QProcess member is
        // destroyed.
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
}

QString OnlineMock::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_);
}

bool OnlineMock::script(const QString& path, const QJsonObject& reply)
{
    QJsonObject line = reply;
    // Inserting last means that the path argument replaces a "path" key already present in the
    // reply.
    line.insert(QStringLiteral("path"), path);
    process_.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
    // Acknowledgements carry a running count. The third call waits for 3, so a late
    // acknowledgement of 2 does not end its wait.
    const int wanted = ++scripted_;
    return waitFor(
        process_, [this] { readLines(); }, [this, wanted] { return acks_ >= wanted; }, 10000);
}

const std::vector<OnlineMock::Request>& OnlineMock::requests(int count, int timeoutMs)
{
    // A timeout is not reported, so the list may hold fewer than `count` entries and callers must
    // check its size. Later reads may grow the vector and invalidate references to its elements.
    waitFor(
        process_, [this] { readLines(); }, [this, count] { return int(requests_.size()) >= count; }, timeoutMs);
    return requests_;
}

void OnlineMock::readLines()
{
    pending_ += process_.readAllStandardOutput();
    int end;
    // A chunk can end in the middle of a line; the rest stays in pending_ until its newline
    // arrives.
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(end).trimmed();
        pending_.remove(0, end + 1);
        if (port_ == 0) {
            port_ = line.toInt();
            continue;
        }
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.contains(QStringLiteral("ack"))) {
            acks_ = object.value(QStringLiteral("ack")).toInt();
            continue;
        }
        const QJsonObject r = object.value(QStringLiteral("request")).toObject();
        Request request;
        request.method = r.value(QStringLiteral("method")).toString();
        request.path = r.value(QStringLiteral("path")).toString();
        request.query = r.value(QStringLiteral("query")).toString();
        for (const QJsonValue& h : r.value(QStringLiteral("headers")).toArray()) {
            const QJsonArray pair = h.toArray();
            request.headers.append({ pair.at(0).toString(), pair.at(1).toString() });
        }
        request.body = QByteArray::fromBase64(r.value(QStringLiteral("body_base64")).toString().toLatin1());
        request.parts = r.value(QStringLiteral("parts")).toArray();
        requests_.push_back(std::move(request));
    }
}

} // namespace Qvx::test
