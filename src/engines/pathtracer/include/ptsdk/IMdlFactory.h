#pragma once

#include "ptsdk/IExpression.h"
#include "ptsdk/IType.h"

namespace ptsdk {

class ITransaction;

// The MDL types of a transaction: the built-in kinds, the predefined structs and enums, and the structs and
// enums that the modules visible to the transaction declare. Every type comes with a new reference.
class IType_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x61, 0x46414300u); }

    // Null for a null type or modifiers other than uniform and varying.
    virtual const IType_alias* create_alias(const IType* type, Uint32 modifiers, const char* symbol) = 0;
    virtual const IType* create_bool() = 0;
    virtual const IType* create_int() = 0;
    virtual const IType* create_float() = 0;
    virtual const IType* create_double() = 0;
    virtual const IType* create_string() = 0;
    virtual const IType* create_color() = 0;
    virtual const IType* create_light_profile() = 0;
    virtual const IType* create_bsdf_measurement() = 0;
    virtual const IType* create_bsdf() = 0;
    virtual const IType* create_edf() = 0;
    virtual const IType* create_vdf() = 0;
    // Sizes 2 to 4 of bool, int, float or double; null otherwise.
    virtual const IType_vector* create_vector(const IType* element_type, Size size) = 0;
    // Columns 2 to 4 of a float or double vector; null otherwise.
    virtual const IType_matrix* create_matrix(const IType* column_type, Size columns) = 0;
    virtual const IType_array* create_immediate_sized_array(const IType* element_type, Size size) = 0;
    virtual const IType_array* create_deferred_sized_array(const IType* element_type, const char* size) = 0;
    // Null for a shape outside the four.
    virtual const IType_texture* create_texture(Sint32 shape) = 0;
    // By symbol ("::base::mono_mode"): a type that a module visible to the transaction declares, or a
    // predefined one; null otherwise.
    virtual const IType_enum* create_enum(const char* symbol) = 0;
    virtual const IType_struct* create_struct(const char* symbol) = 0;
    // Null for an id the library does not predefine.
    virtual const IType_enum* get_predefined_enum(Sint32 id) = 0;
    virtual const IType_struct* get_predefined_struct(Sint32 id) = 0;
};

// The MDL factory: makes the type, value and expression factories of a transaction (null for a null
// transaction).
class IMdl_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x64, 0x46414300u); }

    virtual IType_factory* create_type_factory(ITransaction* transaction) = 0;
    virtual IValue_factory* create_value_factory(ITransaction* transaction) = 0;
    virtual IExpression_factory* create_expression_factory(ITransaction* transaction) = 0;
};

} // namespace ptsdk
