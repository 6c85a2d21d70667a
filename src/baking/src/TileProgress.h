#pragma once

namespace Qvx::Baking {

class ProgressStep;

// Where one tile's strips report their progress: the bake's step, and the tile's place among the tiles.
struct TileProgress
{
    ProgressStep* step = nullptr;
    // (tile row x tiles across + tile column) / tiles.
    float tileStart = 0.f;
    // 1 / tiles.
    float tileShare = 1.f;
};

} // namespace Qvx::Baking
