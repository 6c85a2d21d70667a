#pragma once

#include "ptsdk/IData.h"
#include "ptsdk/IElements.h"
#include "ptsdk/IExpression.h"
#include "ptsdk/IType.h"

namespace ptsdk {

// An MDL module in the database (element type "Module"), stored under its database name ("mdl::base") by
// the import. Its definitions are elements of their own, named "mdl::<module>::<name>" for materials and
// with the parameter types in parentheses for functions ("mdl::base::file_texture(texture_2d,…)").
class IModule : public IElement
{
public:
    using Base = IElement;
    static constexpr Uuid IID() { return makeIid(0x4e, 0x454c4d00u); }

    // The file it was read from, null for a module built into the library.
    virtual const char* get_filename() const = 0;
    // "::base".
    virtual const char* get_mdl_name() const = 0;
    virtual bool is_standard_module() const = 0;
    // Database names of the imported modules, "mdl::<builtins>" first; null past the end.
    virtual Size get_import_count() const = 0;
    virtual const char* get_import(Size index) const = 0;
    virtual Size get_material_count() const = 0;
    virtual const char* get_material(Size index) const = 0;
    virtual Size get_function_count() const = 0;
    virtual const char* get_function(Size index) const = 0;
    // The database names of the functions of that name ("mdl::base::file_texture" or "::base::file_texture",
    // or one exact name with its parameter list), as a "String[]" array with a new reference. The argument
    // list must be null in this version (else null).
    virtual const IDynamic_array* get_function_overloads(
        const char* name, const IInterface* arguments = nullptr) const = 0;
};

// What a material and a function definition share.
class IDefinition : public IElement
{
public:
    using Base = IElement;
    static constexpr Uuid IID() { return makeIid(0x4f, 0x454c4d00u); }

    // The database name of the module.
    virtual const char* get_module() const = 0;
    // "::base::file_texture(texture_2d,…)" for functions, "::base::m" for materials.
    virtual const char* get_mdl_name() const = 0;
    virtual bool is_exported() const = 0;
    virtual Size get_parameter_count() const = 0;
    virtual const char* get_parameter_name(Size index) const = 0;
    // Size(-1) for a name it has no parameter of.
    virtual Size get_parameter_index(const char* name) const = 0;
    // With a new reference; null past the end.
    virtual const IType* get_parameter_type(Size index) const = 0;
    // The default's text as written, null when the parameter has none.
    virtual const char* get_parameter_default(Size index) const = 0;
    // The return type with a new reference (the predefined material struct for materials).
    virtual const IType* get_return_type() const = 0;
    // The texts of the annotations of the definition itself.
    virtual Size get_annotation_count() const = 0;
    virtual const char* get_annotation(Size index) const = 0;
    // The parameter types by parameter name, with a new reference.
    virtual const IType_list* get_parameter_types() const = 0;
    // The defaults by parameter name, each a constant; a parameter without a default has no entry. A default
    // the library cannot evaluate (a call of a definition) is the default value of the parameter's type. With
    // a new reference.
    virtual const IExpression_list* get_defaults() const = 0;
    // The definition's annotations, its return value's (functions only) and its parameters', each annotation
    // resolved to its declaration; an annotation that names no declaration the module sees is left out. With
    // a new reference; the blocks are null when none is written.
    virtual const IAnnotation_block* get_annotations() const = 0;
    virtual const IAnnotation_block* get_return_annotations() const = 0;
    virtual const IAnnotation_list* get_parameter_annotations() const = 0;
};

// What a material instance and a function call share: the definition they stand on and one argument per
// parameter of it, each a constant, a call (of another call or instance element) or a parameter.
class IDefinition_use : public IElement
{
public:
    using Base = IElement;
    static constexpr Uuid IID() { return makeIid(0x52, 0x454c4d00u); }

    // The database name of the definition.
    virtual const char* get_definition() const = 0;
    virtual Size get_parameter_count() const = 0;
    // Null past the end.
    virtual const char* get_parameter_name(Size index) const = 0;
    // Size(-1) for a name the definition has no parameter of.
    virtual Size get_parameter_index(const char* name) const = 0;
    // With a new reference.
    virtual const IType_list* get_parameter_types() const = 0;
    // A copy of the arguments by parameter name, with a new reference.
    virtual const IExpression_list* get_arguments() const = 0;
    // The definition's return type, with a new reference.
    virtual const IType* get_return_type() const = 0;
    // Replaces one argument (the element keeps a reference): 0; -1 for a null argument or a name that names
    // no parameter; -2 for an argument of another type than the parameter's. A call argument is taken with
    // the type of the element it names, which is not checked.
    virtual Sint32 set_argument(const char* name, const IExpression* argument) = 0;
};

class IMaterial_instance : public IDefinition_use
{
public:
    using Base = IDefinition_use;
    static constexpr Uuid IID() { return makeIid(0x53, 0x454c4d00u); }
};

class IFunction_call : public IDefinition_use
{
public:
    using Base = IDefinition_use;
    static constexpr Uuid IID() { return makeIid(0x54, 0x454c4d00u); }
};

class IMaterial_definition : public IDefinition
{
public:
    using Base = IDefinition;
    static constexpr Uuid IID() { return makeIid(0x50, 0x454c4d00u); }

    // A new instance, not yet stored, whose arguments are the given ones (`arguments` may be null) and the
    // defaults for the rest. Null with `errors` (when given) -1 for an argument of no parameter, -2 for an
    // argument of another type, -3 for a parameter with neither argument nor default; 0 on success. The
    // instance keeps the definition from being removed while it is stored.
    virtual IMaterial_instance* create_material_instance(
        const IExpression_list* arguments, Sint32* errors = nullptr) const = 0;
};

class IFunction_definition : public IDefinition
{
public:
    using Base = IDefinition;
    static constexpr Uuid IID() { return makeIid(0x51, 0x454c4d00u); }

    // A new call, as `create_material_instance` makes instances.
    virtual IFunction_call* create_function_call(const IExpression_list* arguments, Sint32* errors = nullptr) const = 0;
};

// What an import answers.
class IImport_result : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0xb1, 0x494d5000u); }

    // 0 success; 1 the address names no module; 2 a syntax error; 3 a format the library does not read; 4 an
    // import of the module failed; 5 a null argument.
    virtual Uint32 get_error_number() const = 0;
    virtual Size get_messages_length() const = 0;
    virtual const char* get_message(Size index) const = 0;
};

// The import component: reads a module into the database of a transaction.
class IImport_api : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0xb0, 0x494d5000u); }

    // `url` is "${shader}/" and a path: the MDL search paths of the rendering configuration are tried in
    // order, then the standard modules built into the library ("base", "std", "limits", "anno", "state",
    // "math", "tex", "df"). A module already in the database is not read again. Its imports are read first.
    // `options` may be null. With a new reference; null for a null transaction or address.
    virtual const IImport_result* import_elements(ITransaction* transaction, const char* url, const IMap* options) = 0;
};

} // namespace ptsdk
