#pragma once

#include "data/src/Object.h"
#include "renderer/src/Compositor.h"

#include <Eigen/Geometry>
#include <cstdint>
#include <functional>
#include <memory>

namespace Qvx {

// The pass of the viewport's chain that draws the 3-D scene: the renderables of the camera, lit with the shadow
// mask, with optional screen-space subsurface scattering and temporal accumulation. The viewer adds it as a kept
// pass and tells it what changed between frames (a world box, a rectangle of the flat view, or everything), so
// that a frame redraws only the pixels that can differ. Its two settings are read on every use from the root of
// the post-effects document. GL thread only, the viewer's calls included; no lock.
class SceneRender : public K7Renderer::Compositor
{
public:
    // The root object of the open project's post-effects document; a null object when there is none.
    using PostEffectsSource = std::function<Object()>;
    using UvRect = Eigen::AlignedBox2f;

    // Without a source both settings count as disabled.
    explicit SceneRender(PostEffectsSource postEffects = PostEffectsSource());
    ~SceneRender() override;

    bool isEnabled() const override;
    int inputUsage() const override;
    int outputUsage() const override;
    int depthUsage() const override;
    // GL_RGBA16F under temporal accumulation, else GL_RGBA8 becomes GL_SRGB8_ALPHA8.
    GLenum outputFormat(GLenum requested) const override;
    GLenum inputFormat(GLenum outputFormat) const override;
    // The changed part of the viewport, in its logical pixels: the projected UV rectangle, else the projected
    // world box; the whole viewport after invalidate, a settings change, an item that always redraws, a box
    // reaching the far plane or behind the eye, or a change that projects off screen.
    K7Renderer::Region damagedRegion(const K7Renderer::Region& inputDamage, const K7Renderer::Camera& camera,
        const K7Renderer::FrameDescription& frame, K7Renderer::CompositorContext& context) override;
    // Empty: the pass reads no input.
    K7Renderer::Region inputRegion(
        const K7Renderer::Region& outputRegion, const K7Renderer::Camera& camera) const override;
    // Draws the frame within its scissor box and consumes the recorded changes.
    void render(const K7Renderer::OglTextureRef& input, const K7Renderer::Camera& camera,
        const K7Renderer::FrameDescription& frame, const K7Renderer::OglTextureRef& output,
        K7Renderer::CompositorContext& context) override;
    void destroyResources(OglUtils::OglContextData& context) override;

    void invalidate();
    void addDirtyBox(const Eigen::AlignedBox3f& box);
    void addDirtyUvRect(const UvRect& rect);
    bool isClean() const;
    void setSubsurfaceScatteringDisabled(bool disabled);
    void setAccumulationSuspended(bool suspended);
    bool isTemporalAntialiasingEnabled() const;
    // Temporal accumulation is on and has not reached its frame count: the viewer keeps asking for frames.
    bool isAccumulating() const;
    // Before such a frame: redraws everything, unless the viewer suspended the accumulation.
    void continueAccumulation();

    // Frames blended into the output since the accumulation last restarted.
    int32_t accumulatedFrames() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
