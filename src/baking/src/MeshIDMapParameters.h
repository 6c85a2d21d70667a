#pragma once

// The mesh ID map: every texel a mesh covers holds the 32-bit match key of its name (low-poly and high-poly
// meshes of one base name share it), least significant byte in red; uncovered texels hold 0. Drawn on the
// bake's thread with its GL context current.

#include "baking/src/BakeUtilities.h"

#include <QPoint>
#include <QVector4D>

class QOpenGLFramebufferObject;

namespace Qvx::Baking {

class Scene;

class MeshIDMapParameters
{
public:
    MeshIDMapParameters() = default;

    void setMeshFilter(int filter) { meshFilter_ = filter; }
    void setUVSet(int uvSet) { uvSet_ = uvSet; }
    void setWindow(const QVector4D& window) { window_ = window; }
    // Column u and row v of the UDIM tile.
    void setTile(const QPoint& tile) { tile_ = tile; }

    void draw(const Scene& scene, QOpenGLFramebufferObject& framebuffer) const;

private:
    int meshFilter_ = -1;
    int uvSet_ = 0;
    QVector4D window_ { 0, 0, 1, 1 };
    QPoint tile_;
};

// Draws the mesh ID map of the scene's meshes of the texture set being baked into `output` (allocated by the
// caller with `size`; RGBA8 gives the key's bytes in order), its first row the top of the window.
void renderMeshIdMap(
    const Scene& scene, const QSize& size, int uvSet, const QPoint& tile, const QVector4D& window, SurfacePtr& output);

} // namespace Qvx::Baking
