#pragma once

// One world-direction drawing: a direction given in world space (one constant vector, or one per texel of a
// direction map laid out in the same UV space) turned into the tangent-space coordinates of the low-poly
// surface and stored as direction * 0.5 + 0.5, alpha the coverage. Made and used on the bake's thread, its GL
// context current.

#include "baking/src/TiledImage.h"

#include <QVector3D>
#include <QVector4D>
#include <string>

class QOpenGLFramebufferObject;
class QOpenGLFramebufferObjectFormat;

namespace Qvx::Baking {

class AbstractBakingContext;
class Scene;

struct WorldDirectionJob
{
    unsigned int directionTexture = 0;
    QVector3D worldDirection { 0, 0, 0 };
    bool constantDirection = true;
    bool invertGreen = false;
    bool perFragmentBitangent = false;
    int uvSet = 0;
    int meshFilter = 2;
    int udimColumn = 0;
    int udimRow = 0;
    bool reportTiles = false;
    QVector4D uvWindow { 0, 0, 1, 1 };
    QVector4D directionWindow { 0, 0, 1, 1 };

    // What the tile loops draw: the scene, the output tiling, the direction tiling (null without a direction
    // map) and the program.
    const Scene* scene = nullptr;
    TiledImage* outputTiles = nullptr;
    TiledImage* inputTiles = nullptr;
    unsigned int program = 0;

    // Builds the program with the context's bitangent statements and makes it current (0 when it does not build).
    static unsigned int buildProgram(const std::string& bitangentCode);
    void setUniforms(unsigned int program) const;
    void drawTile(const Scene& scene, unsigned int program, QOpenGLFramebufferObject& framebuffer);
};

// The tile loops over the job's output tiling: progress per tile, a stop between tiles on cancellation, one
// framebuffer per tile read back into the output, and the context told of each tile when `notify` is set (rows
// counted from the last with `flipRows`). The first form also uploads the matching direction tile.
void renderTilesWithInput(const QOpenGLFramebufferObjectFormat& format, AbstractBakingContext& context,
    WorldDirectionJob& job, bool notify, bool flipRows);
void renderTiles(const QOpenGLFramebufferObjectFormat& format, AbstractBakingContext& context, WorldDirectionJob& job,
    bool notify, bool flipRows);

} // namespace Qvx::Baking
