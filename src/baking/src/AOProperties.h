#pragma once

// The ambient occlusion baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"
#include "baking/src/SecondaryRaysCommonProperties.h"

namespace Qvx::Baking {

class AOProperties : public DetailProperties, public Qvx::Baking::SecondaryRaysCommonProperties
{
    Q_OBJECT

public:
    AOProperties() = default;

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;
};

} // namespace Qvx::Baking
