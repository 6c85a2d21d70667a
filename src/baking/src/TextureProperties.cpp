/*
 * Builds the parameter rows for a texture transfer and keeps the two normal-map settings enabled
 * only while the normal map switch is on. The rows are added once the base class has defined its
 * own. Later value changes run through the base class, then the normal group, then the switch.
 */
#include "baking/src/TextureProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"
#include "baking/src/VariantManager.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

void TextureProperties::defineProperties()
{
    DetailProperties::defineProperties();
    const int enumType = QtVariantPropertyManager::enumTypeId();
    // An enum row's default is an index into its enumNames: 0 is the first UV set and 1 is
    // Bilinear, the mode createTextureSampler tests for.
    detail::addRows(*this,
        {
            { Properties::VariantManager::filePathTypeId(), kTextureFileNameParameter, tr("Texture File"),
                tr("Texture file to apply on the high resolution mesh"), QString(), detail::fileAttributes("image") },
            { enumType, kHighPolyUvSetParameter, tr("UV Set"),
                tr("Select UV set used to map the texture on the high resolution mesh"), 0,
                { { "enumNames", BakerProperties::uvSetNames(3) } } },
            { enumType, kFilteringModeParameter, tr("Filtering Mode"),
                tr("Select the filtering mode used for texture pixel interpolation"), 1,
                { { "enumNames", QStringList { QStringLiteral("Nearest"), QStringLiteral("Bilinear") } } } },
            { QVariant::Bool, kNormalMapParameter, tr("Normal Map"),
                tr("Makes the required computation to transfer tangent space normal map"), false, {} },
        });
    defineGroup(*this);
    // The map's normal settings matter only when the texture is a normal map.
    detail::setEnabled(*this, kInvertGreenParameter, false);
    detail::setEnabled(*this, kResultTypeParameter, false);
}

void TextureProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    DetailProperties::handleValueChanged(id, value);
    updateGroup(*this, id, value);
    // Comes after updateGroup, so within this handler the switch decides last on both rows.
    if (id == kNormalMapParameter) {
        // this-> is needed because the parameter named value hides the member function.
        const bool normalMap = this->value(kNormalMapParameter).toBool();
        detail::setEnabled(*this, kInvertGreenParameter, normalMap);
        detail::setEnabled(*this, kResultTypeParameter, normalMap);
    }
}

} // namespace Qvx::Baking
