#pragma once

// Graph results come at the graph's own size; users that combine or write them at another size resample them
// first. Engine thread only, with the engine's context current.

#include "paintengine/src/core/EngineSurfaceRef.h"

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineRenderContext;
class EngineSurface;
class EngineSurfacePool;

// `surface` resampled bilinearly to 2^log2Width x 2^log2Height into a new surface of `pool`; empty when it has
// that size already, or when there is nothing to draw with.
EngineSurfaceRef resampledSurface(EngineRenderContext* context, EngineSurfacePool* pool, const EngineSurface* surface,
    int32_t log2Width, int32_t log2Height);

// The base-2 exponent of the smallest power of two not below `size` (0 for 0 and 1).
int32_t ceilLog2(uint32_t size);

} // namespace Qvx::PaintEngine
