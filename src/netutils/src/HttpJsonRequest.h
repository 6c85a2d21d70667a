#pragma once

#include "netutils/src/HttpRequest.h"

namespace Qvx::NetUtils {

// A request that asks for JSON ("Accept: application/json") and also reports the parsed reply. Its own
// receiver of the inherited `done` is connected first, so receivers of `done(JsonVal)` run before receivers
// connected later to `done(QByteArray)`. Main thread, as every request.
class HttpJsonRequest : public HttpRequest
{
    Q_OBJECT

public:
    explicit HttpJsonRequest(const QUrl& url, QObject* parent = nullptr);

    // As the blocking sends of the base, returning the parsed body: null when the body is empty or not JSON.
    // Callers judge the outcome by `statusCode` and the value's null test.
    JsonVal getJson(int timeoutMs = 0);
    JsonVal postJson(const JsonVal& body, int timeoutMs = 0);
    JsonVal putJson(const JsonVal& body, int timeoutMs = 0);
    JsonVal postJson(MultipartFiller fill, int timeoutMs = 0);
    JsonVal putJson(MultipartFiller fill, int timeoutMs = 0);

signals:
    void done(const Qvx::NetUtils::JsonVal& res);

private slots:
    void finished_(const QByteArray& response);
};

} // namespace Qvx::NetUtils
