#include "baking/src/MaskProperties.h"

#include "baking/src/BakingParameterIds.h"
#include "baking/src/PropertyRows.h"

namespace Qvx::Baking {

void MaskProperties::defineProperties()
{
    DetailProperties::defineProperties();
    // A mask is binary: neither dilation nor diffusion applies.
    setValue(kDilationWidthParameter, 0);
    detail::setEnabled(*this, kDilationWidthParameter, false);
    setValue(kApplyDiffusionParameter, false);
    detail::setEnabled(*this, kApplyDiffusionParameter, false);
}

} // namespace Qvx::Baking
