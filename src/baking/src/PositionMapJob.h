#pragma once

// The description of one position-map drawing: which meshes, which output (all axes or one), how positions
// are normalised, which UV set, tile window and UDIM tile. Made and used on the baking thread for one bake.

#include "baking/src/TiledImage.h"

#include <array>

class QOpenGLFramebufferObject;
class QOpenGLFramebufferObjectFormat;

namespace Qvx::Baking {

class AbstractBakingContext;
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

    // The program of the drawing (0 when it does not build).
    static unsigned int buildProgram();
    // Draws the job's window into one framebuffer.
    void drawTile(const Scene& scene, unsigned int program, QOpenGLFramebufferObject& framebuffer);
    // The tiled draw of a bake, with progress; stops between tiles when the context is cancelled.
    void drawTiles(const Scene& scene, const QOpenGLFramebufferObjectFormat& format, AbstractBakingContext& context,
        TiledImage& outputTiles);
    // The whole window into one framebuffer of the target's size, read back turned (first row = top).
    void drawMap(const Scene& scene, const QOpenGLFramebufferObjectFormat& format, Surfaces::Surface& target);
};

} // namespace Qvx::Baking
