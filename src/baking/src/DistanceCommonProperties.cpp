/*
 * Adds an automatic normalization switch to a bag and ties it to the cage switch, at creation in
 * defineGroup() and on later changes in updateGroup().
 */
#include "baking/src/DistanceCommonProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

void DistanceCommonProperties::defineGroup(Properties::Bag& bag)
{
    detail::addRows(bag,
        { { QVariant::Bool, kAutomaticNormalizationParameter, tr("Automatic Normalization"),
            tr("Automatic normalization"), true, {} } });
    // The cage row must already be in the bag for the start state to follow it.
    detail::setEnabled(bag, kAutomaticNormalizationParameter, !bag.value(kUseCageParameter).toBool());
}

void DistanceCommonProperties::updateGroup(
    Properties::Bag& bag, const Properties::Bag::PropertyID& id, const QVariant& value)
{
    if (id != kUseCageParameter)
        return;
    if (value.toBool()) {
        // A real change: the bag reacts to it and signals it before the cage switch is signalled.
        bag.setPropertyValue(kAutomaticNormalizationParameter, true);
        detail::setEnabled(bag, kAutomaticNormalizationParameter, false);
    } else {
        // Only unlocks the switch: it stays on, and a value from before the cage is not restored.
        detail::setEnabled(bag, kAutomaticNormalizationParameter, true);
    }
}

} // namespace Qvx::Baking
