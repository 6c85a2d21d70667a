/*
 * Lets the detail base class define or handle each property first, then the distance group on this
 * same object.
 */
#include "baking/src/HeightProperties.h"

namespace Qvx::Baking {

void HeightProperties::defineProperties()
{
    DetailProperties::defineProperties();
    defineGroup(*this);
}

void HeightProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    DetailProperties::handleValueChanged(id, value);
    updateGroup(*this, id, value);
}

} // namespace Qvx::Baking
