#pragma once

#include <QMetaType>
#include <json/value.h>

namespace Qvx::NetUtils {

// The JSON value of every web client. Registered as a meta type under "Qvx::NetUtils::JsonVal" and "JsonVal"
// by the network manager, so it travels through queued connections and signatures written with either name.
using JsonVal = Json::Value;

} // namespace Qvx::NetUtils

Q_DECLARE_METATYPE(Qvx::NetUtils::JsonVal)
