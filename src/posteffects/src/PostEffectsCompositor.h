#pragma once

// The 3D view's post-effects pass, between the scene and the interface: it hands the scene image and depth and
// the camera's perspective to the manager's bridge. Float, half-float and GL_SRGB8_ALPHA8 targets are written
// directly; any other target gets the linear result of a half-float texture of its size (kept between frames)
// through the linear-to-sRGB program. While the engine is not ready the pass draws its input unchanged, so the
// view never shows an unwritten texture. GL thread of the viewers only.

#include "renderer/src/Compositor.h"

#include <memory>

namespace Qvx {

class PostEffectsCompositor : public K7Renderer::Compositor
{
public:
    PostEffectsCompositor();
    ~PostEffectsCompositor() override;

    // While the manager exists and its switch is on.
    bool isEnabled() const override;
    int inputUsage() const override;
    int outputUsage() const override;
    int depthUsage() const override;
    GLenum outputFormat(GLenum requested) const override;
    GLenum inputFormat(GLenum outputFormat) const override;
    K7Renderer::Region damagedRegion(const K7Renderer::Region& inputDamage, const K7Renderer::Camera& camera,
        const K7Renderer::FrameDescription& frame, K7Renderer::CompositorContext& context) override;
    K7Renderer::Region inputRegion(
        const K7Renderer::Region& outputRegion, const K7Renderer::Camera& camera) const override;
    void render(const K7Renderer::OglTextureRef& input, const K7Renderer::Camera& camera,
        const K7Renderer::FrameDescription& frame, const K7Renderer::OglTextureRef& output,
        K7Renderer::CompositorContext& context) override;
    void releaseResources(OglUtils::OglContextData& context) override;
    void destroyResources(OglUtils::OglContextData& context) override;

    // Textures made by the converting path since construction (tests count them).
    int texturesMade() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
