#pragma once

// The factory of a low-poly baker class: it only constructs the baker.

#include "baking/src/AbstractMapBakerFactory.h"

#include <new>

namespace Qvx::Baking {

template <class Baker> class LowPolyMapBakerFactory : public AbstractMapBakerFactory
{
public:
    AbstractMapBaker* create() const override { return new (std::nothrow) Baker(); }
};

} // namespace Qvx::Baking
