#include "baking/src/WDMProperties.h"

#include "baking/src/PropertyRows.h"
#include "baking/src/VariantManager.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <QCoreApplication>

namespace Qvx::Baking {

namespace {

QString text(const char* source)
{
    return QCoreApplication::translate("Qvx::Baking::WorldDirectionMapBaker", source);
}

void enableDirectionRows(Properties::Bag& bag, bool constant)
{
    detail::setEnabled(bag, "WorldDirectionX", constant);
    detail::setEnabled(bag, "WorldDirectionY", constant);
    detail::setEnabled(bag, "WorldDirectionZ", constant);
    detail::setEnabled(bag, "DirectionMap", !constant);
}

} // namespace

WDMProperties::WDMProperties()
    : BakerProperties(QString(), nullptr)
{
}

void WDMProperties::defineProperties()
{
    BakerProperties::defineProperties();
    const int enumType = QtVariantPropertyManager::enumTypeId();
    const QString component = text("World space direction vector component");
    detail::addRows(*this,
        {
            { enumType, "ConstDirection", text("Input Direction"), text("Input direction"), 1,
                { { "enumNames", QStringList { text("From Texture"), text("From uniform Vector") } } } },
            { enumType, "InvertGreen", text("Normal Orientation"),
                text("Invert green component in normal map depending on selected format"), 1,
                { { "enumNames", QStringList { text("OpenGL"), text("DirectX") } } } },
            { QVariant::Double, "WorldDirectionX", text("X"), component, 0.0, {} },
            { QVariant::Double, "WorldDirectionY", text("Y"), component, -1.0, {} },
            { QVariant::Double, "WorldDirectionZ", text("Z"), component, 0.0, {} },
            { Properties::VariantManager::filePathTypeId(), "DirectionMap", text("Direction File"),
                text("Input texture file giving a direction per pixel to be translated from world space coordinates "
                     "to texture space coordinates."),
                QString(), detail::fileAttributes("image") },
        });
    enableDirectionRows(*this, value("ConstDirection").toInt() == 1);
}

void WDMProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    BakerProperties::handleValueChanged(id, value);
    if (id == "ConstDirection")
        enableDirectionRows(*this, value.toInt() == 1);
}

} // namespace Qvx::Baking
