#pragma once

// One world-space direction drawing: the normal (or tangent, or binormal) of the low-poly meshes, or the
// normal of a tangent-space normal map brought into world space, written as direction * 0.5 + 0.5 with alpha
// the coverage. Also used by the bakers that read such a map. Made and used on the bake's thread, its GL
// context current.

#include "baking/src/TiledImage.h"

#include <QVector4D>

class QOpenGLFramebufferObject;
class QOpenGLFramebufferObjectFormat;

namespace Qvx::Baking {

class AbstractBakingContext;
class Scene;

struct NormalWSJob
{
    unsigned int normalMapTexture = 0;
    bool invertGreen = false;
    int uvSet = 0;
    int meshFilter = 2;
    QVector4D uvWindow { 0, 0, 1, 1 };
    QVector4D normalWindow { 0, 0, 1, 1 };
    int udimColumn = 0;
    int udimRow = 0;
    // 0 normal, 1 tangent, 2 binormal.
    int bakingType = 0;
    bool reportTiles = false;

    // Values above 2 leave the type as it is.
    void setBakingType(int type);

    // The program of the drawing (0 when it does not build).
    static unsigned int buildProgram();
    void drawTile(const Scene& scene, unsigned int program, bool normalMapBound, QOpenGLFramebufferObject& framebuffer);
    // The tile loops of a bake: the output tiles drawn one by one with the normal map's matching tiles, or
    // without a normal map. They stop between tiles when the context is cancelled.
    void drawTilesWithNormalMap(const Scene& scene, const QOpenGLFramebufferObjectFormat& format,
        AbstractBakingContext& context, TiledImage& normalTiles, TiledImage& outputTiles);
    void drawTiles(const Scene& scene, const QOpenGLFramebufferObjectFormat& format, AbstractBakingContext& context,
        TiledImage& outputTiles);
    // One draw into a framebuffer, with the normal map when the job's texture is one.
    void draw(const Scene& scene, QOpenGLFramebufferObject& framebuffer);
};

} // namespace Qvx::Baking
