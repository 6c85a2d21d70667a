#pragma once

// Bakes a curvature map of the low-poly mesh into the UV layout of one texture set and UDIM tile: a grey float
// map where 0.5 is flat, brighter convex and darker concave, with optional lines along crease seams. Lives on
// the thread that bakes it; bakes with the bake manager's GL context current.

#include "baking/src/LowPolyMapBaker.h"
#include "baking/src/LowPolyMapBakerFactory.h"

namespace Qvx::Baking {

class CurvatureMapBaker : public LowPolyMapBaker
{
    Q_OBJECT

public:
    CurvatureMapBaker() = default;

    QString identifier() const override;
    QString label() const override;
    QString description() const override;
    bool checkRequirements(QString* reason) const override;
    QSharedPointer<BakerProperties> createProperties() const override;
    QSharedPointer<Surfaces::Surface> bake(AbstractBakingContext& context, const Scene* lowPoly,
        const QSize& outputSize, int uvSet, unsigned int dilationWidth, bool applyDiffusion) override;
};

using CurvatureMapBakerFactory = LowPolyMapBakerFactory<CurvatureMapBaker>;

} // namespace Qvx::Baking
