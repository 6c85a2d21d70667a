#pragma once

// The opacity mask baker's parameters. Same threading as the bag.

#include "baking/src/DetailProperties.h"

namespace Qvx::Baking {

class MaskProperties : public DetailProperties
{
    Q_OBJECT

public:
    MaskProperties() = default;

protected:
    void defineProperties() override;
};

} // namespace Qvx::Baking
