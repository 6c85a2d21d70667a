#include "k7script/src/RemoteScriptRoute.h"

#include "netutils/src/JsonText.h"
#include "k7script/src/ScriptTimeLimit.h"
#include "log/src/LogManager.h"

#include <QByteArray>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

namespace Qvx {

namespace {
NetUtils::HttpResponse errorAnswer(const QString& description, int line)
{
    NetUtils::HttpResponse response;
    response.json["error"]["line"] = line;
    response.json["error"]["description"] = description.toStdString();
    return response;
}

// The script text of the request; false when the body holds something else than a text under "js".
bool scriptText(const Json::Value& json, QString& text)
{
    text.clear();
    if (json.isNull())
        return true;
    if (!json.isObject())
        return false;
    const Json::Value& js = json["js"];
    if (js.isNull())
        return true;
    if (!js.isString())
        return false;
    // Lenient: characters outside the alphabet are skipped. The script ends at the first zero byte.
    QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(js.asString()));
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    text = QString::fromUtf8(bytes);
    return true;
}

// The first line of the script that is not blank, shortened, for the log to name the script by.
QString firstLine(const QString& script)
{
    constexpr int longest = 120;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        return trimmed.size() > longest ? trimmed.left(longest) + QStringLiteral("…") : trimmed;
    }
    return QString();
}

NetUtils::HttpResponse stoppedAnswer(const QString& script, const ScriptTimeLimit& limit)
{
    logError(QStringLiteral("Plugin"),
        QStringLiteral("The script starting with '%1' ran longer than its time limit of %2 and was stopped.")
            .arg(firstLine(script), limit.text()));
    return errorAnswer(
        QStringLiteral("The script ran longer than its time limit of %1 and was stopped.").arg(limit.text()), 0);
}
} // namespace

const QString& remoteScriptPath()
{
    static const QString path = QStringLiteral("/run.json");
    return path;
}

NetUtils::HttpResponse runJson(
    QQmlEngine& engine, QObject* scope, const NetUtils::HttpJsonServerRequest& request, int timeLimitMs)
{
    QString script;
    if (!scriptText(request.json, script))
        return errorAnswer(QStringLiteral("Invalid request: 'js' must be a Base64 string"), 0);

    // The value's conversion runs script too (a toJSON), so the limit covers both.
    const ScriptTimeLimit limit(engine, timeLimitMs);
    QQmlExpression expression(engine.rootContext(), scope, script);
    const QVariant result = expression.evaluate();
    if (limit.expired())
        return stoppedAnswer(script, limit);
    if (expression.hasError()) {
        const QQmlError error = expression.error();
        logError(QStringLiteral("Plugin"), error.toString());
        return errorAnswer(error.toString(), error.line());
    }

    // The engine's own JSON.stringify, looked up at each request as a script calling it would: it gives
    // undefined for undefined and functions, "null" for null and non-finite numbers, and those answer "{}".
    // Called directly, since compiling a wrapper function for each request would double the request's cost.
    QJSValue stringify = engine.globalObject().property(QStringLiteral("JSON")).property(QStringLiteral("stringify"));
    const QJSValue text = stringify.call({ engine.toScriptValue(result) });
    if (limit.expired())
        return stoppedAnswer(script, limit);
    NetUtils::HttpResponse response;
    if (text.isError()) {
        // A value whose conversion throws (a throwing toJSON) answers as a failed script does, with no line.
        const QString description = text.toString();
        logError(QStringLiteral("Plugin"), description);
        return errorAnswer(description, 0);
    }
    const bool value = text.isString() && text.toString() != QLatin1String("null");
    NetUtils::parseJson(value ? text.toString().toUtf8() : QByteArrayLiteral("{}"), response.json);
    return response;
}

} // namespace Qvx
