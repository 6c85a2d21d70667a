#pragma once

#include <QString>

namespace Qvx {

namespace ProjectLog {

// The channels of the project layer.
QString projectChannel(); // "Project"
QString applicationChannel(); // "Application"

void debugInfo(const QString& channel, const QString& message);
void debugError(const QString& channel, const QString& message);
// Translated in the context of the project.
QString tr(const char* text);

// Logs the exception being handled and every exception nested in it, outermost first: one debug error
// line per level with the type name (the wrapped one, for a level thrown with std::throw_with_nested) and the
// message; "unknown exception" for anything else. Call from
// inside a catch block only.
void logCurrentExceptionChain(const QString& channel);
// The message of the innermost exception nested in the one being handled: what went wrong, where the outer
// levels only say what was being done. Call from inside a catch block only.
QString currentExceptionCause();

} // namespace ProjectLog

} // namespace Qvx
