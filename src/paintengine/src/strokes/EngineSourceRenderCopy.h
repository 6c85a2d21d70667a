#pragma once

#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineSourceRender.h"

#include <array>
#include <utility>

namespace Qvx::PaintEngine {

// A render that owns its own copied surface (what the copy actions read from below them): colour (1, 1, 1, 1).
class EngineSourceRenderCopy : public EngineSourceRender
{
public:
    explicit EngineSourceRenderCopy(EngineTiledSurface copied)
        : EngineSourceRender({ 1.0f, 1.0f, 1.0f, 1.0f })
        , copy_(std::move(copied))
    {
    }
    const EngineTiledSurface* surface() const override { return &copy_; }

private:
    EngineTiledSurface copy_;
};

// The same with the 3 x 3 UV transform its reader applies.
class EngineSourceRenderCopyUV : public EngineSourceRenderCopy
{
public:
    EngineSourceRenderCopyUV(EngineTiledSurface copied, const std::array<float, 9>& uvTransform)
        : EngineSourceRenderCopy(std::move(copied))
        , uvTransform_(uvTransform)
    {
    }
    const std::array<float, 9>* secondSurface() const override { return &uvTransform_; }

private:
    std::array<float, 9> uvTransform_;
};

} // namespace Qvx::PaintEngine
