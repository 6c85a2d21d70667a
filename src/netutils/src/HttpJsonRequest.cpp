/*
 * Adds JSON parsing on top of HttpRequest, for the signal and for the blocking calls alike.
 * Sending, time-outs and results stay with the base class.
 */
#include "netutils/src/HttpJsonRequest.h"

#include "netutils/src/JsonText.h"

namespace Qvx::NetUtils {

HttpJsonRequest::HttpJsonRequest(const QUrl& url, QObject* parent)
    : HttpRequest(url, parent)
{
    setHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    // A direct connection parses and emits the JSON signal while the base's `done` is still being
    // delivered.
    connect(this, &HttpRequest::done, this, &HttpJsonRequest::finished_, Qt::DirectConnection);
}

void HttpJsonRequest::finished_(const QByteArray& response)
{
    emit done(parseJson(response));
}

JsonVal HttpJsonRequest::getJson(int timeoutMs)
{
    // Parses the returned bytes separately from finished_, which has parsed them for the signal.
    return parseJson(getBlocking(timeoutMs));
}

JsonVal HttpJsonRequest::postJson(const JsonVal& body, int timeoutMs)
{
    return parseJson(postBlocking(body, timeoutMs));
}

JsonVal HttpJsonRequest::putJson(const JsonVal& body, int timeoutMs)
{
    return parseJson(putBlocking(body, timeoutMs));
}

JsonVal HttpJsonRequest::postJson(MultipartFiller fill, int timeoutMs)
{
    return parseJson(postBlocking(std::move(fill), timeoutMs));
}

JsonVal HttpJsonRequest::putJson(MultipartFiller fill, int timeoutMs)
{
    return parseJson(putBlocking(std::move(fill), timeoutMs));
}

} // namespace Qvx::NetUtils
