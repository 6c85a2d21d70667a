/*
 * Presents the module and definition data built by the import as database elements, and makes
 * material instances and function calls from the definitions. The data sits behind shared pointers
 * to const, so clones of an element and the uses made from a definition all read the same block. A
 * use is created by matching given expressions to parameters, filling the gaps from the defaults
 * and wrapping the result in a new element. Only a use has contents that change afterwards, one
 * argument at a time. Types, lists and blocks handed out are retained first, so the caller must
 * release them.
 */
#include "MdlModule.h"

#include "ElementOf.h"
#include "MdlValues.h"

#include <algorithm>

namespace ptsdk::core {

namespace {

// The pointer belongs to the list and lasts no longer than it does; an index past the end gives
// null.
const char* textAt(const std::vector<std::string>& list, Size index)
{
    return index < list.size() ? list[index].c_str() : nullptr;
}

// An unknown or null name gives -1 cast to Size, the largest value, so callers must compare with
// that before indexing.
Size parameterIndex(const std::vector<MdlParameter>& parameters, const char* name)
{
    for (Size i = 0; name != nullptr && i < parameters.size(); ++i)
        if (parameters[i].name == name)
            return i;
    return static_cast<Size>(-1);
}

// Adds a reference for the caller on top of the one the handle keeps; an empty handle gives null.
template <class T> T* retained(const Handle<T>& held)
{
    if (held)
        held->retain();
    return held.get();
}

class ModuleElement final : public ElementOf<IModule>
{
public:
    explicit ModuleElement(std::shared_ptr<const MdlModuleData> data)
        : ElementOf<IModule>("Module")
        , data_(std::move(data))
    {
    }

    // The copy takes the same data pointer, so cloning copies no lists of names.
    Element* clone() const override
    {
        auto* copy = new ModuleElement(data_);
        copyAttributesTo(*copy);
        return copy;
    }

    const MdlModuleData& data() const { return *data_; }

    // The module's definitions stay while the module does.
    bool refersTo(const std::string& name) const override
    {
        const auto has = [&name](const std::vector<std::string>& list) {
            return std::find(list.begin(), list.end(), name) != list.end();
        };
        return has(data_->materials) || has(data_->functions) || Element::refersTo(name);
    }

    const char* get_filename() const override { return data_->fileName.empty() ? nullptr : data_->fileName.c_str(); }
    const char* get_mdl_name() const override { return data_->mdlName.c_str(); }
    bool is_standard_module() const override { return data_->standard; }
    Size get_import_count() const override { return data_->imports.size(); }
    const char* get_import(Size index) const override { return textAt(data_->imports, index); }
    Size get_material_count() const override { return data_->materials.size(); }
    const char* get_material(Size index) const override { return textAt(data_->materials, index); }
    Size get_function_count() const override { return data_->functions.size(); }
    const char* get_function(Size index) const override { return textAt(data_->functions, index); }

    const IDynamic_array* get_function_overloads(const char* name, const IInterface* arguments) const override
    {
        // Selecting by arguments is not supported: passing any gives null, whereas a name that
        // matches nothing gives an empty array.
        if (name == nullptr || arguments != nullptr)
            return nullptr;
        std::string wanted = name;
        // Function names are stored in database form, so "::base::file_texture" becomes
        // "mdl::base::file_texture" before comparing.
        if (wanted.rfind("::", 0) == 0)
            wanted = "mdl" + wanted;
        const bool exact = wanted.find('(') != std::string::npos;
        Handle<IDynamic_array> result(static_cast<IDynamic_array*>(createValue("String[]")));
        for (const std::string& function : data_->functions) {
            // With a "(" in the request the whole signature must match. Without one, only the part
            // before the "(" of the stored name is compared, so "mdl::base::file_texture" finds
            // each of its overloads but not a longer name such as "mdl::base::file_texture_x(…)".
            if (exact ? function != wanted : function.compare(0, function.find('('), wanted) != 0)
                continue;
            Handle<IString> text(static_cast<IString*>(createValue("String")));
            text->set_c_str(function.c_str());
            result->push_back(text.get());
        }
        return result.extract();
    }

private:
    const std::shared_ptr<const MdlModuleData> data_;
};

// What an instance or a call of a definition holds; copied with the element, the arguments shared until one
// is replaced.
struct UseData
{
    // Holding the data itself, not the definition element, keeps names, types and defaults usable
    // for as long as the use lives.
    std::shared_ptr<const MdlDefinitionData> definition;
    std::vector<Handle<const IExpression>> arguments; // one per parameter
};

template <class I> class UseElement final : public ElementOf<I>
{
public:
    UseElement(const char* type, UseData data)
        : ElementOf<I>(type)
        , data_(std::move(data))
    {
    }
    // A new element, not yet in any transaction.
    static UseElement* make(const char* type, UseData data)
    {
        auto* made = new UseElement(type, std::move(data));
        made->setUnowned(true);
        return made;
    }

    // The argument handles are copied into a vector of the copy's own, so replacing an argument in
    // one element leaves the other as it was.
    Element* clone() const override
    {
        auto* copy = new UseElement(this->typeName().c_str(), data_);
        this->copyAttributesTo(*copy);
        return copy;
    }

    // The definition, and every call or instance an argument names, stay while this element does.
    bool refersTo(const std::string& name) const override
    {
        if (name == data_.definition->dbName)
            return true;
        for (const Handle<const IExpression>& argument : data_.arguments) {
            // An argument that is no call gives an empty handle here and is passed over.
            const Handle<const IExpression_call> call(
                argument ? argument->get_interface<IExpression_call>() : nullptr);
            if (call && name == call->get_call())
                return true;
        }
        return Element::refersTo(name);
    }

    const char* get_definition() const override { return data_.definition->dbName.c_str(); }
    Size get_parameter_count() const override { return data_.definition->parameters.size(); }
    const char* get_parameter_name(Size index) const override
    {
        const auto& parameters = data_.definition->parameters;
        return index < parameters.size() ? parameters[index].name.c_str() : nullptr;
    }
    Size get_parameter_index(const char* name) const override
    {
        return parameterIndex(data_.definition->parameters, name);
    }
    const IType_list* get_parameter_types() const override { return retained(data_.definition->typeList); }
    // Builds a new list at each request, so adding entries to it does not change this element;
    // arguments are replaced through set_argument.
    const IExpression_list* get_arguments() const override
    {
        const Handle<IExpression_factory> expressions(createExpressionFactory());
        IExpression_list* list = expressions->create_expression_list();
        for (Size i = 0; i < data_.arguments.size(); ++i)
            list->add_expression(get_parameter_name(i), data_.arguments[i].get());
        return list;
    }
    const IType* get_return_type() const override { return retained(data_.definition->returnType); }
    // Returns 0 when the argument was replaced, -1 for a null expression or an unknown parameter,
    // and -2 when the expression does not fit. On failure the old argument stays.
    Sint32 set_argument(const char* name, const IExpression* argument) override
    {
        const Size index = get_parameter_index(name);
        if (argument == nullptr || index == static_cast<Size>(-1))
            return -1;
        if (!fits(*data_.definition, index, *argument))
            return -2;
        // The handle takes over a reference without adding one, so it is retained first; otherwise
        // the caller's own reference would be used up.
        argument->retain();
        data_.arguments[index] = Handle<const IExpression>(argument);
        return 0;
    }

    // Whether the expression may be the argument of that parameter.
    static bool fits(const MdlDefinitionData& definition, Size index, const IExpression& argument)
    {
        // A call is accepted for any parameter without comparing types; everything else must have
        // the parameter's type.
        if (argument.get_kind() == IExpression::EK_CALL)
            return true;
        const TypeHandle type(argument.get_type());
        return type && sameMdlType(type.get(), definition.parameterTypes[index].get());
    }

private:
    UseData data_;
};

// Answers the questions that materials and functions have in common from the shared data. The two
// subclasses add only cloning and the kind of use they create.
template <class I> class DefinitionElement : public ElementOf<I>
{
public:
    DefinitionElement(const char* type, std::shared_ptr<const MdlDefinitionData> data)
        : ElementOf<I>(type)
        , data_(std::move(data))
    {
    }

    const char* get_module() const override { return data_->module.c_str(); }
    // Skips the three letters of "mdl", so "mdl::base::x" reads as "::base::x". This relies on
    // each database name starting with that prefix, and the pointer stays inside the stored
    // string.
    const char* get_mdl_name() const override { return data_->dbName.c_str() + 3; }
    bool is_exported() const override { return data_->exported; }
    Size get_parameter_count() const override { return data_->parameters.size(); }
    const char* get_parameter_name(Size index) const override
    {
        return index < data_->parameters.size() ? data_->parameters[index].name.c_str() : nullptr;
    }
    Size get_parameter_index(const char* name) const override { return parameterIndex(data_->parameters, name); }
    // Null can mean an index out of range or a parameter whose type handle is empty.
    const IType* get_parameter_type(Size index) const override
    {
        if (index >= data_->parameterTypes.size() || !data_->parameterTypes[index])
            return nullptr;
        data_->parameterTypes[index]->retain();
        return data_->parameterTypes[index].get();
    }
    // Null stands both for an index out of range and for a parameter without a default.
    const char* get_parameter_default(Size index) const override
    {
        if (index >= data_->parameters.size() || data_->parameters[index].defaultText.empty())
            return nullptr;
        return data_->parameters[index].defaultText.c_str();
    }
    const IType* get_return_type() const override { return retained(data_->returnType); }
    Size get_annotation_count() const override { return data_->annotations.size(); }
    const char* get_annotation(Size index) const override { return textAt(data_->annotations, index); }
    const IType_list* get_parameter_types() const override { return retained(data_->typeList); }
    const IExpression_list* get_defaults() const override { return retained(data_->defaults); }
    const IAnnotation_block* get_annotations() const override { return retained(data_->annotationBlock); }
    const IAnnotation_block* get_return_annotations() const override { return retained(data_->returnBlock); }
    const IAnnotation_list* get_parameter_annotations() const override { return retained(data_->parameterBlocks); }

protected:
    // The arguments of a new instance or call: the given ones, the defaults for the rest.
    template <class U> U* createUse(const char* type, const IExpression_list* given, Sint32* errors) const
    {
        // The codes are -1 for a name that is no parameter, -2 for a missing expression or one
        // that does not fit, and -3 for a parameter with neither argument nor default. The caller
        // may pass no place for the code.
        const auto fail = [errors](Sint32 code) -> U* {
            if (errors != nullptr)
                *errors = code;
            return nullptr;
        };
        const MdlDefinitionData& definition = *data_;
        // One empty slot per parameter; a slot still empty after the first loop is what asks for
        // the default. With parameters (a, b) and only b given, slot 0 is filled from the
        // defaults.
        UseData use { data_, std::vector<Handle<const IExpression>>(definition.parameters.size()) };
        for (Size i = 0; given != nullptr && i < given->get_size(); ++i) {
            const Size index = parameterIndex(definition.parameters, given->get_name(i));
            if (index == static_cast<Size>(-1))
                return fail(-1);
            Handle<const IExpression> argument(given->get_expression(i));
            if (!argument || !UseElement<U>::fits(definition, index, *argument))
                return fail(-2);
            // Slots follow the parameter order whatever the order of the given list, and a name
            // given twice keeps the later expression.
            use.arguments[index] = std::move(argument);
        }
        for (Size i = 0; i < use.arguments.size(); ++i) {
            // The default is looked up by name, not by position, as the list need not have an
            // entry for each parameter. The defaults list itself must exist whenever an argument
            // is left out.
            if (!use.arguments[i])
                use.arguments[i] = Handle<const IExpression>(definition.defaults->get_expression(
                    definition.parameters[i].name.c_str()));
            if (!use.arguments[i])
                return fail(-3);
        }
        if (errors != nullptr)
            *errors = 0;
        return UseElement<U>::make(type, std::move(use));
    }

    // Const, because clones and the uses already made read the same block.
    const std::shared_ptr<const MdlDefinitionData> data_;
};

class MaterialDefinitionElement final : public DefinitionElement<IMaterial_definition>
{
public:
    using DefinitionElement::DefinitionElement;

    // Each concrete class clones itself, since the base cannot name the type to construct; the
    // data stays shared.
    Element* clone() const override
    {
        auto* copy = new MaterialDefinitionElement(typeName().c_str(), data_);
        copyAttributesTo(*copy);
        return copy;
    }
    IMaterial_instance* create_material_instance(const IExpression_list* arguments, Sint32* errors) const override
    {
        return createUse<IMaterial_instance>("Material_instance", arguments, errors);
    }
};

class FunctionDefinitionElement final : public DefinitionElement<IFunction_definition>
{
public:
    using DefinitionElement::DefinitionElement;

    Element* clone() const override
    {
        auto* copy = new FunctionDefinitionElement(typeName().c_str(), data_);
        copyAttributesTo(*copy);
        return copy;
    }
    IFunction_call* create_function_call(const IExpression_list* arguments, Sint32* errors) const override
    {
        // The type name given here becomes that of the new element, and its clones carry it on.
        return createUse<IFunction_call>("Function_call", arguments, errors);
    }
};

} // namespace

Element* createModuleElement(std::shared_ptr<const MdlModuleData> data)
{
    return new ModuleElement(std::move(data));
}

Element* createDefinitionElement(std::shared_ptr<const MdlDefinitionData> data)
{
    // The flag picks the class, so it must be set before the element is made; data must not be
    // null.
    if (data->material)
        return new MaterialDefinitionElement("Material_definition", std::move(data));
    return new FunctionDefinitionElement("Function_definition", std::move(data));
}

const MdlModuleData* moduleData(const IInterface* element)
{
    // The cast gives null for elements of another class and passes a null element through. The
    // result points into the element's shared data, so the caller must keep the element alive
    // while using it.
    const auto* module = dynamic_cast<const ModuleElement*>(asElement(element));
    return module != nullptr ? &module->data() : nullptr;
}

} // namespace ptsdk::core
