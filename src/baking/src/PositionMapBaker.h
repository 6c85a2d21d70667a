#pragma once

// Bakes the world-space position of the low-poly surface into the UV layout of one texture set and UDIM tile,
// normalised into 0 .. 1 by a box of the meshes: three axes as colour, or one axis as a grey float map. Lives
// on the thread that bakes it; bakes with the bake manager's GL context current.

#include "baking/src/LowPolyMapBaker.h"
#include "baking/src/LowPolyMapBakerFactory.h"

namespace Qvx::Baking {

class PositionMapBaker : public LowPolyMapBaker
{
    Q_OBJECT

public:
    PositionMapBaker() = default;

    QString identifier() const override;
    QString label() const override;
    QString description() const override;
    bool checkRequirements(QString* reason) const override;
    QSharedPointer<BakerProperties> createProperties() const override;
    QSharedPointer<Surfaces::Surface> bake(AbstractBakingContext& context, const Scene* lowPoly,
        const QSize& outputSize, int uvSet, unsigned int dilationWidth, bool applyDiffusion) override;
};

using PositionMapBakerFactory = LowPolyMapBakerFactory<PositionMapBaker>;

} // namespace Qvx::Baking
