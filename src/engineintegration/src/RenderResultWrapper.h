#pragma once

#include "engineintegration/src/IEngineResult.h"

#include <QSharedPointer>
#include <memory>

namespace Qvx {

// A published or registered engine result with its size in pixels and the markers the integration keeps
// between publications. Always held by QSharedPointer; the last holder must release it inside the main GL
// context, since the result owns GL objects. Main thread only.
class RenderResultWrapper
{
public:
    RenderResultWrapper(std::unique_ptr<IEngineResult> result, int width = -1, int height = -1)
        : result_(std::move(result))
        , width_(width)
        , height_(height)
    {
    }

    IEngineResult* result() const { return result_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

    bool tiledContent = false;
    bool wholeTexture = false;
    bool taken = false;

private:
    std::unique_ptr<IEngineResult> result_;
    int width_;
    int height_;
};

using RenderResultPtr = QSharedPointer<RenderResultWrapper>;

} // namespace Qvx
