#include "baking/src/MaskProperties.h"

#include "baking/src/PropertyRows.h"

namespace Qvx::Baking {

void MaskProperties::defineProperties()
{
    DetailProperties::defineProperties();
    // A mask is binary: neither dilation nor diffusion applies.
    setValue("AbstractMapBaker.DilationWidth", 0);
    detail::setEnabled(*this, "AbstractMapBaker.DilationWidth", false);
    setValue("AbstractMapBaker.ApplyDiffusion", false);
    detail::setEnabled(*this, "AbstractMapBaker.ApplyDiffusion", false);
}

} // namespace Qvx::Baking
