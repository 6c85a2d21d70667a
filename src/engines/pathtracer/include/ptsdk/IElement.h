#pragma once

#include "ptsdk/IAttributeSet.h"

namespace ptsdk {

// A database element, made by a transaction's `create` from its type name.
class IElement : public IAttribute_set
{
public:
    using Base = IAttribute_set;
    static constexpr Uuid IID() { return makeIid(0x41, 0x454c4d00u); }

    virtual const char* get_element_type_name() const = 0;
};

} // namespace ptsdk
