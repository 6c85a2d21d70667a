#pragma once

#include <cstdint>

namespace Qvx {

// How many particles the paint engine still simulates for a physics emitter of the document: the sum over the
// evaluators of the engine's mirror of that emitter, 0 once the simulation has died out or when the engine has no
// mirror of it. The edition delegates ask it whether a particle stroke has settled. Main thread only; the engine
// guards its own state while it is read.
class ILiveParticleCount
{
public:
    virtual ~ILiveParticleCount() = default;

    // `emitterUid`: the uid of a "DataEmitterPhysics" object.
    virtual uint64_t liveParticleCount(uint64_t emitterUid) const = 0;
};

} // namespace Qvx
