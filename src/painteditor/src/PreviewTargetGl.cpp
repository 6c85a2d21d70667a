/*
 * Draws one preview frame into textures the caller supplies, by one of three paths: a text message
 * over the background, a renderer drawing straight into the target, or a renderer drawing into an
 * offscreen texture that a presentation pass then copies to the target. The offscreen texture, the
 * overlay and the pass are made when first needed, kept between frames and dropped in release.
 * Each path detaches its textures from the shared framebuffer binder when its drawing ends.
 */
#include "painteditor/src/PreviewTargetGl.h"

#include "oglutils/src/GuiOverlay.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglTexture.h"
#include "painteditor/src/PreviewRenderer.h"
#include "painteditor/src/ResultPresentationPass.h"

#include <QPainter>
#include <climits>

namespace Qvx {

namespace {

constexpr uint32_t kImmutable = 2;

void bindAndClear(OglUtils::OglContextData& data, const OglUtils::OglTexture& color, const OglUtils::OglTexture& depth,
    const std::array<float, 4>& background)
{
    data.framebufferBinder.attachTextures(color, 0, depth);
    OglUtils::OglStates states;
    data.framebuffer.setupStates(states);
    // A depth texture with id 0 means there is none, so both the depth test and the depth clear
    // are left out.
    states.set(OglUtils::OglStates::DepthTest, depth.id != 0);
    data.setStates(states);
    data.clear(background, 1.f, depth.id != 0 ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
}

} // namespace

struct PreviewTargetGl::Impl_
{
    OglUtils::OglTexture offscreen;
    ImageOverlay overlay;
    std::unique_ptr<ResultPresentationPass> pass;

    void ensureOffscreen(uint32_t width, uint32_t height, GLenum format)
    {
        OglUtils::OglTextureDesc wanted;
        wanted.width = width;
        wanted.height = height;
        wanted.flags = kImmutable;
        wanted.internalFormat = format;
        // A resize or a switch of the colour profile changes the wanted description and rebuilds
        // the texture; otherwise the existing one is reused.
        if (offscreen.id != 0 && offscreen.desc == wanted)
            return;
        GLuint name = 0;
        // Generated while the old name is still in use, so the new texture cannot get the name of
        // the one it replaces.
        glGenTextures(1, &name);
        if (offscreen.id != 0)
            glDeleteTextures(1, &offscreen.id);
        offscreen.id = name;
        offscreen.desc = wanted;
        offscreen.setTextureData();
    }
};

PreviewTargetGl::PreviewTargetGl()
    : impl_(std::make_unique<Impl_>())
{
}

PreviewTargetGl::~PreviewTargetGl() = default;

void PreviewTargetGl::render(OglUtils::OglContextData& data, const OglUtils::OglTexture& color,
    const OglUtils::OglTexture& depth, const Frame& frame)
{
    Impl_& d = *impl_;
    if (!frame.message.isEmpty()) {
        bindAndClear(data, color, OglUtils::OglTexture {}, frame.background);
        const QColor background = QColor::fromRgbF(frame.background[0], frame.background[1], frame.background[2]);
        // Copies of the frame's values, so that the painting function captures them by value and
        // does not refer to the frame.
        const QString message = frame.message;
        const QFont font = frame.font;
        const int width = frame.width;
        const int height = frame.height;
        OGLHelpers::drawOverlay(
            d.overlay,
            [=](QImage& image) {
                image.fill(background);
                QPainter painter(&image);
                painter.setPen(QColor(220, 220, 220, 255));
                painter.setFont(font);
                // Starts at 30 % of the width with the baseline at half the height: a 200 x 100
                // preview puts it at (60, 50).
                painter.drawText(QPoint(int(0.3 * width), height / 2), message);
            },
            OGLHelpers::OverlayArea { frame.width, frame.height, frame.pixelRatio, 0, 0 }, data);
        data.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
        return;
    }
    // The offscreen path needs a renderer, so a frame without one comes here even when it asks for
    // offscreen and shows only the background.
    if (!frame.offscreen || !frame.renderer) {
        bindAndClear(data, color, depth, frame.background);
        if (frame.renderer)
            frame.renderer->draw(data, color, depth, float(frame.pixelRatioF));
        data.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
        return;
    }
    // The material is drawn in linear light into its own target, then presented (with the colour profile, or
    // converted to sRGB).
    d.ensureOffscreen(color.desc.width, color.desc.height, frame.colorProfile ? GL_RGBA16F : GL_RGBA8);
    bindAndClear(data, d.offscreen, depth, frame.background);
    frame.renderer->draw(data, d.offscreen, depth, float(frame.pixelRatioF));
    // The offscreen texture is detached before the pass reads from it.
    data.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
    if (!d.pass)
        d.pass = ResultPresentationPass::create(ResultPresentationPass::ColorProfile);
    d.pass->present(color, OglUtils::OglTexture {}, d.offscreen, PresentationViewSettings {},
        { { INT_MAX, INT_MAX, INT_MIN, INT_MIN } }, data);
}

void PreviewTargetGl::release()
{
    Impl_& d = *impl_;
    if (d.offscreen.id != 0)
        glDeleteTextures(1, &d.offscreen.id);
    // Clearing the id and description makes a second release harmless and lets a later render
    // build everything again.
    d.offscreen = {};
    d.overlay.reset();
    if (d.pass)
        d.pass->releaseGlResources();
    d.pass.reset();
}

uint32_t PreviewTargetGl::offscreenTexture() const
{
    return impl_->offscreen.id;
}

uint32_t PreviewTargetGl::offscreenFormat() const
{
    return impl_->offscreen.desc.internalFormat;
}

} // namespace Qvx
