#include "baking/src/AOProperties.h"

#include "baking/src/PropertyRows.h"
#include "baking/src/VariantManager.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

void AOProperties::defineProperties()
{
    DetailProperties::defineProperties();
    defineGroup(*this);
    const int enumType = QtVariantPropertyManager::enumTypeId();
    detail::addRows(*this,
        {
            { enumType, "Attenuation", tr("Attenuation"), tr("How occlusion is attenuated by occluder distance"), 2,
                { { "enumNames", QStringList { tr("None"), tr("Smooth"), tr("Linear") } } } },
            { Properties::VariantManager::filePathTypeId(), "NormalMap", tr("Normal Map"),
                tr("External normal map from file"), QString(), detail::fileAttributes("image") },
            { QVariant::Bool, "NormalWP", tr("World Space"), tr("Tell if the normal map is in world space"), false, {},
                false },
            { enumType, "InvertGreen", tr("Normal Orientation"),
                tr("Invert green component in normal map depending on selected format"), 1,
                { { "enumNames", QStringList { tr("OpenGL"), tr("DirectX") } } }, false },
        });
}

void AOProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    DetailProperties::handleValueChanged(id, value);
    updateGroup(*this, id, value);
    if (id == "NormalMap") {
        const bool hasMap = !value.toString().trimmed().isEmpty();
        detail::setEnabled(*this, "InvertGreen", hasMap && !this->value("NormalWP").toBool());
        detail::setEnabled(*this, "NormalWP", hasMap);
    } else if (id == "NormalWP") {
        detail::setEnabled(*this, "InvertGreen", !this->value("NormalWP").toBool());
    } else if (id == "UseLowPolyAsHighPoly") {
        const bool lowAsHigh = value.toBool();
        for (const char* key : { "NormalMap", "NormalWP", "InvertGreen" })
            detail::setEnabled(*this, key, lowAsHigh);
    }
}

} // namespace Qvx::Baking
