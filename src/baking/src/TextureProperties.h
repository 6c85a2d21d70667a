#pragma once

// The texture transfer baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"
#include "baking/src/NormalCommonProperties.h"

namespace Qvx::Baking {

class TextureProperties : public DetailProperties, public NormalCommonProperties
{
    Q_OBJECT

public:
    TextureProperties() = default;
};

} // namespace Qvx::Baking
