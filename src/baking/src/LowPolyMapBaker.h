#pragma once

// The base of the bakers that draw their map from the low-poly mesh alone.

#include "baking/src/AbstractMapBaker.h"

namespace Qvx::Baking {

class AbstractBakingContext;
class Scene;

class LowPolyMapBaker : public AbstractMapBaker
{
    Q_OBJECT

public:
    LowPolyMapBaker() = default;

    // Bakes the map of the low-poly scene at the given size, UV set, dilation and diffusion.
    virtual QSharedPointer<Surfaces::Surface> bake(AbstractBakingContext& context, const Scene* lowPoly,
        const QSize& outputSize, int uvSet, unsigned int dilationWidth, bool applyDiffusion)
        = 0;
};

} // namespace Qvx::Baking
