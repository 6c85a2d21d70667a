#pragma once

// Scripts sent to a running application over its loopback "/run.json" route, as an outside tool sends them.

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace Qvx::apptest {

// The application listens for scripts on 60041 unless LIMNEX_REMOTE_SCRIPTING_PORT gives another port. Every
// application a test program starts gets this program's own port through PrivateHome::environment(): a port
// that was free when first asked for, kept for the program's life. So test programs running side by side,
// and whatever else on the machine uses 60041, never reach each other's application.
constexpr const char* kRemoteScriptingPortVariable = "LIMNEX_REMOTE_SCRIPTING_PORT";

inline int remoteScriptingPort()
{
    static const int port = [] {
        QTcpServer probe;
        // A port nobody listens on now, drawn at random from the kernel's ephemeral range.
        return probe.listen(QHostAddress::LocalHost, 0) ? int(probe.serverPort()) : 60041;
    }();
    return port;
}

inline QString remoteScriptingUrl(const QString& path = QStringLiteral("/run.json"))
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(remoteScriptingPort()).arg(path);
}

// Whether a program listens on this program's remote-scripting port: an application of an earlier test of this
// program may still be ending.
inline bool remoteScriptingPortTaken()
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(remoteScriptingPort()));
    const bool taken = client.waitForConnected(2000);
    client.abort(); // no request: the application would log one that has no route
    return taken;
}

// Waits until nothing holds the port, so that the application about to start gets it.
inline bool waitForRemoteScriptingPort()
{
    QElapsedTimer clock;
    clock.start();
    while (remoteScriptingPortTaken()) {
        if (clock.hasExpired(60000))
            return false;
        QThread::msleep(200);
    }
    return true;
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

// The same on this program's remote-scripting port.
inline QString postScript(const QByteArray& script, int timeoutMs = 10000)
{
    return postScriptTo(remoteScriptingPort(), script, timeoutMs);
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

// Where the running application shows a widget on the screen, found by name as `__internal__.qt.screenGeometry`
// finds it: the widget `name` (object name, accessible name, class, text or menu title; empty for any), or its
// entry `item` (a menu's action, a view's row, a named descendant). Null when nothing shown matches.
inline QRect shownGeometry(const QString& name, const QString& item = QString())
{
    const QJsonObject rect = answerOf(
        postScript(QStringLiteral("__internal__.qt.screenGeometry(%1, %2)").arg(quoted(name), quoted(item)).toUtf8()))
                                 .toObject();
    if (rect.isEmpty())
        return QRect();
    return QRect(rect.value(QStringLiteral("x")).toInt(), rect.value(QStringLiteral("y")).toInt(),
        rect.value(QStringLiteral("width")).toInt(), rect.value(QStringLiteral("height")).toInt());
}

// The same, once it shows: null when it did not within `timeoutMs`.
inline QRect waitForShown(const QString& name, const QString& item = QString(), int timeoutMs = 60000)
{
    QRect rect;
    QElapsedTimer clock;
    clock.start();
    while ((rect = shownGeometry(name, item)).isNull() && !clock.hasExpired(timeoutMs))
        QThread::msleep(200);
    return rect;
}

} // namespace Qvx::apptest
