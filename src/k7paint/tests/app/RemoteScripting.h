#pragma once

// Scripts sent to a running application over its loopback "/run.json" route, as an outside tool sends them.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace Qvx::apptest {

// The remote-scripting server's port, fixed in the application.
constexpr int kRemoteScriptingPort = 60041;

// Whether a program on this machine listens on the remote-scripting port: other test runs of the application
// (other builds share the machine) may hold it for their ten seconds.
inline bool remoteScriptingPortTaken()
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
        { QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("--max-time"),
            QStringLiteral("2"), QStringLiteral("http://127.0.0.1:%1/").arg(kRemoteScriptingPort) });
    curl.waitForFinished(5000);
    return curl.exitCode() != 7; // curl's "failed to connect"
}

// Waits until no other run holds the port, so that the application about to start gets it.
inline bool waitForRemoteScriptingPort()
{
    for (int i = 0; i < 120 && remoteScriptingPortTaken(); ++i)
        QThread::msleep(500);
    return !remoteScriptingPortTaken();
}

// What the running application answers on `port`'s "/run.json" for `script`: the JSON text of its value, or
// of {"error": ...} when it threw. Empty when nothing answered within `timeoutMs`.
inline QString postScriptTo(int port, const QByteArray& script, int timeoutMs = 10000)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
        { QStringLiteral("-s"), QStringLiteral("--max-time"), QString::number(timeoutMs / 1000 + 1),
            QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("-d"),
            QStringLiteral("{\"js\":\"%1\"}").arg(QString::fromLatin1(script.toBase64())),
            QStringLiteral("http://127.0.0.1:%1/run.json").arg(port) });
    curl.waitForFinished(timeoutMs + 2000);
    return QString::fromUtf8(curl.readAllStandardOutput()).trimmed();
}

// The same on the remote-scripting port.
inline QString postScript(const QByteArray& script, int timeoutMs = 10000)
{
    return postScriptTo(kRemoteScriptingPort, script, timeoutMs);
}

// `text` as a JavaScript string literal, for a script.
inline QString quoted(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// The value of a script's answer; undefined when it is no JSON.
inline QJsonValue answerOf(const QString& answer)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArrayLiteral("[") + answer.toUtf8() + "]");
    return document.isArray() ? document.array().at(0) : QJsonValue(QJsonValue::Undefined);
}

} // namespace Qvx::apptest
