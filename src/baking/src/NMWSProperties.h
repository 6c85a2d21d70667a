#pragma once

// The parameters of the world-space normal baker: the common rows, an optional tangent-space normal map with
// its green convention, and which direction to bake. Same threading as the bag.

#include "baking/src/BakerProperties.h"

namespace Qvx::Baking {

class NMWSProperties : public BakerProperties
{
    Q_OBJECT

public:
    NMWSProperties();

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;
};

} // namespace Qvx::Baking
