#pragma once

// The ambient occlusion baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"
#include "baking/src/SecondaryRaysCommonProperties.h"

namespace Qvx::Baking {

class AOProperties : public DetailProperties, public SecondaryRaysCommonProperties
{
    Q_OBJECT

public:
    AOProperties() = default;
};

} // namespace Qvx::Baking
