#pragma once

#include <QtGlobal>
#include <json/value.h>

namespace Qvx::NetUtils {

// What a route's handler answers: the body and the status written in the status line.
struct HttpResponse
{
    Json::Value json;
    qint32 status = 200;
};

} // namespace Qvx::NetUtils
