#pragma once

// Bakes a world-space direction of the low-poly surface into the UV layout of one texture set and UDIM tile:
// the normal (or tangent, or binormal), or an external tangent-space normal map brought into world space.
// Lives on the thread that bakes it; bakes with the bake manager's GL context current.

#include "baking/src/LowPolyMapBaker.h"
#include "baking/src/LowPolyMapBakerFactory.h"

namespace Qvx::Baking {

class NormalWSMapBaker : public LowPolyMapBaker
{
    Q_OBJECT

public:
    NormalWSMapBaker() = default;

    QString identifier() const override;
    QString label() const override;
    QString description() const override;
    bool checkRequirements(QString* reason) const override;
    QSharedPointer<BakerProperties> createProperties() const override;
    QSharedPointer<Surfaces::Surface> bake(AbstractBakingContext& context, const Scene* lowPoly,
        const QSize& outputSize, int uvSet, unsigned int dilationWidth, bool applyDiffusion) override;
};

using NormalWSMapBakerFactory = LowPolyMapBakerFactory<NormalWSMapBaker>;

} // namespace Qvx::Baking
