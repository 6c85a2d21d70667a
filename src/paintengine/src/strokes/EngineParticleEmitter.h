#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {

class EngineHookParticles;

// One batch of particles of an emitter's stamp evaluator: positions (three floats each) and optional texture
// coordinates (two floats each), with their strides in bytes.
struct EngineParticleBatch
{
    uint32_t count = 0;
    const float* positions = nullptr;
    uint32_t positionStride = 0;
    const float* uvs = nullptr;
    uint32_t uvStride = 0;
};

// What the particle hook asks of the emitter that turns a particle simulation into stamps: the particle
// batches of its evaluators over 3-D stamp pages. The emitter owns its hook, made on first request.
class EngineParticleEmitter
{
public:
    EngineParticleEmitter();
    virtual ~EngineParticleEmitter();

    virtual void appendParticleBatches(std::vector<EngineParticleBatch>& out) const = 0;

    EngineHookParticles& particlesHook();
    EngineHookParticles* existingParticlesHook() const { return hook_.get(); }

private:
    std::unique_ptr<EngineHookParticles> hook_;
};

} // namespace Qvx::PaintEngine
