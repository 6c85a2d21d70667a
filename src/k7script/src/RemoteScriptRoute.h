#pragma once

// The route "/run.json": another program on this machine runs JavaScript inside a plug-in and reads the result
// as JSON. The body's "js" holds the script in Base64; it is evaluated as a QML expression in the engine's root
// context with `scope` as scope object, so it reaches what that plug-in's scripts reach.
//
// Main thread only: the script runs to its end (or its time limit) before the answer is written.

#include "k7script/src/HttpJsonServerRequest.h"
#include "k7script/src/HttpResponse.h"
#include "k7script/src/ScriptTimeLimit.h"

#include <QString>

class QObject;
class QQmlEngine;

namespace Qvx {

const QString& remoteScriptPath();

// Status 200 always. The answer is the script's value as JSON ("{}" for undefined, null, a function or a
// number that is not finite), or {"error":{"description":…,"line":…}} when the script fails, logged on
// "Plugin" too. A script still running after `timeLimitMs` (the setting unless given; 0: no limit) is stopped
// and fails so, its first line logged.
NetUtils::HttpResponse runJson(QQmlEngine& engine, QObject* scope, const NetUtils::HttpJsonServerRequest& request,
    int timeLimitMs = ScriptTimeLimit::configuredMilliseconds());

} // namespace Qvx
