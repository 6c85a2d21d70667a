#pragma once

#include "oglutils/src/OglTexture.h"

#include <cstdint>

namespace Qvx::SVT {

// One texel copy into a tile, as the pool's batched update takes it: the whole source texture (level 0) goes into
// the box [x0, x1) × [y0, y1) of the tile's level; a source marked for deletion is deleted once copied.
struct TileCopy
{
    uint64_t textureId = 0;
    uint64_t tileKey = 0;
    int32_t level = 0;
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    OglUtils::OglTexture source;
    bool deleteSource = false;
};

} // namespace Qvx::SVT
