/*
 * Keeps one process-wide crash report hook behind a mutex.
 */
#include "k7paint/src/CrashReportRequest.h"

#include <QMutex>
#include <QMutexLocker>

namespace Qvx {

namespace {
QMutex& requestMutex()
{
    static QMutex mutex;
    return mutex;
}
CrashReportRequest& installedRequest()
{
    static CrashReportRequest request;
    return request;
}
} // namespace

void setCrashReportRequest(CrashReportRequest request)
{
    QMutexLocker lock(&requestMutex());
    installedRequest() = std::move(request);
}

void requestCrashReport(const QString& reason)
{
    // The hook is copied under the lock but called after its release: QMutex is not recursive, so
    // a hook that came back here would block forever.
    CrashReportRequest request;
    {
        QMutexLocker lock(&requestMutex());
        request = installedRequest();
    }
    if (request)
        request(reason);
}

} // namespace Qvx
