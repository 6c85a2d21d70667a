/*
 * Answers a resource's preview request from stored images where it can, and otherwise runs the
 * engine's computation and hands costly results to a background task for saving. The weak
 * references are locked afresh inside the methods that read the resource, so nothing here keeps it
 * alive between calls. Loading and saving use one storage variant, which lets a later request find
 * what an earlier one saved.
 */
#include "previews/src/ResourceComputationCache.h"

#include "datautils/src/PreviewsUtils.h"
#include "previews/src/IResourcePreviewsEngine.h"
#include "previews/src/PreviewsComputingGate.h"
#include "previews/src/StoredPreviews.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceMetaData.h"

#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace Qvx {

ResourceComputationCache::ResourceComputationCache(
    WeakRef<AbstractResource> resource, IResourcePreviewsEngine* engine, WeakRef<PreviewsLocalCache> localCache)
    : resource_(std::move(resource))
    , engine_(engine)
    , localCache_(std::move(localCache))
{
}

ResourceComputationCache::~ResourceComputationCache() = default;

bool ResourceComputationCache::isValid()
{
    return !resource_.isReleased();
}

bool ResourceComputationCache::canCompute()
{
    return !resource_.isReleased();
}

bool ResourceComputationCache::hasEngine() const
{
    return engine_ != nullptr;
}

uint64_t ResourceComputationCache::stateHash()
{
    LockedRef<AbstractResource> resource = resource_.lock();
    if (!resource)
        return 0;
    const QVariant custom = resource->metaData(MetaDataKeys::customPreview(), QImage());
    // The -1 and the empty cache reference go unused, because a custom image makes the load return
    // before it reads either.
    if (!custom.value<QImage>().isNull())
        return uint64_t(loadStoredPreviews(resource.get(), -1, {})[kDefaultPreviewKey].cacheKey());
    return engine_->stateHash(resource.get());
}

IPreviewsComputation* ResourceComputationCache::createComputation(const PreviewComputationHints& hints)
{
    LockedRef<AbstractResource> resource = resource_.lock();
    return engine_->createComputation(resource.get(), hints);
}

bool ResourceComputationCache::compute(
    Results& results, const PreviewComputationHints& hints, IPreviewsComputation* computation)
{
    LockedRef<AbstractResource> resource = resource_.lock();
    if (!resource)
        return false;
    const int variant = storageVariant(computation->cacheVariant());
    results = loadStoredPreviews(resource.get(), variant, localCache_);
    // A stored set that fails to decode also comes back empty and is computed anew.
    if (!results.isEmpty())
        return true;

    // The wait comes before the timer starts, so time spent at the gate does not count towards the
    // storing threshold.
    PreviewsComputingGate::instance().waitUntilOpen();
    QElapsedTimer elapsed;
    elapsed.start();
    const bool wasLoaded = resource->isLoaded();
    results = computation->compute(hints);
    if (!wasLoaded && resource->isLoaded()) {
        // Previews never leave loaded a resource that was not.
        ResourceLockGuard guard(ResourceLockGuard::Write, resource.get(), true, -1);
        if (guard.isLocked())
            resource->unload();
    }
    scaleDown(results, hints.size);
    // The task gets its own copy of the scaled images, so results can go back to the caller
    // without waiting for the save; 49 ms stores nothing, 50 ms does.
    if (isWorthStoring(elapsed.elapsed()))
        QtConcurrent::run(storePreviews, results, resource_, variant, localCache_);
    return true;
}

} // namespace Qvx
