#pragma once

#include "resources/src/AbstractResource.h"

#include <QObject>
#include <atomic>

namespace Qvx {

// Loads resources on the thread it lives on (the "Loading Thread") and tells each requester, on the
// requester's own thread, once the content is in memory. `load` may be called from any thread; the
// resource stays pinned from the request until its receiver has been called.
//
// A requester whose thread never runs an event loop (a thread-pool worker, a plain std::thread) could never
// receive its queued completion, and the pin would never be dropped: such a request loads without
// notification and pins nothing.
class ResourcesLoader : public QObject
{
    Q_OBJECT

public:
    ResourcesLoader();
    ~ResourcesLoader() override;

    // `member` is a SLOT() or SIGNAL() signature of `receiver` taking one Qvx::WeakResourcePtr; both may be
    // null (no notification). A member that cannot be connected is not an error: the load still happens.
    void load(const WeakResourcePtr& resource, QObject* receiver, const char* member);
    int pendingLoads() const;
    // Polls every 20 ms. Never call it on the loading thread itself.
    void waitForPendingLoads() const;

signals:
    void resourceLoaded(Qvx::WeakResourcePtr resource);

private slots:
    void load_(Qvx::WeakResourcePtr resource);

private:
    std::atomic<int> pending_ { 0 };
};

} // namespace Qvx
