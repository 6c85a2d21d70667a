#pragma once

// The tangent-space normal baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"
#include "baking/src/NormalCommonProperties.h"

namespace Qvx::Baking {

class NormalProperties : public DetailProperties, public Qvx::Baking::NormalCommonProperties
{
    Q_OBJECT

public:
    NormalProperties() = default;

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;
};

} // namespace Qvx::Baking
