/*
 * Turns the baker's parameters into one PositionMapJob, runs it over the tiles of a new output
 * surface and hands that surface on for dilation and diffusion. The drawing itself lies in the
 * job; bake fills in its fields, the tile split and the framebuffer format, then shapes the
 * result. The cancel state is read after the drawing and the finishing, so a cancelled bake still
 * returns a surface.
 */
#include "baking/src/PositionMapBaker.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/BakingParameterIds.h"
#include "baking/src/GlRequirements.h"
#include "baking/src/MapPadding.h"
#include "baking/src/PositionMapJob.h"
#include "baking/src/PositionMapProperties.h"
#include "baking/src/Scene.h"
#include "baking/src/TiledImage.h"

#include <QOpenGLFramebufferObjectFormat>

namespace Qvx::Baking {

QString PositionMapBaker::identifier() const
{
    return QStringLiteral("position");
}

QString PositionMapBaker::label() const
{
    // Translated on the first call, then returned unchanged.
    static const QString text = tr("Position");
    return text;
}

QString PositionMapBaker::description() const
{
    static const QString text = tr("This baker allows you to extract the position (x,y,z world space coordinates) of "
                                   "all points at the surface of the mesh.");
    return text;
}

bool PositionMapBaker::checkRequirements(QString* reason) const
{
    return checkGl33(reason, "Qvx::Baking::PositionMapBaker");
}

QSharedPointer<BakerProperties> PositionMapBaker::createProperties() const
{
    return QSharedPointer<PositionMapProperties>::create();
}

QSharedPointer<Surfaces::Surface> PositionMapBaker::bake(AbstractBakingContext& context, const Scene* lowPoly,
    const QSize& outputSize, int uvSet, unsigned int dilationWidth, bool applyDiffusion)
{
    const int mode = parameterValue(kModeParameter).toInt();
    PositionMapJob job;
    // Limits the drawing to the meshes of the texture set. The box used for normalising has a
    // filter of its own, picked from normalizationScale.
    job.meshFilter = 2;
    job.monochrome = mode == 1;
    job.channel = parameterValue(kAxisParameter).toInt();
    job.normalizationType = parameterValue(kNormalizationParameter).toInt();
    job.normalizationScale = parameterValue(kNormalizationScaleParameter).toInt();
    job.uvSet = uvSet;
    job.reportTiles = true;
    const QSize udim = properties()->udimTile();
    job.udimColumn = udim.width();
    job.udimRow = udim.height();
    SurfacePtr output = newBakeOutput(outputSize);
    TiledImage outputTiles(output, QSize(1024, 1024), QSize(0, 0));
    const QOpenGLFramebufferObjectFormat format = bakeFramebufferFormat();
    const Scene empty;
    // Without a low-poly scene an empty one is drawn: the tiles are still cleared and read back,
    // so the caller gets a surface rather than null.
    job.drawTiles(lowPoly ? *lowPoly : empty, format, context, outputTiles);
    finishBakeOutput(context, output, dilationWidth, applyDiffusion, format);
    // A cancelled map is turned too, so its drawn rows read top-down like a finished one.
    if (context.isCanceled())
        output->flipVertically();
    if (mode != 1)
        return output;
    // In mode 1 the shader has already put the chosen axis into red, green and blue, and the
    // conversion reduces them to one float channel.
    auto grey = SurfacePtr::create();
    output->convert(*grey, Image::LUM32F);
    return grey;
}

} // namespace Qvx::Baking
