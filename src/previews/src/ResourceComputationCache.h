#pragma once

#include "previews/src/IComputationCache.h"
#include "previews/src/ResourceLocalCacheKey.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/WeakRef.h"

#include <chrono>

namespace Qvx {

class IResourcePreviewsEngine;

// The computation cache of a resource. The resource and the local cache are reached through weak references,
// locked for each use: work whose target is gone is skipped. A computation first tries the stored previews;
// one that computes for 50 ms or more stores its images on Qt's global thread pool.
class ResourceComputationCache : public IComputationCache
{
public:
    ResourceComputationCache(
        WeakRef<AbstractResource> resource, IResourcePreviewsEngine* engine, WeakRef<PreviewsLocalCache> localCache);
    ~ResourceComputationCache() override;

    bool isValid() override;
    IPreviewsComputation* createComputation(const PreviewComputationHints& hints) override;
    uint64_t stateHash() override;
    bool hasEngine() const override;
    bool compute(Results& results, const PreviewComputationHints& hints, IPreviewsComputation* computation) override;
    bool canCompute() override;

    // Computations at least this long are stored.
    static constexpr std::chrono::milliseconds kStoreThreshold { 50 };
    static bool isWorthStoring(qint64 elapsedMs) { return elapsedMs >= kStoreThreshold.count(); }

private:
    WeakRef<AbstractResource> resource_;
    IResourcePreviewsEngine* engine_;
    WeakRef<PreviewsLocalCache> localCache_;
};

} // namespace Qvx
