#pragma once

#include "netutils/src/JsonVal.h"

#include <QByteArray>

namespace Qvx::NetUtils {

// JSON text as the HTTP JSON server reads and writes it: comments allowed and not kept, text after the value
// ignored; written compact, on one line, members in name order, non-ASCII escaped.

// False for text that is not JSON, nested too deep included; `value` is then null.
bool parseJson(const QByteArray& text, Json::Value& value);
// The value of a reply body: null for an empty or malformed body, which callers test for.
JsonVal parseJson(const QByteArray& text);
// Without a line feed.
QByteArray toCompactJson(const Json::Value& value);

} // namespace Qvx::NetUtils
