/*
 * Runs a world-space direction bake from parameters to finished surface. It copies the parameters
 * into a drawing job, loads the optional normal map, cuts the images into tiles of at most 1024
 * and lets the job fill the output, which is then finished and returned. With a usable map the two
 * images are tiled to match; without one the output alone is tiled.
 */
#include "baking/src/NormalWSMapBaker.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/BakingParameterIds.h"
#include "baking/src/GlRequirements.h"
#include "baking/src/MapPadding.h"
#include "baking/src/NMWSProperties.h"
#include "baking/src/NormalWSJob.h"
#include "baking/src/Scene.h"
#include "baking/src/TiledImage.h"

#include <QOpenGLFramebufferObjectFormat>

namespace Qvx::Baking {

namespace {

constexpr int kTileSize = 1024;

} // namespace

QString NormalWSMapBaker::identifier() const
{
    return QStringLiteral("normalworldspace");
}

QString NormalWSMapBaker::label() const
{
    // Translated on the first call and kept, so a later language change does not reach it.
    static const QString text = tr("World Space Normals");
    return text;
}

QString NormalWSMapBaker::description() const
{
    static const QString text
        = tr("This baker allows you to extract normals coordinates relative to a fixed frame in the object space.");
    return text;
}

bool NormalWSMapBaker::checkRequirements(QString* reason) const
{
    return checkGl33(reason, "Qvx::Baking::NormalWSMapBaker");
}

QSharedPointer<BakerProperties> NormalWSMapBaker::createProperties() const
{
    return QSharedPointer<NMWSProperties>::create();
}

QSharedPointer<Surfaces::Surface> NormalWSMapBaker::bake(AbstractBakingContext& context, const Scene* lowPoly,
    const QSize& outputSize, int uvSet, unsigned int dilationWidth, bool applyDiffusion)
{
    const QVariant mapValue = parameterValue(kNormalMapParameter);
    const QString normalMapPath = mapValue.canConvert<QString>() ? mapValue.toString() : QString();
    const int invertGreen = parameterValue(kInvertGreenParameter).toInt();
    const int bakeType = parameterValue(kBakeTypeParameter).toInt();
    const QOpenGLFramebufferObjectFormat format = bakeFramebufferFormat();

    NormalWSJob job;
    // Index 1 of the orientation row is DirectX, the convention whose green must be flipped.
    job.invertGreen = invertGreen == 1;
    job.uvSet = uvSet;
    job.meshFilter = 2;
    job.setBakingType(bakeType);
    job.reportTiles = true;
    const QSize udim = properties()->udimTile();
    job.udimColumn = udim.width();
    job.udimRow = udim.height();

    SurfacePtr output = newBakeOutput(outputSize);
    // Without a low-poly scene an empty one is drawn, so the tiles are still cleared and come out
    // uncovered.
    const Scene empty;
    const Scene& scene = lowPoly ? *lowPoly : empty;

    SurfacePtr normalMap;
    // A blank path or a failed load is no error: the bake goes on with the mesh directions.
    if (!normalMapPath.trimmed().isEmpty() && loadImage(context, normalMapPath, normalMap) && normalMap
        && !isPowerOfTwo(normalMap))
        roundToPowerOfTwo(normalMap);
    if (normalMap && normalMap->hasData()) {
        // Linear filtering at a tile's edge reads the neighbouring texel, so a margin of 1 is
        // asked for once either image exceeds one tile. A 2048 map with a 1024 output gives 1; two
        // 1024 images give 0.
        const int margin = exceedsTile(normalMap, kTileSize) || exceedsTile(outputSize, kTileSize) ? 1 : 0;
        QSize normalTile, outputTile, normalMargin, outputMargin;
        if (matchTileSizes(kTileSize, margin, normalMap->size(), outputSize, &normalTile, &outputTile, &normalMargin,
                &outputMargin)) {
            TiledImage normalTiles(normalMap, normalTile, normalMargin);
            TiledImage outputTiles(output, outputTile, QSize(0, 0));
            job.drawTilesWithNormalMap(scene, format, context, normalTiles, outputTiles);
        }
    } else {
        TiledImage outputTiles(output, QSize(kTileSize, kTileSize), QSize(0, 0));
        job.drawTiles(scene, format, context, outputTiles);
    }
    // A cancelled tile loop returns early and still arrives here, so the result may hold just some
    // of the tiles.
    finishBakeOutput(context, output, dilationWidth, applyDiffusion, format);
    return output;
}

} // namespace Qvx::Baking
