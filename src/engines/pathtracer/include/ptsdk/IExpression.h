#pragma once

#include "ptsdk/IValue.h"

namespace ptsdk {

// How an argument, a default or an annotation argument of an MDL element is given. Owned by whoever made
// it; not shared between threads while it is changed.
class IExpression : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0xe0, 0x45585000u); }

    enum Kind : Sint32
    {
        EK_CONSTANT = 0,
        EK_CALL = 1,
        EK_PARAMETER = 2,
        EK_DIRECT_CALL = 3,
        EK_TEMPORARY = 4
    };

    virtual Sint32 get_kind() const = 0;
    // With a new reference; null for a call, whose type is that of the element it names.
    virtual const IType* get_type() const = 0;
};

class IExpression_constant : public IExpression
{
public:
    using Base = IExpression;
    static constexpr Uuid IID() { return makeIid(0xe1, 0x45585000u); }
    // With a new reference.
    virtual const IValue* get_value() const = 0;
};

// A reference to a function call or material instance element of the database.
class IExpression_call : public IExpression
{
public:
    using Base = IExpression;
    static constexpr Uuid IID() { return makeIid(0xe2, 0x45585000u); }
    virtual const char* get_call() const = 0;
};

// A parameter of the enclosing definition, by its index.
class IExpression_parameter : public IExpression
{
public:
    using Base = IExpression;
    static constexpr Uuid IID() { return makeIid(0xe3, 0x45585000u); }
    virtual Size get_index() const = 0;
};

// A call of a definition inside a definition's body, by the definition's database name.
class IExpression_direct_call : public IExpression
{
public:
    using Base = IExpression;
    static constexpr Uuid IID() { return makeIid(0xe4, 0x45585000u); }
    virtual const char* get_definition() const = 0;
};

// A temporary of a definition's body, by its index.
class IExpression_temporary : public IExpression
{
public:
    using Base = IExpression;
    static constexpr Uuid IID() { return makeIid(0xe5, 0x45585000u); }
    virtual Size get_index() const = 0;
};

// Named expressions in the order they were added.
class IExpression_list : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0xe6, 0x45585000u); }

    virtual Size get_size() const = 0;
    // Size(-1) for a name it does not hold.
    virtual Size get_index(const char* name) const = 0;
    // Null past the end.
    virtual const char* get_name(Size index) const = 0;
    // With a new reference; null past the end or for a name it does not hold.
    virtual const IExpression* get_expression(Size index) const = 0;
    virtual const IExpression* get_expression(const char* name) const = 0;
    // Keeps a reference of its own; 0, -1 for a null name or expression, -2 for a name it holds already.
    virtual Sint32 add_expression(const char* name, const IExpression* expression) = 0;
};

// One annotation of a block: its full name with its parameter types ("::anno::display_name(string)") and its
// arguments by parameter name, each a constant. Read-only once made.
class IAnnotation : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0xe7, 0x45585000u); }

    virtual const char* get_name() const = 0;
    // With a new reference.
    virtual const IExpression_list* get_arguments() const = 0;
};

// The annotations of a definition, of its return value or of one parameter, in the order they are written.
class IAnnotation_block : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0xe8, 0x45585000u); }

    virtual Size get_size() const = 0;
    // With a new reference; null past the end.
    virtual const IAnnotation* get_annotation(Size index) const = 0;
};

// The annotation blocks of a definition's parameters, by parameter name; a parameter without annotations has
// no entry.
class IAnnotation_list : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0xe9, 0x45585000u); }

    virtual Size get_size() const = 0;
    // Size(-1) for a name it does not hold.
    virtual Size get_index(const char* name) const = 0;
    // Null past the end.
    virtual const char* get_name(Size index) const = 0;
    // With a new reference; null past the end or for a name it does not hold.
    virtual const IAnnotation_block* get_annotation_block(Size index) const = 0;
    virtual const IAnnotation_block* get_annotation_block(const char* name) const = 0;
};

// Makes expressions; every result comes with a new reference, null for a null argument.
class IExpression_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x63, 0x46414300u); }

    // Keeps a reference of its own to the value.
    virtual IExpression_constant* create_constant(IValue* value) = 0;
    // Null also for an empty name.
    virtual IExpression_call* create_call(const char* name) = 0;
    virtual IExpression_parameter* create_parameter(const IType* type, Size index) = 0;
    virtual IExpression_direct_call* create_direct_call(const IType* type, const char* definition) = 0;
    virtual IExpression_temporary* create_temporary(const IType* type, Size index) = 0;
    virtual IExpression_list* create_expression_list() = 0;
};

} // namespace ptsdk
