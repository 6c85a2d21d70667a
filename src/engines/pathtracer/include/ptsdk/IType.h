#pragma once

#include "ptsdk/IInterface.h"

namespace ptsdk {

// An MDL type as the library describes it. Types are immutable; any thread.
class IType : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0xa0, 0x54595000u); }

    enum Kind : Sint32
    {
        TK_ALIAS = 0,
        TK_BOOL = 1,
        TK_INT = 2,
        TK_ENUM = 3,
        TK_FLOAT = 4,
        TK_DOUBLE = 5,
        TK_STRING = 6,
        TK_VECTOR = 7,
        TK_MATRIX = 8,
        TK_COLOR = 9,
        TK_ARRAY = 10,
        TK_STRUCT = 11,
        TK_TEXTURE = 12,
        TK_LIGHT_PROFILE = 13,
        TK_BSDF_MEASUREMENT = 14,
        TK_BSDF = 15,
        TK_EDF = 16,
        TK_VDF = 17
    };

    enum Modifier : Uint32
    {
        MK_NONE = 0,
        MK_UNIFORM = 2,
        MK_VARYING = 4
    };

    virtual Sint32 get_kind() const = 0;
    // The modifiers of this type and of every alias it goes through.
    virtual Uint32 get_all_type_modifiers() const = 0;
};

// A type with modifiers (uniform or varying) over another type.
class IType_alias : public IType
{
public:
    using Base = IType;
    static constexpr Uuid IID() { return makeIid(0xa1, 0x54595000u); }

    // With a new reference.
    virtual const IType* get_aliased_type() const = 0;
    virtual Uint32 get_type_modifiers() const = 0;
};

class IType_enum : public IType
{
public:
    using Base = IType;
    static constexpr Uuid IID() { return makeIid(0xa2, 0x54595000u); }

    enum Predefined_id : Sint32
    {
        EID_USER = -1,
        EID_TEX_GAMMA_MODE = 0,
        EID_INTENSITY_MODE = 1
    };

    // "::base::mono_mode".
    virtual const char* get_symbol() const = 0;
    virtual Size get_size() const = 0;
    // Null past the end.
    virtual const char* get_value_name(Size index) const = 0;
    // The code of the enumerator; `*errors` (when given) is 0, or -1 past the end or for an enumerator
    // whose code the library could not read.
    virtual Sint32 get_value_code(Size index, Sint32* errors = nullptr) const = 0;
    virtual Sint32 get_predefined_id() const = 0;
};

class IType_vector : public IType
{
public:
    using Base = IType;
    static constexpr Uuid IID() { return makeIid(0xa3, 0x54595000u); }

    virtual const IType* get_element_type() const = 0;
    virtual Size get_size() const = 0;
};

// A matrix: its columns are vectors of the element type.
class IType_matrix : public IType
{
public:
    using Base = IType;
    static constexpr Uuid IID() { return makeIid(0xa4, 0x54595000u); }

    // The column type (a vector).
    virtual const IType* get_element_type() const = 0;
    // The number of columns.
    virtual Size get_size() const = 0;
};

class IType_array : public IType
{
public:
    using Base = IType;
    static constexpr Uuid IID() { return makeIid(0xa5, 0x54595000u); }

    virtual const IType* get_element_type() const = 0;
    virtual bool is_immediate_sized() const = 0;
    // -1 for a deferred-size array.
    virtual Size get_size() const = 0;
    // The size symbol of a deferred-size array, null for an immediate one.
    virtual const char* get_deferred_size() const = 0;
};

class IType_struct : public IType
{
public:
    using Base = IType;
    static constexpr Uuid IID() { return makeIid(0xa6, 0x54595000u); }

    enum Predefined_id : Sint32
    {
        SID_USER = -1,
        SID_MATERIAL_EMISSION = 0,
        SID_MATERIAL_SURFACE = 1,
        SID_MATERIAL_VOLUME = 2,
        SID_MATERIAL_GEOMETRY = 3,
        SID_MATERIAL = 4
    };

    virtual const char* get_symbol() const = 0;
    virtual Size get_size() const = 0;
    // Null past the end.
    virtual const IType* get_field_type(Size index) const = 0;
    virtual const char* get_field_name(Size index) const = 0;
    virtual Sint32 get_predefined_id() const = 0;
};

class IType_texture : public IType
{
public:
    using Base = IType;
    static constexpr Uuid IID() { return makeIid(0xa7, 0x54595000u); }

    enum Shape : Sint32
    {
        TS_2D = 0,
        TS_3D = 1,
        TS_CUBE = 2,
        TS_PTEX = 3
    };

    virtual Sint32 get_shape() const = 0;
};

// Named types in the order they were added: a definition's parameter types.
class IType_list : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0xa8, 0x54595000u); }

    virtual Size get_size() const = 0;
    // Size(-1) for a name it does not hold.
    virtual Size get_index(const char* name) const = 0;
    // Null past the end.
    virtual const char* get_name(Size index) const = 0;
    // With a new reference; null past the end or for a name it does not hold.
    virtual const IType* get_type(Size index) const = 0;
    virtual const IType* get_type(const char* name) const = 0;
};

} // namespace ptsdk
