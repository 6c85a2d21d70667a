#include "baking/src/DetailProperties.h"

#include "engines/propertybrowser/src/QtVariantProperty.h"

namespace Qvx::Baking {

DetailProperties::DetailProperties()
    : BakerProperties(QString(), nullptr)
{
}

void DetailProperties::updateSkewCorrection()
{
    QtVariantProperty* skew = property("SkewCorrection");
    const bool on = skew && skew->isEnabled() && skew->value().toBool();
    for (const char* id : { "SkewMap", "InvertSkewCorrection" })
        if (QtVariantProperty* dependent = property(id))
            dependent->setEnabled(on);
}

} // namespace Qvx::Baking
