/*
 * Assembles one parameter bag from a detail base and two mixed-in parameter groups, which the
 * overrides define and update.
 */
#pragma once

// The bent normals baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"
#include "baking/src/NormalCommonProperties.h"
#include "baking/src/SecondaryRaysCommonProperties.h"

namespace Qvx::Baking {

// DetailProperties must stay the first base: Qt's moc requires the QObject side to lead under
// multiple inheritance.
class BentNormalsProperties : public DetailProperties,
                              public Qvx::Baking::SecondaryRaysCommonProperties,
                              public Qvx::Baking::NormalCommonProperties
{
    Q_OBJECT

public:
    BentNormalsProperties() = default;

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;
};

} // namespace Qvx::Baking
