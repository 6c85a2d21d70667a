/*
 * Renders a direction into the tangent space of the low-poly mesh, tile by tile through OpenGL.
 * The parameters pick the source: one constant vector, or a direction map cut into tilings that
 * match those of the output. bake() gathers that choice and the UV, UDIM and tangent settings in
 * one job, builds its program, renders the tiles, deletes the vertex array and passes the surface
 * on for dilation and diffusion. The GL context has to stay current from the first GL call to the
 * last.
 */
#include "baking/src/WorldDirectionMapBaker.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/BakeShaders.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/BakingParameterIds.h"
#include "baking/src/GlRequirements.h"
#include "baking/src/MapPadding.h"
#include "baking/src/Scene.h"
#include "baking/src/WDMProperties.h"
#include "baking/src/WorldDirectionJob.h"
#include "oglutils/src/OglInclude.h"

#include <QOpenGLFramebufferObjectFormat>

namespace Qvx::Baking {

namespace {

constexpr int kTileSize = 1024;

} // namespace

QString WorldDirectionMapBaker::identifier() const
{
    return QStringLiteral("worldspacedirection");
}

QString WorldDirectionMapBaker::label() const
{
    // Translated on the first call and kept, so later calls return the same string.
    static const QString text = tr("World Space Direction");
    return text;
}

QString WorldDirectionMapBaker::description() const
{
    static const QString text = tr("This baker allows you to transform vector directions from world space coordinates "
                                   "to tangent space coordinates.\nThe direction can come from a texture or an "
                                   "uniform vector.");
    return text;
}

bool WorldDirectionMapBaker::checkRequirements(QString* reason) const
{
    return checkGl33(reason, "Qvx::Baking::WorldDirectionMapBaker");
}

QSharedPointer<BakerProperties> WorldDirectionMapBaker::createProperties() const
{
    return QSharedPointer<WDMProperties>::create();
}

QSharedPointer<Surfaces::Surface> WorldDirectionMapBaker::bake(AbstractBakingContext& context, const Scene* lowPoly,
    const QSize& outputSize, int uvSet, unsigned int dilationWidth, bool applyDiffusion)
{
    SurfacePtr output = newBakeOutput(outputSize);

    WorldDirectionJob job;
    job.constantDirection = parameterValue(kConstDirectionParameter).toBool();
    TiledImagePtr outputTiles, directionTiles;
    SurfacePtr directionMap;
    if (job.constantDirection) {
        job.worldDirection = QVector3D(parameterValue(kWorldDirectionXParameter).toFloat(),
            parameterValue(kWorldDirectionYParameter).toFloat(), parameterValue(kWorldDirectionZParameter).toFloat());
    } else if (loadImage(context, parameterValue(kDirectionMapParameter).toString(), directionMap) && directionMap) {
        // Rounding swaps in a new surface, so it has to come before the tilings are made from
        // directionMap.
        if (!isPowerOfTwo(directionMap))
            roundToPowerOfTwo(directionMap);
        makeMatchingTilings(kTileSize, 0, output, directionMap, outputTiles, directionTiles);
    } else {
        // Nothing to read: every covered texel gets the zero direction.
        job.constantDirection = true;
    }
    // Reached with a null outputTiles whenever no direction map was loaded; the output then gets
    // tiles of its own, without a matching input tiling.
    if (!outputTiles)
        outputTiles = TiledImagePtr::create(output, QSize(kTileSize, kTileSize), QSize(0, 0));

    job.invertGreen = parameterValue(kInvertGreenParameter).toBool();
    job.perFragmentBitangent = context.isTangentSpacePerFragment();
    job.uvSet = uvSet;
    job.meshFilter = 2;
    job.reportTiles = true;
    // The tile travels as a QSize, column in the width and row in the height: "1024" gives column
    // 3, row 2. The properties must exist before bake() is called.
    const QSize udim = properties()->udimTile();
    job.udimColumn = udim.width();
    job.udimRow = udim.height();
    const QOpenGLFramebufferObjectFormat format = bakeFramebufferFormat();

    const Scene empty;
    job.scene = lowPoly ? lowPoly : &empty;
    job.outputTiles = outputTiles.get();
    job.inputTiles = directionTiles.get();
    GLuint vertexArray = 0;
    // A core profile context draws nothing without a bound vertex array.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    job.program = WorldDirectionJob::buildProgram(context.bitangentShaderCode());
    job.setUniforms(job.program);
    if (directionTiles)
        renderTilesWithInput(format, context, job, job.reportTiles, false);
    else
        renderTiles(format, context, job, job.reportTiles, false);
    glUseProgram(0);
    releaseProgram(job.program);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);

    finishBakeOutput(context, output, dilationWidth, applyDiffusion, format);
    return output;
}

} // namespace Qvx::Baking
