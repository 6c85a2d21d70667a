#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

namespace Qvx::test {

// The scripted web service of mocks/online_mock.py, run as a child process for one test: it listens on
// 127.0.0.1, answers each path as scripted and reports every request it received. Test thread only.
class OnlineMock
{
public:
    // One request as the mock received it.
    struct Request
    {
        QString method;
        QString path;
        QString query;
        QList<QPair<QString, QString>> headers;
        QByteArray body;
        QJsonArray parts;
        // The first value of a header, case-insensitive; empty when absent.
        QString header(const QString& name) const;
        bool hasHeader(const QString& name) const;
    };

    // With `tlsCertificate` and `tlsKey`, the mock speaks https.
    explicit OnlineMock(const QString& tlsCertificate = {}, const QString& tlsKey = {});
    ~OnlineMock();
    OnlineMock(const OnlineMock&) = delete;
    OnlineMock& operator=(const OnlineMock&) = delete;

    // 0 when the mock did not start.
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (or https).
    QString baseUrl() const;
    QString url(const QString& path) const { return baseUrl() + path; }

    // Scripts the reply of one path (keys as in online_mock.py) and returns once the mock applies it.
    bool script(const QString& path, const QJsonObject& reply);

    // Every request received so far, waiting up to `timeoutMs` for at least `count` of them.
    const std::vector<Request>& requests(int count = 0, int timeoutMs = 10000);

private:
    void readLines();

    QProcess process_;
    bool tls_;
    int port_ = 0;
    int acks_ = 0;
    int scripted_ = 0;
    QByteArray pending_;
    std::vector<Request> requests_;
};

} // namespace Qvx::test
