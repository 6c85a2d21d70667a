/*
 * Adds the shared position rows to a bag it does not own and keeps the axis row in step with the
 * mode. It is a separate object beside the bag rather than a base class, so it listens to the
 * bag's change signal. That connection is made on construction, before the rows are defined.
 */
#include "baking/src/PositionCommonProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <QCoreApplication>

namespace Qvx::Baking {

namespace {

QString text(const char* source)
{
    // Uses the translation context of the baker parameters, not this class's own, so the strings
    // marked below are looked up where they were registered.
    return QCoreApplication::translate("Qvx::Baking::BakerProperties", source);
}

} // namespace

PositionCommonProperties::PositionCommonProperties(Properties::Bag& bag)
    : QObject(nullptr)
    , bag_(&bag)
{
    // Qt drops the connection when either object is destroyed. There is no parent, so whoever
    // creates this object must also delete it.
    connect(&bag, &Properties::Bag::valueChanged, this, &PositionCommonProperties::onValueChanged_);
}

void PositionCommonProperties::defineProperties()
{
    const int enumType = QtVariantPropertyManager::enumTypeId();
    // The position of a name in the list is the value the row stores: "One Axis" is second, hence
    // the 1 tested when the mode changes.
    const auto names = [](QStringList list) {
        return std::vector<std::pair<QString, QVariant>> { { "enumNames", list } };
    };
    // The mode starts at 0 (all axes), which is why the axis row is added disabled by its trailing
    // false. Normalisation starts at 1 in both rows: bounding sphere, over the full scene.
    detail::addRows(*bag_,
        {
            { enumType, kModeParameter, text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", kModeParameter)),
                text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "Select the processing mode")), 0,
                names({ text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "All Axis")),
                    text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "One Axis")) }) },
            { enumType, kAxisParameter, text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", kAxisParameter)),
                text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "Select which axis positions you want to bake")),
                0,
                names({ text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "X")),
                    text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "Y")),
                    text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "Z")) }),
                false },
            { enumType, kNormalizationParameter,
                text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "Normalization Type")),
                text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "Positions normalization type")), 1,
                names({ text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "BBox")),
                    text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "BSphere")) }) },
            { enumType, kNormalizationScaleParameter,
                text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "Normalization Scale")),
                text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "Positions normalization scale")), 1,
                names({ text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "Per Material")),
                    text(QT_TRANSLATE_NOOP("Qvx::Baking::BakerProperties", "Full Scene")) }) },
        });
}

void PositionCommonProperties::onValueChanged_(const Properties::Bag::PropertyID& id, const QVariant& value)
{
    // Disabling the axis row does not reset it here.
    if (id == kModeParameter)
        detail::setEnabled(*bag_, kAxisParameter, value.toInt() == 1);
}

} // namespace Qvx::Baking
