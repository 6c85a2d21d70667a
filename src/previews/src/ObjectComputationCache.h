#pragma once

#include "data/src/Object.h"
#include "previews/src/IComputationCache.h"

namespace Qvx {

class IObjectPreviewsEngine;

// The computation cache of a document object. The handle is only used on the main thread: the computation
// holds copies of what it needs, so the Preview Thread never reads the object.
class ObjectComputationCache : public IComputationCache
{
public:
    ObjectComputationCache(Object object, IObjectPreviewsEngine* engine);
    ~ObjectComputationCache() override;

    bool isValid() override;
    IPreviewsComputation* createComputation(const PreviewComputationHints& hints) override;
    uint64_t stateHash() override;
    bool hasEngine() const override;
    bool canCompute() override;

    const Object& object() const { return object_; }

private:
    Object object_;
    IObjectPreviewsEngine* engine_;
};

} // namespace Qvx
