#include "baking/src/DistanceCommonProperties.h"

#include "baking/src/PropertyRows.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

void DistanceCommonProperties::defineGroup(Properties::Bag& bag)
{
    detail::addRows(bag,
        { { QVariant::Bool, "MaximizeRange", tr("Automatic Normalization"), tr("Automatic normalization"), true,
            {} } });
    detail::setEnabled(bag, "MaximizeRange", !bag.value("UseCage").toBool());
}

void DistanceCommonProperties::updateGroup(
    Properties::Bag& bag, const Properties::Bag::PropertyID& id, const QVariant& value)
{
    if (id != "UseCage")
        return;
    if (value.toBool()) {
        // A real change: the bag reacts to it and signals it before the cage switch is signalled.
        bag.setPropertyValue("MaximizeRange", true);
        detail::setEnabled(bag, "MaximizeRange", false);
    } else {
        detail::setEnabled(bag, "MaximizeRange", true);
    }
}

} // namespace Qvx::Baking
