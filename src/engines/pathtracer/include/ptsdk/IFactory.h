#pragma once

#include "ptsdk/IInterface.h"

namespace ptsdk {

// The factory of free-standing data values. Not offered by this version of the library.
class IFactory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x60, 0x46414300u); }
};

} // namespace ptsdk
