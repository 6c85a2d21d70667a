#pragma once

#include "paintengine/src/strokes/EngineParticleEmitter.h"
#include "renderer/src/SimpleRenderable.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Qvx {

class EngineIntegration;
class Object;

namespace ecs {
struct World;
}

// The engine's particle batches: positions (three floats each) and optional texture coordinates (two floats
// each), strides in bytes.
using ParticleBatch = PaintEngine::EngineParticleBatch;

// Reads the engine's mirror of the physics emitter `uid`: false when the engine holds none; otherwise calls
// `visit` for each of its particle batches while it holds the mirror, and returns true.
using EmitterMirrorReader = std::function<bool(uint64_t uid, const std::function<void(const ParticleBatch&)>& visit)>;

// The live particles of a particle brush's stroke, drawn as small soft white dots: in the 3D view at their
// world positions, in the texture view at their texture coordinates. After each finished engine frame it reads
// the particles of the edited physics stroke; before each redraw the viewer hands it the tool and the display
// settings ("particleOpacity", "particleSizeCoef"). The paint viewer core owns one for all its viewers and
// redraws them on `updateViewers`. GUI thread only; it draws with the viewer's GL context current, and is
// destroyed with it current (it owns GL objects).
class ParticlesPreview : public QObject, public K7Renderer::SimpleRenderable
{
    Q_OBJECT

public:
    explicit ParticlesPreview(ecs::World& world);
    ~ParticlesPreview() override;

    // Watches the integration's status: each finished frame reads the particles again.
    void setEngineIntegration(const std::shared_ptr<EngineIntegration>& integration);
    // The engine's emitter mirrors; without a reader no particle is ever found.
    void setMirrorReader(EmitterMirrorReader reader);
    // The brush's "brushSize" times the size coefficient, and its "brushSizeSpace"; a failed read is logged on
    // "ParticlesPreview" and keeps what was read before it.
    void updateFromTool(const Object& tool, float particleOpacity, float particleSizeCoefficient);
    // Reads the particles of the physics emitter of `action` (a tool), as after a finished frame: the lists
    // are emptied when it is none.
    void readParticles(const Object& action);

    // x, y, z of each particle; u, v, 0 of each that has texture coordinates.
    const std::vector<float>& positions3D() const;
    const std::vector<float>& positions2D() const;
    // Vertices the buffer holds room for; 0 before the first draw.
    uint32_t bufferCapacity() const;
    float toolSize() const;
    float opacity() const;
    int32_t brushSizeSpace() const;

signals:
    void updateViewers();

protected:
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
