#pragma once

// The tile renderer of a conversion into a surface of its own: the holder's previous surface goes, a new
// single surface of the converted format takes its place in the pool, and each queued tile of the input's
// grid is converted into it. Engine thread only.

#include "paintengine/src/core/EngineTileRendererBase.h"
#include "paintengine/src/mirrors/EngineSourceRenderCache.h"
#include "paintengine/src/tiles/EngineTileConversion.h"

#include <memory>

namespace Qvx::PaintEngine {

// A conversion whose result is a new source-cache entry: entered under the source's description, handed to the
// caller through `entry`.
struct EngineConversionCacheTarget
{
    const EngineReferenceSourceDesc* description = nullptr;
    EngineSourceRenderCache* cache = nullptr;
    EngineSourceRenderCache::Entry** entry = nullptr;
};

class EngineTileRendererConversion : public EngineTileRendererBase
{
public:
    // Into a new cache entry of the converted format (single surface), stored in the target's slot before the
    // program is built.
    EngineTileRendererConversion(const EngineConversionContext& context, const EngineConversionCacheTarget& target,
        EngineSurfaceReaderBase* input, EngineSurfaceReaderBase* alphaInput, const ConversionParams& params,
        uint8_t flags);
    EngineTileRendererConversion(const EngineConversionContext& context, std::unique_ptr<EngineTiledSurface>& holder,
        EngineSurfaceReaderBase* input, EngineSurfaceReaderBase* alphaInput, const ConversionParams& params,
        uint8_t flags);
    // Drops the owned pad-map wrapper with the conversion.
    ~EngineTileRendererConversion() override;

    // The input surface's grid.
    EngineTileGrid tileGrid() const override;
    void renderTile(EngineTilePosition tile) override;
    uint32_t queueFlags() const override { return 0; }

    EngineTileConversion conversion;
};

} // namespace Qvx::PaintEngine
