/*
 * Adds the intensity, soft saturation and range rows to the common high-to-low parameters and
 * keeps their enabled states in step. Soft saturation decides which of the other two rows is open
 * to the user, so a change of any other row ends in the base class.
 */
#include "baking/src/CurvatureFromMeshProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"

namespace Qvx::Baking {

void CurvatureFromMeshProperties::defineProperties()
{
    DetailProperties::defineProperties();
    detail::addRows(*this,
        {
            { QVariant::Double, kIntensityParameter, tr("Intensity"),
                tr("Multiply the computed curvature by this value"), 1.0, { { "minimum", 0.0 } }, false },
            { QVariant::Bool, kSoftSaturateParameter, tr("Soft Saturate"), tr("Softens the curvature values"), true,
                {} },
            { QVariant::Bool, kMaximizeRangeParameter, tr("Maximize Range"),
                tr("Ensures the resulting map occupies the whole spectrum of values"), false, {} },
        });
}

void CurvatureFromMeshProperties::handleValueChanged(const PropertyID& id, const QVariant& value)
{
    DetailProperties::handleValueChanged(id, value);
    if (id != kSoftSaturateParameter)
        return;
    // CurvatureTraits leaves the intensity out of its tanh branch, so that row is open only
    // without saturation.
    detail::setEnabled(*this, kIntensityParameter, !value.toBool());
    detail::setEnabled(*this, kMaximizeRangeParameter, value.toBool());
}

} // namespace Qvx::Baking
