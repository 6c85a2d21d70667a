#pragma once

// The parameters of the position baker that reads the high-poly mesh: the detail rows and the position group.
// Same threading as the bag.

#include "baking/src/DetailProperties.h"
#include "baking/src/PositionCommonProperties.h"

namespace Qvx::Baking {

class PositionProperties : public DetailProperties
{
    Q_OBJECT

public:
    PositionProperties();

protected:
    void defineProperties() override;

private:
    PositionCommonProperties position_;
};

} // namespace Qvx::Baking
