#pragma once

#include <QString>
#include <functional>

// The application object asks for a crash report through this hook just before it ends the process after
// an escaping exception. The crash reporting installs it at start-up; without it nothing is written. Any
// thread may call requestCrashReport; installing happens once, on the main thread, before the event loop.
namespace Qvx {

using CrashReportRequest = std::function<void(const QString& reason)>;

void setCrashReportRequest(CrashReportRequest request);
// Calls the installed hook, if any, with the failure's description.
void requestCrashReport(const QString& reason);

} // namespace Qvx
