#pragma once

// The destination of a render: one canvas per requested render output, in the order asked for, all of one
// size; the renderer writes straight into the canvases' memory, which delivered results share. The list is
// changed only on the thread that drives rendering and only while no render uses it; the renderer reads it
// from its own threads. Owned by reference count.

#include "iray/src/Canvas.h"
#include "iray/src/IRayCanvas.h"
#include "ptsdk/IRenderTarget.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx {
namespace IRay {

class IRayRenderTarget final : public ptsdk::InterfaceImpl<ptsdk::IRender_target>
{
public:
    struct Entry
    {
        std::shared_ptr<Canvas> canvas;
        ptsdk::Handle<IRayCanvas> irayCanvas;
    };

    IRayRenderTarget() = default;

    // Keeps the canvases (their memory, gamma, divisor and pixels) when the kinds, in order, and the size are
    // those of the last call; else builds new ones, "result" and "result_fp" with gamma 2.2. False, with the
    // list empty, when a canvas cannot be allocated.
    bool setCanvases(const std::vector<CanvasKind>& kinds, std::uint64_t width, std::uint64_t height);
    // False, with nothing changed, for 0.
    bool setResolutionDivisor(std::uint32_t divisor);
    void clear();
    const std::vector<Entry>& entries() const;

    ptsdk::Uint32 get_canvas_count() const override;
    const char* get_canvas_name(ptsdk::Uint32 index) const override;
    ptsdk::ICanvas* get_canvas(ptsdk::Uint32 index) override;
    const ptsdk::ICanvas* get_canvas(ptsdk::Uint32 index) const override;

private:
    std::vector<Entry> entries_;
};

} // namespace IRay
} // namespace Qvx
