#pragma once

// What a source renderer renders: a plain colour, or a GPU tiled surface whose texels stand for the source
// (its colour's alpha then carries the source's opacity). Owned by the consumer that asked for it. Engine
// thread only.

#include <array>

namespace Qvx::PaintEngine {

class EngineTiledSurface;

class EngineSourceRender
{
public:
    explicit EngineSourceRender(const std::array<float, 4>& colour = { 0.0f, 0.0f, 0.0f, 0.0f })
        : color(colour)
    {
    }
    EngineSourceRender(const EngineSourceRender&) = delete;
    EngineSourceRender& operator=(const EngineSourceRender&) = delete;
    virtual ~EngineSourceRender() = default;

    // Null for a render that stands for its colour everywhere.
    virtual const EngineTiledSurface* surface() const { return nullptr; }
    // The UV transform (3 x 3, column-major) of the copy renders that carry one; null otherwise.
    virtual const std::array<float, 9>* secondSurface() const { return nullptr; }

    std::array<float, 4> color;
};

} // namespace Qvx::PaintEngine
