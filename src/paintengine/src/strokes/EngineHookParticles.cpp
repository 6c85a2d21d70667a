/*
 * Creates an emitter's particle hook on first request and gathers its batches again when they are
 * marked stale.
 */
#include "paintengine/src/strokes/EngineHookParticles.h"

#include "paintengine/src/core/EngineObjectBase.h"

namespace Qvx::PaintEngine {

EngineParticleEmitter::EngineParticleEmitter() = default;
EngineParticleEmitter::~EngineParticleEmitter() = default;

EngineHookParticles& EngineParticleEmitter::particlesHook()
{
    // The emitter owns the hook, and the hook points back to it without owning it.
    if (!hook_) {
        hook_ = std::make_unique<EngineHookParticles>(this);
    }
    return *hook_;
}

EngineHookParticles::EngineHookParticles(const EngineParticleEmitter* emitter)
    : emitter_(emitter)
{
}

EngineHookParticles::~EngineHookParticles()
{
    // The array goes first, then the weak references are cut by the base.
    std::vector<EngineParticleBatch>().swap(particles_);
}

const std::vector<EngineParticleBatch>& EngineHookParticles::particles()
{
    if (stale_) {
        particles_.clear();
        // Cleared before gathering, so a stale mark set during the call survives.
        stale_ = 0;
        if (emitter_) {
            emitter_->appendParticleBatches(particles_);
        }
    }
    return particles_;
}

EngineHookParticles* particlesHookOf(EngineObjectBase* object)
{
    // The cast gives null for a null object too.
    auto* emitter = dynamic_cast<EngineParticleEmitter*>(object);
    return emitter ? &emitter->particlesHook() : nullptr;
}

} // namespace Qvx::PaintEngine
