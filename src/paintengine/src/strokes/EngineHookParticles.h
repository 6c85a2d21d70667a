#pragma once

#include "paintengine/src/core/EngineHookBase.h"
#include "paintengine/src/strokes/EngineParticleEmitter.h"

#include <vector>

namespace Qvx::PaintEngine {

class EngineObjectBase;

// The hook between a particle emitter and the viewport's particle overlay: gathers the emitter's particle
// batches when stale and keeps them until marked stale again.
class EngineHookParticles : public EngineHookBase
{
public:
    explicit EngineHookParticles(const EngineParticleEmitter* emitter);
    ~EngineHookParticles() override;

    const std::vector<EngineParticleBatch>& particles();
    void markStale() { stale_ = 1; }
    bool isStale() const { return stale_ != 0; }
    const EngineParticleEmitter* emitter() const { return emitter_; }

private:
    const EngineParticleEmitter* emitter_;
    std::vector<EngineParticleBatch> particles_;
    uint8_t stale_ = 1;
};

// The particle hook of an engine object that emits particles, made on first request; null for other objects.
EngineHookParticles* particlesHookOf(EngineObjectBase* object);

} // namespace Qvx::PaintEngine
