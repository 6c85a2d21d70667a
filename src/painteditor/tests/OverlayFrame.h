#pragma once

// A viewer's frame for overlay tests: a GL context, an RGBA8 target of the viewer's size, a world with one
// viewer camera (3D: perspective from +Z; 2D: orthographic with a zoom) and the renderer's camera pass that
// draws every renderable the camera's mask sees. Pixels are read back with y down, as the widget counts them.

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"
#include "oglutils/src/ScreenQuad.h"
#include "renderer/src/Camera.h"
#include "renderer/src/CameraRenderer.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/Mask.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "PrivateGlContext.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx {

class OverlayFrame
{
public:
    // 4 for the 3D viewer's camera, 8 for the 2D viewer's; the camera also sees that viewer's overlay bit (16 or
    // 32), as the viewers' cameras do.
    OverlayFrame(int width, int height, uint32_t viewerBits)
        : width_(width)
        , height_(height)
    {
        if (!gl_.isValid() || !OglUtils::initializeGl())
            return;
        context_ = std::make_unique<OglUtils::OglContextData>();
        target_ = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
            { uint32_t(width), uint32_t(height), OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
        target_.setTextureData();
        camera_ = std::make_unique<ecs::ScopedEntity>(world);
        const bool is2D = (viewerBits & 8u) != 0;
        if (is2D) {
            K7Renderer::addCamera2D(*camera_, viewerBits | 32u);
            cameraComponent().setProjection(K7Renderer::makeOrthographic(-1.f, 1.f, -1.f, 1.f, -10.f, 10.f));
            world.registry.get<ecs::Transform2D>(camera_->entity()).z = 1.f;
        } else {
            K7Renderer::addCamera3D(*camera_, viewerBits | 16u);
            cameraComponent().setProjection(
                K7Renderer::makePerspective(0.8f, float(width) / float(height), 0.1f, 100.f));
            world.registry.get<ecs::Transform3D>(camera_->entity()).local(2, 3) = 5.f;
        }
        cameraComponent().viewport = ecs::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(width, height));
        valid_ = true;
    }

    ~OverlayFrame()
    {
        if (!valid_)
            return;
        camera_.reset();
        OGLHelpers::releaseScreenQuad();
        glDeleteTextures(1, &target_.id);
        context_.reset();
    }

    bool isValid() const { return valid_; }
    // Makes the frame's context current again (after work in another context).
    bool makeCurrent() { return gl_.makeCurrent(); }
    QString error() const { return gl_.error(); }
    ecs::EntityRef camera() const { return camera_->ref(); }
    ecs::Camera& cameraComponent() { return world.registry.get<ecs::Camera>(camera_->entity()); }
    OglUtils::OglContextData& context() { return *context_; }

    // Clears to `background` and renders the camera.
    void render(const std::array<float, 4>& background = { 1.f, 1.f, 1.f, 1.f })
    {
        paint(background, [this](OglUtils::OglContextData& context) {
            K7Renderer::renderCameras(0xFFFFFFFFu, K7Renderer::RenderFilter(), world, 1.f, target_, context);
        });
    }

    // Clears to `background`, lets `draw` draw into the target and reads it back.
    template <typename Draw> void paint(const std::array<float, 4>& background, Draw&& draw)
    {
        context_->framebufferBinder.attachTextures(target_, 0, OglUtils::OglTexture {});
        const float ratio[2] = { 1.f, 1.f };
        K7Renderer::FrameDescription(target_.desc, ratio).clear(*context_, background.data(), 1.f, GL_COLOR_BUFFER_BIT);
        draw(*context_);
        glFinish();
        pixels_.assign(size_t(width_ * height_ * 4), 0);
        glBindTexture(GL_TEXTURE_2D, target_.id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Channel c of the widget pixel (x, y), y down.
    int at(int x, int y, int c = 0) const { return pixels_[size_t(((height_ - 1 - y) * width_ + x) * 4 + c)]; }

    // The pixels of row y (y down) whose channel 0 lies below `threshold`: their first and last x, or (-1, -1).
    std::array<int, 2> darkSpan(int y, int threshold) const
    {
        std::array<int, 2> span { -1, -1 };
        for (int x = 0; x < width_; ++x)
            if (at(x, y) < threshold) {
                if (span[0] < 0)
                    span[0] = x;
                span[1] = x;
            }
        return span;
    }

    ecs::World world;

private:
    test::PrivateGlContext gl_;
    int width_;
    int height_;
    bool valid_ = false;
    std::unique_ptr<OglUtils::OglContextData> context_;
    OglUtils::OglTexture target_;
    std::unique_ptr<ecs::ScopedEntity> camera_;
    std::vector<uint8_t> pixels_;
};

} // namespace Qvx
