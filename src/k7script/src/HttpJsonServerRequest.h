#pragma once

#include <QMap>
#include <QString>
#include <json/value.h>

namespace Qvx::NetUtils {

// One request as a route's handler sees it.
struct HttpJsonServerRequest
{
    QString path; // the request line's second field, query included
    QMap<QString, QString> headers; // names as sent, trimmed values
    Json::Value json; // the body of a POST with a body; null otherwise
    qint32 method = 0; // 0 GET, 1 POST
};

} // namespace Qvx::NetUtils
