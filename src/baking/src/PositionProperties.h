#pragma once

// The parameters of the position baker that reads the high-poly mesh. Same threading as the bag.

#include "baking/src/DetailProperties.h"

namespace Qvx::Baking {

class PositionProperties : public DetailProperties
{
    Q_OBJECT

public:
    PositionProperties() = default;
};

} // namespace Qvx::Baking
