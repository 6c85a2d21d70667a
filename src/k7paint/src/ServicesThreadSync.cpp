/*
 * Blocks in sync() until two polled counts reach zero or time runs out, first the loads, then the
 * previews. Both waits share one loop and differ in the count they ask and the step they take
 * between polls.
 */
#include "k7paint/src/ServicesThreadSync.h"

#include "k7applicationstate/src/K7CoreApplication.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourcesLoader.h"
#include "resources/src/ResourcesManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace Qvx {

namespace {

// A missing manager or loader counts as no load pending.
int loaderPendingLoads()
{
    ResourcesManager_* manager = ResourcesManager_::instance();
    ResourcesLoader* loader = manager ? manager->loader() : nullptr;
    return loader ? loader->pendingLoads() : 0;
}

} // namespace

ServicesThreadSync::ServicesThreadSync(Count pendingPreviews)
    : pendingLoads_(loaderPendingLoads)
    , pendingPreviews_(std::move(pendingPreviews))
{
    connect(K7CoreApplication_::instance(), &K7CoreApplication_::projectAboutToLock, this, &ServicesThreadSync::sync);
}

ServicesThreadSync::~ServicesThreadSync() = default;

void ServicesThreadSync::setCounts(Count pendingLoads, Count pendingPreviews)
{
    pendingLoads_ = std::move(pendingLoads);
    pendingPreviews_ = std::move(pendingPreviews);
}

void ServicesThreadSync::setPendingPreviews(Count pendingPreviews)
{
    pendingPreviews_ = std::move(pendingPreviews);
}

void ServicesThreadSync::setTimeout(std::chrono::milliseconds timeout)
{
    timeout_ = timeout;
}

void ServicesThreadSync::sync()
{
    // Each wait starts its own clock, so with the default bound the two together can take about
    // 120 s.
    waitWhilePending(pendingLoads_, QStringLiteral("resource load(s) still running"), [] { QThread::msleep(20); });
    waitWhilePending(pendingPreviews_, QStringLiteral("preview(s) still pending"),
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

void ServicesThreadSync::waitWhilePending(
    const Count& pending, const QString& what, const std::function<void()>& step) const
{
    QElapsedTimer waited;
    waited.start();
    // An empty count function skips the wait. The bound is tested only between steps: with a bound
    // of 50 ms and sleeps of 20 ms, the loop gives up at about 60 ms.
    while (pending && pending() > 0) {
        if (waited.elapsed() >= timeout_.count()) {
            logWarning(QStringLiteral("Application"),
                QStringLiteral("%1 %2 after %3 ms; the project is locked anyway")
                    .arg(pending())
                    .arg(what)
                    .arg(waited.elapsed()));
            return;
        }
        step();
    }
}

} // namespace Qvx
