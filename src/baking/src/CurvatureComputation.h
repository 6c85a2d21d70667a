#pragma once

// The GPU side of the curvature baker: a curvature value fitted at every welded vertex of the gathered low-poly
// mesh from its one-ring (a fragment pass over the packed tables), drawn over the UV layout with linear
// interpolation, and crease seams drawn over it as lines. 0.5 is flat, above is convex, below concave. Runs on
// the thread whose GL context is current; nothing is shared between threads.

#include "baking/src/CurvatureMeshData.h"
#include "baking/src/UvEdgeIndex.h"

#include <QByteArray>
#include <QSize>
#include <QVector4D>
#include <vector>

class QOpenGLFramebufferObject;
class QOpenGLFramebufferObjectFormat;

namespace Qvx::Baking {

class AbstractBakingContext;
class TiledImage;

struct CurvatureSettings
{
    // "Seams Intensity"; 0 draws no seams.
    float seamsPower = 1.0f;
    // "Details".
    float curvatureMultiplier = 0.5f;
    bool perPixel = false;
};

struct CurvatureComputation
{
    CurvatureSettings settings;
    QSize outputSize;
    int udimColumn = 0;
    int udimRow = 0;
    // The mesh's UV edges, built by the per-pixel driver.
    UvEdgeIndex edges;
};

struct CurvatureProgramSources
{
    const char* name;
    QByteArray vertex;
    QByteArray fragment;
};
// The five programs of the curvature passes (position map, vertex fit, pixel estimate, vertex drawing, seams).
std::vector<CurvatureProgramSources> curvatureProgramSources();

// Draws one tile into the framebuffer for the UV window (x0, y0, sx, sy) of the tile, shifted by the UDIM tile:
// per vertex without a normal texture unless the settings ask for per pixel, else per pixel from a position map
// of the tile and the world-space normal texture read through its own window (the UDIM tile included). False,
// with nothing drawn, when a program cannot be built.
bool computeCurvatureTile(const CurvatureComputation& computation, QOpenGLFramebufferObject& framebuffer,
    const CurvatureMeshData& mesh, const QVector4D& uvWindow, const QVector4D& normalWindow = QVector4D(0, 0, 1, 1),
    unsigned int normalTexture = 0);

// Every tile of the output in turn, with progress "Curvature map computation" and a cancellation check before
// each; the tiles are drawn with v up (the caller turns the finished map).
void computePerVertexCurvature(const CurvatureComputation& computation, const CurvatureMeshData& mesh,
    const QOpenGLFramebufferObjectFormat& format, AbstractBakingContext& context, TiledImage& outputTiles);

// The per-pixel driver: each output tile widened by `margin` where it has neighbours, drawn with the matching tile
// of the world-space normal map (same grid, v up like the output), cropped back.
void computePerPixelCurvature(CurvatureComputation& computation, const CurvatureMeshData& mesh,
    const QOpenGLFramebufferObjectFormat& format, AbstractBakingContext& context, const QSize& margin,
    TiledImage& normalTiles, TiledImage& outputTiles);

} // namespace Qvx::Baking
