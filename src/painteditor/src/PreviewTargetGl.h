#pragma once

// The GL side of the editor's previews, kept apart from their widgets (which include Qt's GL headers): the
// offscreen colour target of the material preview, clearing a widget's target, the "No material" image and the
// drawing of a preview renderer. Every call needs the GL layer's context current. GUI thread only.
#include <QColor>
#include <QFont>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace Qvx {

class PreviewRenderer;
namespace OglUtils {
class OglContextData;
struct OglTexture;
} // namespace OglUtils

class PreviewTargetGl
{
public:
    // What one frame of a preview draws.
    struct Frame
    {
        std::array<float, 4> background { { 26.f / 255.f, 26.f / 255.f, 26.f / 255.f, 1.f } };
        // Logical size and the two forms of the device pixel ratio.
        int width = 0;
        int height = 0;
        int pixelRatio = 1;
        double pixelRatioF = 1.0;
        // Draws through an offscreen target and the presentation pass (the material preview).
        bool offscreen = false;
        bool colorProfile = false;
        // Without a renderer the background alone is drawn.
        PreviewRenderer* renderer = nullptr;
        // Not empty: this text in light grey instead of the renderer's picture.
        QString message;
        QFont font;
    };

    PreviewTargetGl();
    ~PreviewTargetGl();
    PreviewTargetGl(const PreviewTargetGl&) = delete;
    PreviewTargetGl& operator=(const PreviewTargetGl&) = delete;

    void render(OglUtils::OglContextData& data, const OglUtils::OglTexture& color, const OglUtils::OglTexture& depth,
        const Frame& frame);
    // Deletes the offscreen texture, the message image and the pass's GL objects.
    void release();

    // The offscreen texture's name (0 when none) and internal format, for inspection.
    uint32_t offscreenTexture() const;
    uint32_t offscreenFormat() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
