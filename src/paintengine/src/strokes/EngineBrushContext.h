#pragma once

// The brush of one stamps pass as the evaluators see it: the document brush, the flow and the size split into
// their constant and jittered parts, the view kinds of the pass's strokes, the UV scale sampler (UV units per
// object unit over the UV square) and the texture set's context with its mesh queries.
//
// Engine thread; built by the stamps node for one pass.

#include "paintengine/src/core/EngineImageSampler.h"
#include "paintengine/src/strokes/EngineJitter.h"

#include <cstdint>
#include <utility>

namespace Qvx::Image {
class Surface;
}
namespace Qvx::PaintData {
class DataBrush;
}

namespace Qvx::PaintEngine {

class EngineImageSource;
class EngineSurfaceRef;
class EngineTextureSetContext;
struct StampRandomStreams;

class EngineBrushContext
{
public:
    enum ViewKind : uint32_t
    {
        StrokesIn2D = 0x1,
        StrokesIn3D = 0x2
    };

    EngineBrushContext(const PaintData::DataBrush& brush, uint32_t viewKinds, EngineTextureSetContext* paintContext);

    const PaintData::DataBrush& brush() const { return *brush_; }
    uint32_t viewKinds() const { return viewKinds_; }
    EngineTextureSetContext* paintContext() const { return paintContext_; }
    // Flow (first) and size (second): constant part plus span times a draw of streams 0 and 1, each drawn only
    // when its span is not 0.
    const EngineJitter& flowSize() const { return flowSize_; }
    std::pair<float, float> drawFlowSize(StampRandomStreams& streams) const { return flowSize_.sample(streams); }

    // The UV scale map: read back from its source when missing or not at the size wanted, then bound.
    void loadUVScaleSampler(EngineSurfaceRef& surface, Image::Surface& image, EngineImageSource& source);
    // Binds a map held elsewhere (one-channel floats, power-of-two sides).
    void bindUVScaleMap(const Image::Surface& map) { uvScale_.bind(map); }
    const SurfaceSamplerBilinear& uvScaleSampler() const { return uvScale_; }
    // The map's value at `uv`; 1 while no map is bound.
    float uvScaleAt(float u, float v) const;
    // Set by an evaluator's prepare: the pass needs the UV scale map loaded before it evaluates.
    void requestUVScale() { uvScaleWanted_ = true; }
    bool uvScaleWanted() const { return uvScaleWanted_; }

private:
    const PaintData::DataBrush* brush_;
    EngineJitter flowSize_;
    uint32_t viewKinds_;
    SurfaceSamplerBilinear uvScale_;
    EngineTextureSetContext* paintContext_;
    bool uvScaleWanted_ = false;
};

} // namespace Qvx::PaintEngine
