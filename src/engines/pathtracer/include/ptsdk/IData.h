#pragma once

#include "ptsdk/IInterface.h"

namespace ptsdk {

// A typed value: the attributes of database elements are such values. The type name is the one the value was
// created with ("Sint32", "Uint32", "Float32", "Boolean", "String", "Color", "Float32<2>" to "Float32<4>",
// "Ref", "Section_plane", "Section_plane[]", "Map<Interface>").
class IData : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x30, 0x44415400u); }

    virtual const char* get_type_name() const = 0;
};

// A colour: red, green, blue, alpha.
struct Color
{
    Float32 r;
    Float32 g;
    Float32 b;
    Float32 a;
};

// N floats, in component order.
template <Uint32 N> struct Float32_vector
{
    Float32 v[N];
};

// A value of one plain type. `get_value`/`set_value` read and write it.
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
using IUint32 = INumber<Uint32, 0x35>;
using IColor = INumber<Color, 0x36>;
using IFloat32_2 = INumber<Float32_vector<2>, 0x37>;
using IFloat32_3 = INumber<Float32_vector<3>, 0x38>;
using IFloat32_4 = INumber<Float32_vector<4>, 0x39>;

class IString : public IData
{
public:
    using Base = IData;
    static constexpr Uuid IID() { return makeIid(0x34, 0x44415400u); }

    virtual const char* get_c_str() const = 0;
    // Null is kept as the empty text.
    virtual void set_c_str(const char* text) = 0;
};

// The name of another database element.
class IRef : public IData
{
public:
    using Base = IData;
    static constexpr Uuid IID() { return makeIid(0x3a, 0x44415400u); }

    // Null when the reference is cleared.
    virtual const char* get_reference_name() const = 0;
    // 0 on success (null or the empty name clears it); -2 when no element of that name is visible to the
    // transaction of the element holding the reference; -4 when the element named lives in a more private
    // scope than the holder.
    virtual Sint32 set_reference(const char* name) = 0;
};

// A structure of named members, declared by its type name ("Section_plane": "origin" "Float32<3>", "normal"
// "Float32<3>", "clip_light" "Boolean", "disabled" "Boolean").
class IStructure : public IData
{
public:
    using Base = IData;
    static constexpr Uuid IID() { return makeIid(0x3b, 0x44415400u); }

    virtual const char* get_structure_type_name() const = 0;
    virtual Size get_length() const = 0;
    // The member's name at that index, or null.
    virtual const char* get_key(Size index) const = 0;
    // The member's value with a new reference, or null.
    virtual const IData* access_value(const char* key) const = 0;
    virtual IData* edit_value(const char* key) = 0;
};

// An array of values of one type that grows and shrinks ("Section_plane[]").
class IDynamic_array : public IData
{
public:
    using Base = IData;
    static constexpr Uuid IID() { return makeIid(0x3c, 0x44415400u); }

    virtual const char* get_element_type_name() const = 0;
    virtual Size get_length() const = 0;
    virtual const IData* access_element(Size index) const = 0;
    virtual IData* edit_element(Size index) = 0;
    // Appends a copy of the value: 0; -1 for a value of another type; -2 for null.
    virtual Sint32 push_back(const IData* value) = 0;
    virtual void clear() = 0;
};

// Interfaces by key ("Map<Interface>").
class IMap : public IData
{
public:
    using Base = IData;
    static constexpr Uuid IID() { return makeIid(0x3d, 0x44415400u); }

    virtual Size get_length() const = 0;
    virtual bool has_key(const char* key) const = 0;
    // The interface of that key with a new reference, or null.
    virtual IInterface* get_value(const char* key) const = 0;
    // Takes one more reference: 0; -2 for a null key or value.
    virtual Sint32 insert(const char* key, IInterface* value) = 0;
    virtual bool erase(const char* key) = 0;
};

} // namespace ptsdk
