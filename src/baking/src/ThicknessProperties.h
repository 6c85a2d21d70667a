#pragma once

// The thickness baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"
#include "baking/src/DistanceCommonProperties.h"
#include "baking/src/SecondaryRaysCommonProperties.h"

namespace Qvx::Baking {

class ThicknessProperties : public DetailProperties,
                            public SecondaryRaysCommonProperties,
                            public DistanceCommonProperties
{
    Q_OBJECT

public:
    ThicknessProperties() = default;
};

} // namespace Qvx::Baking
