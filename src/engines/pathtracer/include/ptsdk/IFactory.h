#pragma once

#include "ptsdk/IData.h"

namespace ptsdk {

// The factory of free-standing values, offered from the library's creation on. A "Ref" made here refers to
// any name (there is no transaction to look it up in).
class IFactory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x60, 0x46414300u); }

    // A new value of that type name (see IData), or null for a type this library does not know.
    virtual IData* create(const char* type_name) = 0;
};

} // namespace ptsdk
