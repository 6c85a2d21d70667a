#include "baking/src/CurvatureMapBaker.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/BakeSurfacesGL.h"
#include "baking/src/BakingLogger.h"
#include "baking/src/CollectMeshDataVisitor.h"
#include "baking/src/CurvatureComputation.h"
#include "baking/src/CurvatureProperties.h"
#include "baking/src/GlRequirements.h"
#include "baking/src/MapPadding.h"
#include "baking/src/Scene.h"
#include "baking/src/TiledImage.h"

#include <QOpenGLFramebufferObjectFormat>

namespace Qvx::Baking {

QString CurvatureMapBaker::identifier() const
{
    return QStringLiteral("curvature");
}

QString CurvatureMapBaker::label() const
{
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
    const bool seams = parameterValue("CurvatureMapBaker.EnableSeams").toBool();
    computation.settings.seamsPower = seams ? parameterValue("CurvatureMapBaker.SeamsPower").toFloat() : 0.0f;
    computation.settings.curvatureMultiplier = parameterValue("CurvatureMapBaker.CurvMult").toFloat();
    if (parameterValue("CurvatureMapBaker.PerVertex").toInt() != 1)
        logger().warning("Curvature")
            << tr("The per-pixel curvature is not available yet: the map is baked per vertex.").toUtf8().constData();
    computation.outputSize = outputSize;
    const QSize udim = properties()->udimTile();
    computation.udimColumn = udim.width();
    computation.udimRow = udim.height();

    // Zeroed when allocated: a scene without triangles leaves an empty map, not stale memory.
    SurfacePtr output = newBakeOutput(outputSize);
    TiledImage outputTiles(output, QSize(1024, 1024), QSize(0, 0));
    const QOpenGLFramebufferObjectFormat format = bakeFramebufferFormat();
    CollectMeshDataVisitor gather(uvSet);
    if (lowPoly)
        lowPoly->accept(gather);
    if (!gather.isEmpty())
        computePerVertexCurvature(computation, gather.data(), format, context, outputTiles);
    finishBakeOutput(context, output, dilationWidth, applyDiffusion, format);
    if (context.isCanceled())
        output->flipVertically();
    auto grey = SurfacePtr::create();
    output->convert(*grey, Image::LUM32F);
    return grey;
}

} // namespace Qvx::Baking
