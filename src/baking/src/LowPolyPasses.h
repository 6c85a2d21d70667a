#pragma once

// The low-poly maps the detail and curvature bakers start from, drawn in UV space with the passes of the
// world-space normal, position and world-direction bakers: normals (one pass or tiled, with or without a
// tangent-space normal map), normals blended by a skew map, positions and position offsets, the conversion of
// a world-space map into tangent space, and the normalisation of a grey float map. Everything runs on the
// bake's thread with its GL context current; maps are RGBA 32-bit float unless said otherwise.

#include "baking/src/BakeUtilities.h"

#include <QPoint>
#include <QSize>
#include <QVector4D>

class QOpenGLFramebufferObjectFormat;

namespace Qvx::Baking {

class AbstractBakingContext;
class Scene;

// World-space normals (0.5 n + 0.5) of the window in one pass; the tangent-space normal map is applied when
// given. `output` becomes a new map of `size`, first row = top.
bool renderLowPolyNormals(const Scene& scene, const QSize& size, int uvSet, bool invertGreen, const QPoint& tile,
    const QVector4D& window, const SurfacePtr& normalMap, SurfacePtr& output);
// The same map in tiles of 1024; false when the bake was cancelled.
bool renderLowPolyNormalsTiled(const Scene& scene, AbstractBakingContext& context, const QSize& size, int uvSet,
    bool invertGreen, const QPoint& tile, const SurfacePtr& normalMap, SurfacePtr& output);
// A tangent-space normal map brought into world space over the mesh, tiled to match (v up, like the drawing).
// An empty `output` becomes a map of the normal map's descriptor.
void renderNormalsTiledWithInput(const Scene& scene, const QOpenGLFramebufferObjectFormat& format,
    AbstractBakingContext& context, bool invertGreen, int uvSet, int tileSize, const SurfacePtr& normalMap, int tileU,
    int tileV, SurfacePtr& output);
// mix(smooth normals, hard normals, skew) per texel (exchanged with `swap`); false when cancelled.
bool renderSkewBlendedNormals(const Scene& hardScene, const Scene& smoothScene, AbstractBakingContext& context,
    const QSize& size, int uvSet, bool invertGreen, bool swap, const QPoint& tile, const QVector4D& window,
    const SurfacePtr& skewMap, SurfacePtr& output);
// Raw world positions, alpha the coverage: tiled (v up), or one pass into `output`'s size (first row = top).
void renderLowPolyPositionsTiled(const Scene& scene, AbstractBakingContext& context, const QSize& size, int uvSet,
    const QPoint& tile, SurfacePtr& output);
void renderLowPolyPositions(
    const Scene& scene, int uvSet, const QPoint& tile, const QVector4D& window, SurfacePtr& output);
// Every mesh's positions against the reference positions: 0.5 (p - reference + 1) per channel.
void renderPositionOffsets(const Scene& scene, int uvSet, const QPoint& tile, const QVector4D& window,
    const SurfacePtr& reference, SurfacePtr& output);
// A world-space map (first row = top) turned into the low-poly tangent space, padded, first row = top.
void convertToTangentSpace(const Scene& scene, AbstractBakingContext& context, int uvSet, bool invertGreen,
    bool perFragmentBinormal, unsigned int dilationWidth, bool applyDiffusion, const QPoint& tile, SurfacePtr& image);
// Maps [min, max] of a grey float map onto [0, 1], or [-M, M] (M the larger magnitude) with 0 at 0.5 when
// centred. An empty range leaves the map unchanged.
void normalizeRange(const QSize& size, float min, float max, bool centered, Surfaces::Surface& image);

} // namespace Qvx::Baking
