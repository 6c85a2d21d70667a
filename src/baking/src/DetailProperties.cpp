/*
 * Defines the parameter rows shared by the high-to-low bakers and keeps their enabled state and
 * limits consistent as values change. defineProperties() adds the rows with start values that fit
 * together, and handleValueChanged() then reacts to one changed id at a time. The cage switch and
 * the skew switch both feed refreshSkewCorrection(), which works out the state of the skew rows
 * from the stored property instead of from the change that triggered it.
 */
#include "baking/src/DetailProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"
#include "baking/src/VariantManager.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

using detail::kUnboundedDistance;
using detail::setEnabled;

// Adds no rows itself; they come from the virtual defineProperties(), which derived classes can
// extend.
DetailProperties::DetailProperties()
    : BakerProperties(QString(), nullptr)
{
}

void DetailProperties::defineProperties()
{
    // The base rows go in first, so the detail rows follow them in the bag.
    BakerProperties::defineProperties();
    // These type ids are asked for at run time because they belong to the property managers; the
    // Bool and Double rows use QVariant's own ids.
    const int filePath = Properties::VariantManager::filePathTypeId();
    const int fileTable = Properties::VariantManager::filePathTableTypeId();
    const int enumType = QtVariantPropertyManager::enumTypeId();
    // Gives both distance rows the same limits. The maximum of 1.0 fits the relative mode that is
    // on by default, where the default 0.01 means one hundredth of the bounding box.
    // handleValueChanged() replaces the maximum when that mode changes.
    const auto distance = [] {
        return std::vector<std::pair<QString, QVariant>> { { "dependencies", QStringList { kRelativeScaleParameter } },
            { "minimum", 0.0 }, { "maximum", 1.0 }, { "singleStep", 0.005 }, { "decimals", 4 } };
    };
    // The defaults must agree with the rules in handleValueChanged(), for instance relative scale
    // on with a maximum of 1.0. An enum default is an index into its enumNames: 0 is "None" for
    // the antialiasing, and 2 would be "Subsampling 4x4".
    detail::addRows(*this,
        {
            { QVariant::Bool, kUseLowPolyAsHighPolyParameter, tr("Use Low Poly Mesh as High Poly Mesh"),
                tr("Use the low poly mesh as the high poly mesh"), false, {} },
            { fileTable, kHiPolyMeshParameter, tr("High Definition Meshes"), tr("High definition meshes"),
                QStringList(), detail::fileAttributes("mesh") },
            { QVariant::Bool, kUseCageParameter, tr("Use Cage"), tr("Use cage to cast rays"), false, {} },
            { filePath, kCageMeshParameter, tr("Cage File"), tr("Cage file"), QString(), detail::fileAttributes("mesh"),
                false },
            { QVariant::Double, kMaxHeightParameter, tr("Max Frontal Distance"), tr("Max frontal distance"), 0.01,
                distance() },
            { QVariant::Double, kMaxDepthParameter, tr("Max Rear Distance"), tr("Max rear distance"), 0.01,
                distance() },
            { QVariant::Bool, kRelativeScaleParameter, tr("Relative to Bounding Box"),
                tr("Interpret the max distances as a factor of the mesh bounding box"), true, {} },
            { QVariant::Bool, kSmoothNormalsParameter, tr("Average Normals"),
                tr("Compute rays directions based on averaged normals"), true, {} },
            { QVariant::Bool, kIgnoreBackfaceParameter, tr("Ignore Backface"),
                tr("Ignore back-facing triangles when trying to match low and high resolution geometry"), true, {} },
            { enumType, kFilterMethodParameter, tr("Match"),
                tr("Choose which method is used to match low and high resolution geometry"), 0,
                { { "enumNames", QStringList { tr("Always"), tr("By Mesh Name") } } } },
            { enumType, kSubSamplingParameter, tr("Antialiasing"), tr("Choosen antialiasing method"), 0,
                { { "enumNames",
                    QStringList {
                        tr("None"), tr("Subsampling 2x2"), tr("Subsampling 4x4"), tr("Subsampling 8x8") } } } },
            { QVariant::Bool, kSkewCorrectionParameter, tr("Use skew correction"),
                tr("Straighten rays direction based on a grayscale texture to avoid projection deformation."), false,
                {} },
            { filePath, kSkewMapParameter, tr("Skew texture"), QString(), QString(), detail::fileAttributes("image"),
                false },
            { QVariant::Bool, kInvertSkewCorrectionParameter, tr("Invert skew correction"),
                tr("If enabled, bright areas correspond to averaged direction and dark areas correspond to straight "
                   "directions."),
                false, {}, false },
        });
    // The cage is off by default, so the skew switch starts enabled, the same state
    // handleValueChanged() gives it when the cage is switched off.
    setEnabled(*this, kSkewCorrectionParameter, true);
}

void DetailProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    // The base class sees every change first, including the ids handled below.
    BakerProperties::handleValueChanged(id, value);
    if (id == kRelativeScaleParameter) {
        // A relative distance is a factor and stops at 1.0; an absolute one is in scene units, so
        // that limit would be meaningless. Both distance rows have to change together because one
        // switch governs them.
        const double maximum = value.toBool() ? 1.0 : kUnboundedDistance;
        setAttribute(kMaxHeightParameter, QStringLiteral("maximum"), maximum);
        setAttribute(kMaxDepthParameter, QStringLiteral("maximum"), maximum);
    } else if (id == kUseCageParameter) {
        // With a cage the cage file becomes editable and the rows that shape the rays without one
        // are disabled. No value is written, so switching the cage off again brings the earlier
        // settings back into use.
        const bool cage = value.toBool();
        setEnabled(*this, kCageMeshParameter, cage);
        for (const char* key : { kSmoothNormalsParameter, kRelativeScaleParameter, kMaxHeightParameter,
                 kMaxDepthParameter, kSkewCorrectionParameter })
            setEnabled(*this, key, !cage);
        // Must come after the loop, since it reads the enabled state the loop has just given the
        // skew switch. With skew on, turning the cage on disables the skew map and its inversion
        // although the skew value stays true; turning the cage off enables them again.
        refreshSkewCorrection();
    } else if (id == kUseLowPolyAsHighPolyParameter) {
        // The high-poly file list has no use while the low-poly mesh stands in for it.
        setEnabled(*this, kHiPolyMeshParameter, !value.toBool());
    } else if (id == kSkewCorrectionParameter) {
        refreshSkewCorrection();
    }
}

void DetailProperties::refreshSkewCorrection()
{
    // All three conditions are needed: a missing row counts as off, and a switch that is checked
    // but disabled by the cage counts as off too.
    QtVariantProperty* skew = property(kSkewCorrectionParameter);
    const bool on = skew && skew->isEnabled() && skew->value().toBool();
    for (const char* id : { kSkewMapParameter, kInvertSkewCorrectionParameter })
        setEnabled(*this, id, on);
}

} // namespace Qvx::Baking
