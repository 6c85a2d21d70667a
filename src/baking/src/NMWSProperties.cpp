/*
 * Sets up the rows of the world-space normal bake and greys out the ones that have no effect. The
 * base class adds the common rows first and also sees each change first. The green orientation
 * matters just while the baking type is 0 and a map path is set, so a change to either value tests
 * both conditions again.
 */
#include "baking/src/NMWSProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"
#include "baking/src/VariantManager.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

namespace {

bool hasPath(const QVariant& value)
{
    // A path of blanks counts as no path, as it does when the bake decides whether to load the
    // map.
    return !value.toString().trimmed().isEmpty();
}

} // namespace

NMWSProperties::NMWSProperties()
    : BakerProperties(QString(), nullptr)
{
}

void NMWSProperties::defineProperties()
{
    BakerProperties::defineProperties();
    const int enumType = QtVariantPropertyManager::enumTypeId();
    detail::addRows(*this,
        {
            { Properties::VariantManager::filePathTypeId(), kNormalMapParameter, tr("Normal Map"),
                tr("External normal map from file"), QString(), detail::fileAttributes("image") },
            { enumType, kInvertGreenParameter, tr("Normal Orientation"),
                tr("Invert green component in normal map depending on selected format"), 1,
                { { "enumNames", QStringList { tr("OpenGL"), tr("DirectX") } } } },
            { enumType, kBakeTypeParameter, tr("Baking Type"), tr("The type of map to bake"), 0,
                { { "enumNames", QStringList { tr("Normal"), tr("Tangent"), tr("Binormal") } } } },
        });
}

void NMWSProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    BakerProperties::handleValueChanged(id, value);
    if (id == kNormalMapParameter) {
        // The changed value comes from the argument, the other one from the bag.
        detail::setEnabled(
            *this, kInvertGreenParameter, this->value(kBakeTypeParameter).toInt() == 0 && hasPath(value));
    } else if (id == kBakeTypeParameter) {
        detail::setEnabled(
            *this, kInvertGreenParameter, value.toInt() == 0 && hasPath(this->value(kNormalMapParameter)));
        // Tangent (1) and binormal (2) do not sample the map.
        detail::setEnabled(*this, kNormalMapParameter, value.toInt() == 0);
    }
}

} // namespace Qvx::Baking
