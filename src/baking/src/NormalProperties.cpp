/*
 * Adds the normal group to the detail rows; the base class runs first in both steps.
 */
#include "baking/src/NormalProperties.h"

namespace Qvx::Baking {

void NormalProperties::defineProperties()
{
    DetailProperties::defineProperties();
    defineGroup(*this);
}

void NormalProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    DetailProperties::handleValueChanged(id, value);
    updateGroup(*this, id, value);
}

} // namespace Qvx::Baking
