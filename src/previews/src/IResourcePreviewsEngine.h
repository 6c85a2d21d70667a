#pragma once

#include <cstdint>

namespace Qvx {

class AbstractResource;
class IPreviewsComputation;
struct PreviewComputationHints;

// Previews a kind of resource. Both operations run on the main thread; the resource may be null when it
// vanished before the call.
class IResourcePreviewsEngine
{
public:
    virtual ~IResourcePreviewsEngine() = default;
    virtual uint64_t stateHash(AbstractResource* resource) = 0;
    virtual IPreviewsComputation* createComputation(AbstractResource* resource, const PreviewComputationHints& hints)
        = 0;
};

} // namespace Qvx
