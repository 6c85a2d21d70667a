#pragma once

// The height baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"
#include "baking/src/DistanceCommonProperties.h"

namespace Qvx::Baking {

class HeightProperties : public DetailProperties, public Qvx::Baking::DistanceCommonProperties
{
    Q_OBJECT

public:
    HeightProperties() = default;

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;
};

} // namespace Qvx::Baking
