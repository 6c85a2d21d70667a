#pragma once

// The parameters of the world-direction baker: the common rows, where the direction comes from (one vector or
// a direction file), the green convention and the vector. Same threading as the bag.

#include "baking/src/BakerProperties.h"

namespace Qvx::Baking {

class WDMProperties : public BakerProperties
{
    Q_OBJECT

public:
    WDMProperties();

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;
};

} // namespace Qvx::Baking
