/*
 * Turns the low-poly scene and the baker's parameters into a grey float curvature map. bake copies
 * the parameters into a CurvatureComputation, gathers the mesh for the requested UV set and hands
 * a zeroed output to one of two GPU drivers. The per-vertex driver needs the gathered mesh alone;
 * the per-pixel one also needs the map from worldNormals, cut into tiles that match those of the
 * output. Both paths then share the same finishing and the reduction to one channel.
 */
#include "baking/src/CurvatureMapBaker.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/BakingParameterIds.h"
#include "baking/src/CollectMeshDataVisitor.h"
#include "baking/src/CurvatureComputation.h"
#include "baking/src/CurvatureProperties.h"
#include "baking/src/GlRequirements.h"
#include "baking/src/LowPolyPasses.h"
#include "baking/src/MapPadding.h"
#include "baking/src/NormalWSJob.h"
#include "baking/src/Scene.h"
#include "baking/src/TiledImage.h"

#include <QOpenGLFramebufferObjectFormat>

namespace Qvx::Baking {

namespace {

// Edge length in texels, shared by the normal drawing, its padding and the output tiles.
constexpr int kTileSize = 1024;

// The world-space normals the per-pixel estimate reads, v up like the drawn output: an external world-space map
// as loaded, an external tangent-space map brought into world space over the mesh, or the mesh's own
// interpolated normals; dilated by one texel so that border texels read a normal.
SurfacePtr worldNormals(AbstractBakingContext& context, const Scene& scene, const QSize& outputSize, int uvSet,
    const QString& path, bool worldSpace, bool directX, int udimColumn, int udimRow,
    const QOpenGLFramebufferObjectFormat& format)
{
    SurfacePtr loaded;
    if (!path.trimmed().isEmpty() && loadImage(context, path, loaded) && loaded && loaded->hasData()) {
        if (!isPowerOfTwo(loaded))
            roundToPowerOfTwo(loaded);
    } else {
        // A failed load or a surface without data must not count as a map below, so it is dropped
        // and the mesh's own normals take over.
        loaded.reset();
    }
    SurfacePtr normals;
    if (loaded && worldSpace) {
        normals = SurfacePtr::create();
        loaded->convert(*normals, Image::RGBA32F);
        // Loaded images read from the top; the drawing reads v up.
        normals->flipVertically();
        // This map keeps its own resolution and gets no padding, which is why bake has to match
        // tile sizes between normals and output.
        return normals;
    }
    normals = newBakeOutput(outputSize);
    // World-space maps have already returned, so a map that is still loaded here is a
    // tangent-space one.
    if (loaded) {
        renderNormalsTiledWithInput(
            scene, format, context, directX, uvSet, kTileSize, loaded, udimColumn, udimRow, normals);
    } else {
        NormalWSJob job;
        job.invertGreen = directX;
        job.uvSet = uvSet;
        job.meshFilter = 2;
        job.udimColumn = udimColumn;
        job.udimRow = udimRow;
        TiledImage normalTiles(normals, QSize(kTileSize, kTileSize), QSize(0, 0));
        job.drawTiles(scene, format, context, normalTiles);
    }
    MapPadding padding;
    padding.pad(normals, kTileSize, 1, false, format);
    return normals;
}

} // namespace

QString CurvatureMapBaker::identifier() const
{
    return QStringLiteral("curvature");
}

QString CurvatureMapBaker::label() const
{
    // The static is translated on the first call and reused afterwards.
    static const QString text = tr("Curvature");
    return text;
}

QString CurvatureMapBaker::description() const
{
    static const QString text = tr("This baker allows you to extract a curvature map that contains "
                                   "convexity/concavity information of the mesh.");
    return text;
}

bool CurvatureMapBaker::checkRequirements(QString* reason) const
{
    return checkGl33(reason, "Qvx::Baking::CurvatureMapBaker");
}

QSharedPointer<BakerProperties> CurvatureMapBaker::createProperties() const
{
    return QSharedPointer<CurvatureProperties>::create();
}

QSharedPointer<Surfaces::Surface> CurvatureMapBaker::bake(AbstractBakingContext& context, const Scene* lowPoly,
    const QSize& outputSize, int uvSet, unsigned int dilationWidth, bool applyDiffusion)
{
    CurvatureComputation computation;
    const bool seams = parameterValue(kCurvatureEnableSeamsParameter).toBool();
    // Switched-off seams become a power of 0, which the drawing takes as no seams, whatever the
    // intensity row holds.
    computation.settings.seamsPower = seams ? parameterValue(kCurvatureSeamsPowerParameter).toFloat() : 0.0f;
    computation.settings.curvatureMultiplier = parameterValue(kCurvatureMultiplierParameter).toFloat();
    // The row stores the index of its enum entry: 0 is per pixel, 1 is per vertex.
    const bool perVertex = parameterValue(kCurvaturePerVertexParameter).toInt() == 1;
    computation.settings.perPixel = !perVertex;
    computation.outputSize = outputSize;
    // The UDIM tile travels as a QSize, with the column in the width and the row in the height.
    const QSize udim = properties()->udimTile();
    computation.udimColumn = udim.width();
    computation.udimRow = udim.height();
    const QVariant mapValue = parameterValue(kNormalMapParameter);
    const QString normalMapPath = mapValue.canConvert<QString>() ? mapValue.toString() : QString();
    const bool worldSpace = parameterValue(kNormalWorldSpaceParameter).toBool();
    const bool directX = parameterValue(kInvertGreenParameter).toInt() == 1;

    // Zeroed when allocated: a scene without triangles leaves an empty map, not stale memory.
    SurfacePtr output = newBakeOutput(outputSize);
    const QOpenGLFramebufferObjectFormat format = bakeFramebufferFormat();
    const Scene empty;
    // A missing low-poly scene is baked as an empty one: the gathering finds nothing, both drivers
    // are skipped and the map stays zero.
    const Scene& scene = lowPoly ? *lowPoly : empty;
    CollectMeshDataVisitor gather(uvSet);
    scene.accept(gather);

    if (perVertex) {
        TiledImage outputTiles(output, QSize(kTileSize, kTileSize), QSize(0, 0));
        if (!gather.isEmpty())
            computePerVertexCurvature(computation, gather.data(), format, context, outputTiles);
    } else if (!gather.isEmpty()) {
        const SurfacePtr normals = worldNormals(context, scene, outputSize, uvSet, normalMapPath, worldSpace, directX,
            computation.udimColumn, computation.udimRow, format);
        if (normals && !context.isCanceled()) {
            // As soon as either image needs more than one tile, one texel of overlap lets the
            // estimate read across tile borders.
            const int margin = exceedsTile(normals, kTileSize) || exceedsTile(outputSize, kTileSize) ? 1 : 0;
            QSize normalTile, outputTile, normalMargin, outputMargin;
            // The two images may differ in size, so tiles and margins are worked out for both
            // together. Without a common tiling nothing is drawn and the output keeps its zeros.
            if (matchTileSizes(kTileSize, margin, normals->size(), outputSize, &normalTile, &outputTile, &normalMargin,
                    &outputMargin)) {
                TiledImage normalTiles(normals, normalTile, normalMargin);
                // The output is tiled without overlap; the driver gets outputMargin separately,
                // draws the wider tile and crops it.
                TiledImage outputTiles(output, outputTile, QSize(0, 0));
                computePerPixelCurvature(
                    computation, gather.data(), format, context, outputMargin, normalTiles, outputTiles);
            }
        }
    }
    finishBakeOutput(context, output, dilationWidth, applyDiffusion, format);
    // The tiles are drawn with v up, so a cancelled map is turned here before it is handed back.
    if (context.isCanceled())
        output->flipVertically();
    // The drawing works on the four-channel output; callers receive a new surface with one float
    // per texel.
    auto grey = SurfacePtr::create();
    output->convert(*grey, Image::LUM32F);
    return grey;
}

} // namespace Qvx::Baking
