#include "iray/src/BaseCanvas.h"

namespace Qvx {
namespace IRay {

BaseCanvas::BaseCanvas(ptsdk::ICanvas* canvas)
    : canvas_(canvas)
{
    if (canvas_)
        tile_ = ptsdk::Handle<ptsdk::ITile>(canvas_->get_tile(0, 0, 0));
}

// The tile goes before the canvas that made it.
BaseCanvas::~BaseCanvas()
{
    tile_.reset();
    canvas_.reset();
}

} // namespace IRay
} // namespace Qvx
