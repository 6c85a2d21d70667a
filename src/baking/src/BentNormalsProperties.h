#pragma once

// The bent normals baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"
#include "baking/src/NormalCommonProperties.h"
#include "baking/src/SecondaryRaysCommonProperties.h"

namespace Qvx::Baking {

class BentNormalsProperties : public DetailProperties,
                              public SecondaryRaysCommonProperties,
                              public NormalCommonProperties
{
    Q_OBJECT

public:
    BentNormalsProperties() = default;
};

} // namespace Qvx::Baking
