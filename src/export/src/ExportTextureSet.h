#pragma once

// What the export's GPU passes read of the exported texture set: the output size, its mesh maps and the
// blending settings of its additional maps. Built from the texture set on the job's thread; the mesh-map
// lookups run on the GL thread, with a context current.

#include "data/src/Object.h"
#include "datautils/src/MeshMapUsage.h"
#include "shaders/src/TextureCache.h"

#include <QSize>
#include <functional>

namespace Qvx {

struct ExportTextureSet
{
    QSize sizeLog2 { 0, 0 }; // base-2 logarithms of the output width and height
    int aoBlending = 0; // additionalAmbientOcclusionMapBlending
    int normalBlending = 0; // additionalNormalMapBlending
    int normalMapSyscoord = 0; // the project's normal convention; not 0 is DirectX
    // Whether the texture set has a mesh map of the usage.
    std::function<bool(MeshMapUsage)> hasMeshMap;
    // The mesh map scaled down to fit width x height (never enlarged); -1 x -1 is its own size. Null when the
    // texture set has none or it cannot be loaded.
    std::function<OGLHelpers::SharedTexture(MeshMapUsage, int width, int height)> meshMap;

    int width() const { return 1 << sizeLog2.width(); }
    int height() const { return 1 << sizeLog2.height(); }

    // Reads the material and its document's normal convention; mesh maps come from its resources through the
    // shared texture cache.
    static ExportTextureSet fromMaterial(const Object& material, const QSize& sizeLog2);
};

// The default texture kind that stands for a missing mesh map: 1 white for ambient occlusion, 4 grey for
// curvature and position, 0 flat normal for both normal maps, 2 black otherwise.
int meshMapFallback(int usage);
// The texture set's mesh map requested at width x height, or the default texture of `meshMapFallback`.
OGLHelpers::SharedTexture meshMapTexture(const ExportTextureSet& set, MeshMapUsage usage, int width, int height);

} // namespace Qvx
