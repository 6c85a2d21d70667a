#pragma once

// The texture transfer baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"
#include "baking/src/NormalCommonProperties.h"

namespace Qvx::Baking {

class TextureProperties : public DetailProperties, public Qvx::Baking::NormalCommonProperties
{
    Q_OBJECT

public:
    TextureProperties() = default;

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;
};

} // namespace Qvx::Baking
