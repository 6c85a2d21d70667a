/*
 * Builds the property rows of the ambient occlusion bake and keeps the normal map rows enabled or
 * disabled as values change. Both methods run the DetailProperties version first, then the shared
 * secondary ray group, and only then deal with the rows added here. The parameter keys link the
 * two: a row defined under a key is the one later switched by it.
 */
#include "baking/src/AOProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"
#include "baking/src/VariantManager.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

void AOProperties::defineProperties()
{
    DetailProperties::defineProperties();
    defineGroup(*this);
    const int enumType = QtVariantPropertyManager::enumTypeId();
    // An enum row's value is an index into its enumNames, so the defaults select Linear (2) and
    // DirectX (1). AOTraits tests the attenuation as 0, 1 or other, so reordering those names
    // would change what a stored number means.
    detail::addRows(*this,
        {
            { enumType, kAttenuationParameter, tr("Attenuation"),
                tr("How occlusion is attenuated by occluder distance"), 2,
                { { "enumNames", QStringList { tr("None"), tr("Smooth"), tr("Linear") } } } },
            { Properties::VariantManager::filePathTypeId(), kNormalMapParameter, tr("Normal Map"),
                tr("External normal map from file"), QString(), detail::fileAttributes("image") },
            { QVariant::Bool, kAoNormalWorldSpaceParameter, tr("World Space"),
                tr("Tell if the normal map is in world space"), false, {}, false },
            { enumType, kInvertGreenParameter, tr("Normal Orientation"),
                tr("Invert green component in normal map depending on selected format"), 1,
                { { "enumNames", QStringList { tr("OpenGL"), tr("DirectX") } } }, false },
        });
}

void AOProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    DetailProperties::handleValueChanged(id, value);
    updateGroup(*this, id, value);
    if (id == kNormalMapParameter) {
        // A path made only of spaces counts as no map.
        const bool hasMap = !value.toString().trimmed().isEmpty();
        // The parameter hides the value() method, hence this->. Green inversion needs a map that
        // is not in world space.
        detail::setEnabled(*this, kInvertGreenParameter, hasMap && !this->value(kAoNormalWorldSpaceParameter).toBool());
        detail::setEnabled(*this, kAoNormalWorldSpaceParameter, hasMap);
    } else if (id == kAoNormalWorldSpaceParameter) {
        detail::setEnabled(*this, kInvertGreenParameter, !this->value(kAoNormalWorldSpaceParameter).toBool());
    } else if (id == kUseLowPolyAsHighPolyParameter) {
        const bool lowAsHigh = value.toBool();
        for (const char* key : { kNormalMapParameter, kAoNormalWorldSpaceParameter, kInvertGreenParameter })
            detail::setEnabled(*this, key, lowAsHigh);
    }
}

} // namespace Qvx::Baking
