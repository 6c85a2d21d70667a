#include "resources/src/ResourceOwnership.h"

#include "resources/src/ResourcesManager.h"

#include <unordered_map>

namespace Qvx {

void releaseResource(AbstractResource* resource)
{
    if (!resource)
        return;
    if (ResourcesManager_* manager = ResourcesManager_::instance()) {
        for (AbstractResource* sub : resource->subResources())
            manager->unregisterResource(sub);
        manager->unregisterResource(resource);
    }
    delete resource;
}

void adoptResource(AbstractResource* resource)
{
    const QVariant origin = resource->property("originUrl");
    if (origin.isValid())
        resource->setMetaData(MetaDataKeys::originUrl(), origin);
    const QList<AbstractResource*> subResources = resource->subResources();
    // Sub-resources live and die with their parent (they are its Qt children), so the parent's owner
    // guards them too: their self references share its block.
    const WeakResourcePtr& parent = resource->selfReference();
    for (AbstractResource* sub : subResources) {
        if (!sub->hasSelfReference())
            sub->installSelfReference(WeakResourcePtr(parent.block(), sub));
    }
    if (ResourcesManager_* manager = ResourcesManager_::instance()) {
        manager->registerResource(resource);
        for (AbstractResource* sub : subResources)
            manager->registerResource(sub);
    }
}

namespace detail {
namespace {
std::unordered_map<const OwnerBlock*, int>& heldLocks()
{
    thread_local std::unordered_map<const OwnerBlock*, int> held;
    return held;
}
} // namespace

void noteLockTaken(const OwnerBlock* block)
{
    ++heldLocks()[block];
}

void noteLockDropped(const OwnerBlock* block)
{
    auto& held = heldLocks();
    auto found = held.find(block);
    // A lock moved to another thread and dropped there is simply not tracked.
    if (found != held.end() && --found->second <= 0)
        held.erase(found);
}

bool threadHoldsLock(const OwnerBlock* block)
{
    const auto& held = heldLocks();
    return held.find(block) != held.end();
}
} // namespace detail

} // namespace Qvx
