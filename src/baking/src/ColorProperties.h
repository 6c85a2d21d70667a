#pragma once

// The colour (identifier) map baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"

namespace Qvx::Baking {

class ColorProperties : public DetailProperties
{
    Q_OBJECT

public:
    ColorProperties() = default;

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;
};

} // namespace Qvx::Baking
