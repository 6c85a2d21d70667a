/*
 * Adds the position group's rows to this same bag, after the detail rows.
 */
#include "baking/src/PositionProperties.h"

namespace Qvx::Baking {

PositionProperties::PositionProperties()
    : position_(*this)
{
}

void PositionProperties::defineProperties()
{
    DetailProperties::defineProperties();
    position_.defineProperties();
}

} // namespace Qvx::Baking
