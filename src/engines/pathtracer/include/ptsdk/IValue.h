#pragma once

#include "ptsdk/IType.h"

namespace ptsdk {

// An MDL value: a constant of an MDL type, owned by whoever made it. Not shared between threads while it is
// changed.
class IValue : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0xc0, 0x56414c00u); }

    enum Kind : Sint32
    {
        VK_BOOL = 0,
        VK_INT = 1,
        VK_ENUM = 2,
        VK_FLOAT = 3,
        VK_DOUBLE = 4,
        VK_STRING = 5,
        VK_VECTOR = 6,
        VK_MATRIX = 7,
        VK_COLOR = 8,
        VK_ARRAY = 9,
        VK_STRUCT = 10,
        VK_INVALID_DF = 11,
        VK_TEXTURE = 12,
        VK_LIGHT_PROFILE = 13,
        VK_BSDF_MEASUREMENT = 14
    };

    virtual Sint32 get_kind() const = 0;
    // With a new reference.
    virtual const IType* get_type() const = 0;
};

class IValue_bool : public IValue
{
public:
    using Base = IValue;
    static constexpr Uuid IID() { return makeIid(0xc1, 0x56414c00u); }
    virtual bool get_value() const = 0;
    virtual void set_value(bool value) = 0;
};

class IValue_int : public IValue
{
public:
    using Base = IValue;
    static constexpr Uuid IID() { return makeIid(0xc2, 0x56414c00u); }
    virtual Sint32 get_value() const = 0;
    virtual void set_value(Sint32 value) = 0;
};

// One enumerator of its enum type.
class IValue_enum : public IValue
{
public:
    using Base = IValue;
    static constexpr Uuid IID() { return makeIid(0xc3, 0x56414c00u); }
    // The enumerator's code and name.
    virtual Sint32 get_value() const = 0;
    virtual const char* get_name() const = 0;
    virtual Size get_index() const = 0;
    // 0; -1 for a code the type does not have (nothing changes).
    virtual Sint32 set_value(Sint32 code) = 0;
};

class IValue_float : public IValue
{
public:
    using Base = IValue;
    static constexpr Uuid IID() { return makeIid(0xc4, 0x56414c00u); }
    virtual Float32 get_value() const = 0;
    virtual void set_value(Float32 value) = 0;
};

class IValue_double : public IValue
{
public:
    using Base = IValue;
    static constexpr Uuid IID() { return makeIid(0xc5, 0x56414c00u); }
    virtual double get_value() const = 0;
    virtual void set_value(double value) = 0;
};

class IValue_string : public IValue
{
public:
    using Base = IValue;
    static constexpr Uuid IID() { return makeIid(0xc6, 0x56414c00u); }
    virtual const char* get_value() const = 0;
    // A null text is taken as the empty one.
    virtual void set_value(const char* value) = 0;
};

// Vectors, matrices (their columns), colours (three floats), arrays and structs (their fields in order).
class IValue_compound : public IValue
{
public:
    using Base = IValue;
    static constexpr Uuid IID() { return makeIid(0xc7, 0x56414c00u); }
    virtual Size get_size() const = 0;
    // With a new reference; null past the end.
    virtual const IValue* get_value(Size index) const = 0;
    // Keeps a reference of its own; 0, -1 for an index past the end or a null value, -2 for a value of
    // another type than the component's.
    virtual Sint32 set_value(Size index, IValue* value) = 0;
};

class IValue_vector : public IValue_compound
{
public:
    using Base = IValue_compound;
    static constexpr Uuid IID() { return makeIid(0xc8, 0x56414c00u); }
};

class IValue_matrix : public IValue_compound
{
public:
    using Base = IValue_compound;
    static constexpr Uuid IID() { return makeIid(0xc9, 0x56414c00u); }
};

class IValue_color : public IValue_compound
{
public:
    using Base = IValue_compound;
    static constexpr Uuid IID() { return makeIid(0xca, 0x56414c00u); }
};

class IValue_array : public IValue_compound
{
public:
    using Base = IValue_compound;
    static constexpr Uuid IID() { return makeIid(0xcb, 0x56414c00u); }
    // Deferred-size arrays only: 0, new elements of the element type's default; -1 for an immediate one.
    virtual Sint32 set_size(Size size) = 0;
};

class IValue_struct : public IValue_compound
{
public:
    using Base = IValue_compound;
    static constexpr Uuid IID() { return makeIid(0xcc, 0x56414c00u); }
    // With a new reference; null for a name the struct has no field of.
    virtual const IValue* get_field(const char* name) const = 0;
};

// The value of a distribution function type (bsdf, edf, vdf) that names none.
class IValue_invalid_df : public IValue
{
public:
    using Base = IValue;
    static constexpr Uuid IID() { return makeIid(0xcd, 0x56414c00u); }
};

// A reference to a database element of a resource kind; empty when it names none.
class IValue_resource : public IValue
{
public:
    using Base = IValue;
    static constexpr Uuid IID() { return makeIid(0xce, 0x56414c00u); }
    // Null when it names none.
    virtual const char* get_value() const = 0;
    // Null or empty: names none.
    virtual void set_value(const char* name) = 0;
};

class IValue_texture : public IValue_resource
{
public:
    using Base = IValue_resource;
    static constexpr Uuid IID() { return makeIid(0xcf, 0x56414c00u); }
};

class IValue_light_profile : public IValue_resource
{
public:
    using Base = IValue_resource;
    static constexpr Uuid IID() { return makeIid(0xd0, 0x56414c00u); }
};

class IValue_bsdf_measurement : public IValue_resource
{
public:
    using Base = IValue_resource;
    static constexpr Uuid IID() { return makeIid(0xd1, 0x56414c00u); }
};

// Makes values; every result comes with a new reference, null for a null or unusable type.
class IValue_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x62, 0x46414300u); }

    // The default value of the type: false, 0, the first enumerator, "", components and fields of their own
    // defaults, an empty deferred-size array, a resource naming none, an invalid distribution function.
    virtual IValue* create(const IType* type) = 0;
    virtual IValue_bool* create_bool(bool value) = 0;
    virtual IValue_int* create_int(Sint32 value) = 0;
    // The enumerator at that index; null past the end.
    virtual IValue_enum* create_enum(const IType_enum* type, Size index) = 0;
    virtual IValue_float* create_float(Float32 value) = 0;
    virtual IValue_double* create_double(double value) = 0;
    virtual IValue_string* create_string(const char* value) = 0;
    virtual IValue_color* create_color(Float32 red, Float32 green, Float32 blue) = 0;
    // A texture of that type naming the element (null: none).
    virtual IValue_texture* create_texture(const IType_texture* type, const char* name) = 0;
    virtual IValue_light_profile* create_light_profile(const char* name) = 0;
    virtual IValue_bsdf_measurement* create_bsdf_measurement(const char* name) = 0;
    // A deep copy.
    virtual IValue* clone(const IValue* value) = 0;
};

} // namespace ptsdk
