/*
 * Adds the map type and green orientation rows to a bag handed in by the caller and ties the
 * second to the first. The owner calls the define step once, then passes its value changes to the
 * update step.
 */
#include "baking/src/NormalCommonProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

void NormalCommonProperties::defineGroup(Properties::Bag& bag)
{
    const int enumType = QtVariantPropertyManager::enumTypeId();
    detail::addRows(bag,
        {
            { enumType, kResultTypeParameter, tr("Map Type"), tr("Map type"), 1,
                { { "enumNames", QStringList { tr("World Space"), tr("Tangent Space") } } } },
            { enumType, kInvertGreenParameter, tr("Normal Orientation"),
                tr("Invert green component in normal map depending on selected format"), 1,
                { { "enumNames", QStringList { tr("OpenGL"), tr("DirectX") } } } },
        });
    // Sets the starting state from the stored map type: the default 1 (tangent space) enables the
    // row, 0 disables it.
    detail::setEnabled(bag, kInvertGreenParameter, bag.value(kResultTypeParameter).toInt() == 1);
}

void NormalCommonProperties::updateGroup(
    Properties::Bag& bag, const Properties::Bag::PropertyID& id, const QVariant& value)
{
    if (id == kResultTypeParameter)
        detail::setEnabled(bag, kInvertGreenParameter, value.toInt() == 1);
}

} // namespace Qvx::Baking
