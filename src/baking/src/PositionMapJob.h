#pragma once

// The description of one position-map drawing: which meshes, which output (all axes or one), how positions
// are normalised, which UV set, tile window and UDIM tile. Made and used on the baking thread for one bake.

#include <array>

namespace Qvx::Baking {

class Scene;

struct PositionMapJob
{
    // -1: every mesh; 2: the meshes of the texture set being baked.
    int meshFilter = -1;
    // The chosen axis in red, green and blue.
    bool monochrome = false;
    // Axis 0, 1 or 2 of a monochrome output.
    int channel = 0;
    // 0 bounding box, 1 cube of the largest extent, 2 none (raw world positions).
    int normalizationType = 0;
    // 1: the box of every mesh of the scene; otherwise the box of the texture set's meshes.
    int normalizationScale = 0;
    int uvSet = 0;
    // x0, y0, width, height of the tile being drawn, in UV units.
    std::array<float, 4> uvWindow { 0.f, 0.f, 1.f, 1.f };
    int udimColumn = 0;
    int udimRow = 0;
    // Tell the baking context of each finished tile.
    bool reportTiles = false;

    struct Normalization
    {
        std::array<float, 3> coefficient;
        std::array<float, 3> offset;
    };
    // What maps a world position p to (p - offset) * coefficient: the box of the meshes (filter 1 for the full
    // scene, 2 per material) stretched to 0..1 per axis (type 0) or centred in a cube of its largest extent
    // (type 1). An axis without extent (a flat mesh) gets the coefficient 0, so it reads 0 rather than infinity.
    static Normalization computeNormalization(
        const Scene& scene, int uvSet, int normalizationType, int normalizationScale);
};

} // namespace Qvx::Baking
