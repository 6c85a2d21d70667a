/*
 * Declares the parameter set that joins the detail parameters with the secondary-ray and distance
 * groups.
 */
#pragma once

// The thickness baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"
#include "baking/src/DistanceCommonProperties.h"
#include "baking/src/SecondaryRaysCommonProperties.h"

namespace Qvx::Baking {

// DetailProperties stays first in the base list, since moc expects the QObject base there.
class ThicknessProperties : public DetailProperties,
                            public Qvx::Baking::SecondaryRaysCommonProperties,
                            public Qvx::Baking::DistanceCommonProperties
{
    Q_OBJECT

public:
    ThicknessProperties() = default;

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;
};

} // namespace Qvx::Baking
