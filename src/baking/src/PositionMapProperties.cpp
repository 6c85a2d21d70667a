/*
 * Ties the position group to this bag, so its rows are added after the common ones.
 */
#include "baking/src/PositionMapProperties.h"

namespace Qvx::Baking {

PositionMapProperties::PositionMapProperties()
    : BakerProperties(QString(), nullptr)
    , position_(*this)
{
}

void PositionMapProperties::defineProperties()
{
    BakerProperties::defineProperties();
    position_.defineProperties();
}

} // namespace Qvx::Baking
