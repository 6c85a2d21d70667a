#pragma once

// The height baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"
#include "baking/src/DistanceCommonProperties.h"

namespace Qvx::Baking {

class HeightProperties : public DetailProperties, public DistanceCommonProperties
{
    Q_OBJECT

public:
    HeightProperties() = default;
};

} // namespace Qvx::Baking
