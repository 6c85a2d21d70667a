/*
 * Adds the direction, green-channel and file rows to the common baker rows and keeps the inputs
 * for the unused direction source disabled. defineProperties sets the first state from the row's
 * value, and handleValueChanged repeats the choice whenever the source row changes.
 */
#include "baking/src/WDMProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"
#include "baking/src/VariantManager.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <QCoreApplication>

namespace Qvx::Baking {

namespace {

QString text(const char* source)
{
    // The context string is part of the lookup key, as is the source text: changing either one
    // loses the existing translation and shows the source text.
    return QCoreApplication::translate("Qvx::Baking::WorldDirectionMapBaker", source);
}

void enableDirectionRows(Properties::Bag& bag, bool constant)
{
    // The vector rows and the file row are exact opposites, so one source is editable at a time.
    detail::setEnabled(bag, kWorldDirectionXParameter, constant);
    detail::setEnabled(bag, kWorldDirectionYParameter, constant);
    detail::setEnabled(bag, kWorldDirectionZParameter, constant);
    detail::setEnabled(bag, kDirectionMapParameter, !constant);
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
    // An enum value is an index into its enumNames, so the order of the names is part of the
    // meaning: 0 is the texture and 1 the uniform vector. The defaults are therefore the vector
    // (0, -1, 0) and the DirectX green convention.
    detail::addRows(*this,
        {
            { enumType, kConstDirectionParameter, text("Input Direction"), text("Input direction"), 1,
                { { "enumNames", QStringList { text("From Texture"), text("From uniform Vector") } } } },
            { enumType, kInvertGreenParameter, text("Normal Orientation"),
                text("Invert green component in normal map depending on selected format"), 1,
                { { "enumNames", QStringList { text("OpenGL"), text("DirectX") } } } },
            { QVariant::Double, kWorldDirectionXParameter, text("X"), component, 0.0, {} },
            { QVariant::Double, kWorldDirectionYParameter, text("Y"), component, -1.0, {} },
            { QVariant::Double, kWorldDirectionZParameter, text("Z"), component, 0.0, {} },
            { Properties::VariantManager::filePathTypeId(), kDirectionMapParameter, text("Direction File"),
                text("Input texture file giving a direction per pixel to be translated from world space coordinates "
                     "to texture space coordinates."),
                QString(), detail::fileAttributes("image") },
        });
    // With the default of 1 the X, Y and Z rows start enabled and the file row disabled.
    enableDirectionRows(*this, value(kConstDirectionParameter).toInt() == 1);
}

void WDMProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    BakerProperties::handleValueChanged(id, value);
    if (id == kConstDirectionParameter)
        enableDirectionRows(*this, value.toInt() == 1);
}

} // namespace Qvx::Baking
