#pragma once

// Bakes a world-space direction (one vector, or one per texel of a direction map) into the tangent-space
// coordinates of the low-poly surface, stored like a tangent-space normal map. Lives on the thread that bakes
// it; bakes with the bake manager's GL context current.

#include "baking/src/LowPolyMapBaker.h"
#include "baking/src/LowPolyMapBakerFactory.h"

namespace Qvx::Baking {

class WorldDirectionMapBaker : public LowPolyMapBaker
{
    Q_OBJECT

public:
    WorldDirectionMapBaker() = default;

    QString identifier() const override;
    QString label() const override;
    QString description() const override;
    bool checkRequirements(QString* reason) const override;
    QSharedPointer<BakerProperties> createProperties() const override;
    QSharedPointer<Surfaces::Surface> bake(AbstractBakingContext& context, const Scene* lowPoly,
        const QSize& outputSize, int uvSet, unsigned int dilationWidth, bool applyDiffusion) override;
};

using WorldDirectionMapBakerFactory = LowPolyMapBakerFactory<WorldDirectionMapBaker>;

} // namespace Qvx::Baking
