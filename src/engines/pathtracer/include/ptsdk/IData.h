#pragma once

#include "ptsdk/IInterface.h"

namespace ptsdk {

// A typed value: the attributes of database elements are such values. The type name is the one the value was
// created with ("Sint32", "Float32", "Boolean", "String").
class IData : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x30, 0x44415400u); }

    virtual const char* get_type_name() const = 0;
};

// A value of one number type. `get_value`/`set_value` read and write it.
template <class T, Uint32 Number> class INumber : public IData
{
public:
    using Base = IData;
    static constexpr Uuid IID() { return makeIid(Number, 0x44415400u); }

    virtual T get_value() const = 0;
    virtual void set_value(T value) = 0;
};

using ISint32 = INumber<Sint32, 0x31>;
using IFloat32 = INumber<Float32, 0x32>;
using IBoolean = INumber<bool, 0x33>;

class IString : public IData
{
public:
    using Base = IData;
    static constexpr Uuid IID() { return makeIid(0x34, 0x44415400u); }

    virtual const char* get_c_str() const = 0;
    // Null is kept as the empty text.
    virtual void set_c_str(const char* text) = 0;
};

} // namespace ptsdk
