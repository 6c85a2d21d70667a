#pragma once

#include <cstdint>

namespace Qvx {

class IPreviewsComputation;
class Object;
struct PreviewComputationHints;

// Previews a kind of document object. Both operations run on the main thread and may throw DataException
// for an object of another class.
class IObjectPreviewsEngine
{
public:
    virtual ~IObjectPreviewsEngine() = default;
    // Changes whenever the object's appearance may have changed.
    virtual uint64_t stateHash(const Object& object) = 0;
    // A new computation owned by the caller, holding copies of what the Preview Thread needs.
    virtual IPreviewsComputation* createComputation(const Object& object, const PreviewComputationHints& hints) = 0;
};

} // namespace Qvx
