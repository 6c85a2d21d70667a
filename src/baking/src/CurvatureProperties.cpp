/*
 * Declares the rows of the low-poly curvature baker and enables only those that affect the current
 * choice. Each change goes to the base class first; then either the three normal-map rows are
 * worked out again together or the seam intensity follows its switch. The stored values are the
 * ones CurvatureMapBaker::bake reads, so defaults and enum orders here decide what it does.
 */
#include "baking/src/CurvatureProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"
#include "baking/src/VariantManager.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

CurvatureProperties::CurvatureProperties()
    : BakerProperties(QString(), nullptr)
{
}

void CurvatureProperties::defineProperties()
{
    BakerProperties::defineProperties();
    const int enumType = QtVariantPropertyManager::enumTypeId();
    // Shared by the two sliders, Details and Seams Intensity: 0 to 1 in steps of 0.01.
    const std::vector<std::pair<QString, QVariant>> unit { { "minimum", 0.0 }, { "maximum", 1.0 },
        { "singleStep", 0.01 }, { "decimals", 3 } };
    // Enum rows store the position in enumNames, and the baker compares with 1 for Per Vertex and
    // for DirectX, so reordering the names changes the bake. World Space and Normal Orientation
    // end in false because the default map path is empty, the state updateNormalMapRows gives them
    // without a map.
    detail::addRows(*this,
        {
            { enumType, kCurvaturePerVertexParameter, tr("Algorithm"),
                tr("Choose curvature computation algorithm (per vertex / per pixel)"), 0,
                { { "enumNames", QStringList { tr("Per Pixel"), tr("Per Vertex") } } } },
            { Properties::VariantManager::filePathTypeId(), kNormalMapParameter, tr("Normal Map"),
                tr("External normal map from file"), QString(), detail::fileAttributes("image") },
            { QVariant::Bool, kNormalWorldSpaceParameter, tr("World Space"),
                tr("Tell if the normal map is in world space"), false, {}, false },
            { enumType, kInvertGreenParameter, tr("Normal Orientation"),
                tr("Invert green component in normal map depending on selected format"), 1,
                { { "enumNames", QStringList { tr("OpenGL"), tr("DirectX") } } }, false },
            { QVariant::Double, kCurvatureMultiplierParameter, tr("Details"), tr("Reveal details in the curvature"),
                0.5, unit },
            { QVariant::Bool, kCurvatureEnableSeamsParameter, tr("Enable Seams"), tr("Show seams on the curvature map"),
                true, {} },
            { QVariant::Double, kCurvatureSeamsPowerParameter, tr("Seams Intensity"),
                tr("Intensity of the seams on the map"), 1.0, unit },
        });
}

// The normal-map rows serve the per-pixel algorithm only; space and orientation need a map, and the
// orientation only matters for a tangent-space one.
void CurvatureProperties::updateNormalMapRows()
{
    // Values other than 1 count as per pixel, the same test as in the baker.
    const bool perPixel = value(kCurvaturePerVertexParameter).toInt() != 1;
    // A path of blanks counts as no map, as it does when the baker loads it.
    const bool hasMap = !value(kNormalMapParameter).toString().trimmed().isEmpty();
    const bool worldSpace = value(kNormalWorldSpaceParameter).toBool();
    detail::setEnabled(*this, kNormalMapParameter, perPixel);
    detail::setEnabled(*this, kNormalWorldSpaceParameter, perPixel && hasMap);
    detail::setEnabled(*this, kInvertGreenParameter, perPixel && hasMap && !worldSpace);
}

void CurvatureProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    // The states below are read back through value(), not from the argument, since each depends on
    // up to three rows.
    BakerProperties::handleValueChanged(id, value);
    if (id == kNormalMapParameter || id == kNormalWorldSpaceParameter || id == kCurvaturePerVertexParameter)
        updateNormalMapRows();
    else if (id == kCurvatureEnableSeamsParameter)
        detail::setEnabled(*this, kCurvatureSeamsPowerParameter, value.toBool());
}

} // namespace Qvx::Baking
