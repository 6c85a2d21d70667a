#pragma once

// The parameters of the position baker that draws the low-poly mesh: the common rows and the position group.
// Same threading as the bag.

#include "baking/src/BakerProperties.h"
#include "baking/src/PositionCommonProperties.h"

namespace Qvx::Baking {

class PositionMapProperties : public BakerProperties
{
    Q_OBJECT

public:
    PositionMapProperties();

protected:
    void defineProperties() override;

private:
    PositionCommonProperties position_;
};

} // namespace Qvx::Baking
