/*
 * Combines the detail parameters with the secondary-ray and normal groups: both overrides run the
 * base class first, then pass this bag to each group's static-style helper.
 */
#include "baking/src/BentNormalsProperties.h"

namespace Qvx::Baking {

void BentNormalsProperties::defineProperties()
{
    DetailProperties::defineProperties();
    SecondaryRaysCommonProperties::defineGroup(*this);
    NormalCommonProperties::defineGroup(*this);
}

void BentNormalsProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    DetailProperties::handleValueChanged(id, value);
    SecondaryRaysCommonProperties::updateGroup(*this, id, value);
    NormalCommonProperties::updateGroup(*this, id, value);
}

} // namespace Qvx::Baking
