#pragma once

#include "renderer/src/Compositor.h"

#include <Eigen/Geometry>
#include <cstdint>
#include <memory>

namespace Qvx {

struct LightRay;

namespace K7Renderer {

// How much of the environment's light reaches each visible pixel of the 3-D view, accumulated over frames: one
// batch of light rays per call, each drawn as a depth map seen from the ray and compared with the viewing
// camera's depth. The result lives in scope 0 of the chain's context under integer key 0 (GL_RG16F: red the
// sum of visibility x intensity, green the sum of intensities), where the later passes hand it to the
// materials. The pass draws nothing into the chain's image. GL thread only; the setters are called between
// frames.
class ShadowMask : public Compositor
{
public:
    // The light rays drawn into one shadow map, in texels per side.
    static constexpr uint32_t kShadowMapSize = 1024;

    ShadowMask();
    // Deletes the pass's own textures; the GL context must be current.
    ~ShadowMask() override;

    bool isEnabled() const override;
    int inputUsage() const override;
    int outputUsage() const override;
    int depthUsage() const override;
    GLenum outputFormat(GLenum requested) const override;
    GLenum inputFormat(GLenum outputFormat) const override;
    // The camera's viewport.
    Region damagedRegion(const Region& inputDamage, const Camera& camera, const FrameDescription& frame,
        CompositorContext& context) override;
    // Empty: the pass reads no input.
    Region inputRegion(const Region& outputRegion, const Camera& camera) const override;
    // Restarts when an input changed or the result was lost, then adds one batch while whole batches remain.
    void render(const OglTextureRef& input, const Camera& camera, const FrameDescription& frame,
        const OglTextureRef& output, CompositorContext& context) override;
    void destroyResources(OglUtils::OglContextData& context) override;

    void setEnabled(bool enabled);
    void setParameters(uint64_t lightsPerFrame, float bias, float slopeBias, float jitter, float normalShadowed,
        float normalLit, int32_t mask);
    void invalidate();
    // Re-renders the viewing camera's buffers on every call and advances the frame index handed to the materials.
    void setContinuous(bool continuous);
    // Accumulates nothing unless a restart is due.
    void setPaused(bool paused);
    // The last call accumulated a batch and the pass is enabled: the viewer keeps asking for frames.
    bool isAccumulating() const;

    // Light rays accumulated since the last restart.
    uint64_t processedRays() const;

    // What render hashes to decide on a restart: the target size, the camera's view and projection (without near
    // and far) and the parameters (without lightsPerFrame).
    uint64_t inputsHash(const FrameDescription& frame, const Camera& camera) const;

    // The camera that draws the shadow map of one ray: an orthographic view along the ray (direction d, rotated by
    // `rotation` turns about +Y) fitted to `sceneBounds`, over a kShadowMapSize² viewport.
    static Camera lightCamera(
        const Eigen::Vector3f& direction, float rotation, int32_t mask, const Eigen::AlignedBox3f& sceneBounds);
    // The view part of lightCamera: a look-at from the rotated direction towards the origin, up +Y, with +X as the
    // side axis when the direction is parallel to Y.
    static Eigen::Matrix4f lightView(const Eigen::Vector3f& direction, float rotation);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace K7Renderer
} // namespace Qvx
