#pragma once

namespace Qvx::PaintEngine {

// An object whose deletion must wait for the engine's GL thread (mesh caches and other GPU-backed objects of
// mirrors): it goes to the back end's deferred-deletion queue and is deleted there through this destructor.
class EngineDeferredObject
{
public:
    virtual ~EngineDeferredObject() = default;
};

} // namespace Qvx::PaintEngine
