/*
 * Assembles the thickness parameters from the detail set plus the secondary-ray and distance
 * groups, and passes value changes to the same three in the same order.
 */
#include "baking/src/ThicknessProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"

namespace Qvx::Baking {

void ThicknessProperties::defineProperties()
{
    DetailProperties::defineProperties();
    SecondaryRaysCommonProperties::defineGroup(*this);
    DistanceCommonProperties::defineGroup(*this);
    // Thickness rays leave through the back of the surface: back faces always count.
    setValue(kIgnoreBackfaceSecondaryParameter, false);
    detail::setEnabled(*this, kIgnoreBackfaceSecondaryParameter, false);
}

void ThicknessProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    // Every change goes to the base class and both groups, whatever its id.
    DetailProperties::handleValueChanged(id, value);
    SecondaryRaysCommonProperties::updateGroup(*this, id, value);
    DistanceCommonProperties::updateGroup(*this, id, value);
}

} // namespace Qvx::Baking
