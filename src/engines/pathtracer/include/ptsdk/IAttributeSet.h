#pragma once

#include "ptsdk/IData.h"

namespace ptsdk {

// Named, typed attributes of a database element (types of IData). Values handed out belong to the element and carry a
// new reference; values of an element reached for reading must not be changed.
class IAttribute_set : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x40, 0x454c4d00u); }

    // A new attribute of that name and type (see IData); null when the name is
    // empty or taken or the type is unknown.
    virtual IData* create_attribute(const char* name, const char* type_name) = 0;
    virtual bool destroy_attribute(const char* name) = 0;
    virtual const IData* access_attribute(const char* name) const = 0;
    virtual IData* edit_attribute(const char* name) = 0;
    // The type name of the attribute, or null when there is none of that name.
    virtual const char* get_attribute_type_name(const char* name) const = 0;
};

} // namespace ptsdk
