/*
 * Binds the cache cycle to a document object by forwarding hashing and creation to its engine.
 */
#include "previews/src/ObjectComputationCache.h"

#include "previews/src/IObjectPreviewsEngine.h"

namespace Qvx {

ObjectComputationCache::ObjectComputationCache(Object object, IObjectPreviewsEngine* engine)
    : object_(std::move(object))
    , engine_(engine)
{
}

ObjectComputationCache::~ObjectComputationCache() = default;

bool ObjectComputationCache::isValid()
{
    // The object must still belong to a data context; a non-null handle alone is not enough.
    return !object_.isNull() && object_.context() != nullptr;
}

IPreviewsComputation* ObjectComputationCache::createComputation(const PreviewComputationHints& hints)
{
    return engine_->createComputation(object_, hints);
}

uint64_t ObjectComputationCache::stateHash()
{
    return engine_->stateHash(object_);
}

bool ObjectComputationCache::hasEngine() const
{
    return engine_ != nullptr;
}

bool ObjectComputationCache::canCompute()
{
    // The computation works on copies, so the object's fate does not matter here.
    return true;
}

} // namespace Qvx
