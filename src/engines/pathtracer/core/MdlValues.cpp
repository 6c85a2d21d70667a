#include "MdlValues.h"

#include "MdlTypes.h"
#include "NamedList.h"
#include "ptsdk/Handle.h"
#include "ptsdk/InterfaceImpl.h"

#include <cstring>
#include <string>
#include <vector>

namespace ptsdk::core {

namespace {

using ValueHandle = Handle<IValue>;

TypeHandle retained(const IType* type)
{
    if (type != nullptr)
        type->retain();
    return TypeHandle(type);
}

template <class I> Handle<const I> viewAs(const IType* type)
{
    return type != nullptr ? Handle<const I>(type->get_interface<I>()) : Handle<const I>();
}

// The type under every alias.
TypeHandle plain(const IType* type)
{
    TypeHandle current = retained(type);
    while (current && current->get_kind() == IType::TK_ALIAS)
        current = TypeHandle(viewAs<IType_alias>(current.get())->get_aliased_type());
    return current;
}

// Structural equality, modifiers aside: what a component must match to replace another.
bool sameType(const IType* left, const IType* right)
{
    const TypeHandle a = plain(left);
    const TypeHandle b = plain(right);
    if (!a || !b || a->get_kind() != b->get_kind())
        return false;
    switch (a->get_kind()) {
    case IType::TK_ENUM:
        return std::strcmp(viewAs<IType_enum>(a.get())->get_symbol(), viewAs<IType_enum>(b.get())->get_symbol()) == 0;
    case IType::TK_STRUCT:
        return std::strcmp(viewAs<IType_struct>(a.get())->get_symbol(), viewAs<IType_struct>(b.get())->get_symbol())
            == 0;
    case IType::TK_TEXTURE:
        return viewAs<IType_texture>(a.get())->get_shape() == viewAs<IType_texture>(b.get())->get_shape();
    case IType::TK_VECTOR:
    case IType::TK_MATRIX: {
        const auto va = viewAs<IType_vector>(a.get());
        const auto ma = viewAs<IType_matrix>(a.get());
        const TypeHandle ea(va ? va->get_element_type() : ma->get_element_type());
        const auto vb = viewAs<IType_vector>(b.get());
        const auto mb = viewAs<IType_matrix>(b.get());
        const TypeHandle eb(vb ? vb->get_element_type() : mb->get_element_type());
        const Size sa = va ? va->get_size() : ma->get_size();
        const Size sb = vb ? vb->get_size() : mb->get_size();
        return sa == sb && sameType(ea.get(), eb.get());
    }
    case IType::TK_ARRAY: {
        const auto aa = viewAs<IType_array>(a.get());
        const auto ab = viewAs<IType_array>(b.get());
        const TypeHandle ea(aa->get_element_type());
        const TypeHandle eb(ab->get_element_type());
        return aa->is_immediate_sized() == ab->is_immediate_sized() && aa->get_size() == ab->get_size()
            && sameType(ea.get(), eb.get());
    }
    default:
        return true;
    }
}

// What every value keeps: its kind and type; `copy` makes the deep copy `clone` hands out.
class ValueCore
{
public:
    virtual ~ValueCore() = default;
    virtual IValue* copy() const = 0;
};

// What values and expressions share: a kind and a type, both fixed when made.
template <class I> class KindAndType : public InterfaceImpl<I>
{
public:
    KindAndType(Sint32 kind, TypeHandle type)
        : kind_(kind)
        , type_(std::move(type))
    {
    }

    Sint32 get_kind() const override { return kind_; }
    const IType* get_type() const override
    {
        if (type_)
            type_->retain();
        return type_.get();
    }

protected:
    const Sint32 kind_;
    const TypeHandle type_;
};

template <class I> class ValueOf : public KindAndType<I>, public ValueCore
{
public:
    using KindAndType<I>::KindAndType;
};

template <class I, class T> class ScalarValue final : public ValueOf<I>
{
public:
    ScalarValue(Sint32 kind, TypeHandle type, T value)
        : ValueOf<I>(kind, std::move(type))
        , value_(value)
    {
    }
    T get_value() const override { return value_; }
    void set_value(T value) override { value_ = value; }
    IValue* copy() const override { return new ScalarValue(this->kind_, this->type_, value_); }

private:
    T value_;
};

class StringValue final : public ValueOf<IValue_string>
{
public:
    StringValue(TypeHandle type, std::string value)
        : ValueOf(IValue::VK_STRING, std::move(type))
        , value_(std::move(value))
    {
    }
    const char* get_value() const override { return value_.c_str(); }
    void set_value(const char* value) override { value_ = value != nullptr ? value : ""; }
    IValue* copy() const override { return new StringValue(type_, value_); }

private:
    std::string value_;
};

class EnumValue final : public ValueOf<IValue_enum>
{
public:
    EnumValue(TypeHandle type, Size index)
        : ValueOf(IValue::VK_ENUM, std::move(type))
        , index_(index)
    {
    }
    Sint32 get_value() const override { return enumType()->get_value_code(index_); }
    const char* get_name() const override { return enumType()->get_value_name(index_); }
    Size get_index() const override { return index_; }
    Sint32 set_value(Sint32 code) override
    {
        const auto type = enumType();
        for (Size i = 0; i < type->get_size(); ++i) {
            Sint32 errors = 0;
            if (type->get_value_code(i, &errors) == code && errors == 0) {
                index_ = i;
                return 0;
            }
        }
        return -1;
    }
    IValue* copy() const override { return new EnumValue(type_, index_); }

private:
    Handle<const IType_enum> enumType() const { return viewAs<IType_enum>(plain(type_.get()).get()); }

    Size index_;
};

IValue* cloneValue(const IValue* value)
{
    const auto* core = dynamic_cast<const ValueCore*>(value);
    return core != nullptr ? core->copy() : nullptr;
}

template <class I> class CompoundValue : public ValueOf<I>
{
public:
    CompoundValue(Sint32 kind, TypeHandle type, std::vector<ValueHandle> components)
        : ValueOf<I>(kind, std::move(type))
        , components_(std::move(components))
    {
    }
    Size get_size() const override { return components_.size(); }
    const IValue* get_value(Size index) const override
    {
        if (index >= components_.size())
            return nullptr;
        components_[index]->retain();
        return components_[index].get();
    }
    Sint32 set_value(Size index, IValue* value) override
    {
        if (index >= components_.size() || value == nullptr)
            return -1;
        const TypeHandle wanted(components_[index]->get_type());
        const TypeHandle given(value->get_type());
        if (!sameType(wanted.get(), given.get()))
            return -2;
        value->retain();
        components_[index] = ValueHandle(value);
        return 0;
    }

protected:
    std::vector<ValueHandle> copiedComponents() const
    {
        std::vector<ValueHandle> copies;
        for (const ValueHandle& component : components_)
            copies.emplace_back(cloneValue(component.get()));
        return copies;
    }

    std::vector<ValueHandle> components_;
};

template <class I> class PlainCompound final : public CompoundValue<I>
{
public:
    using CompoundValue<I>::CompoundValue;
    IValue* copy() const override { return new PlainCompound(this->kind_, this->type_, this->copiedComponents()); }
};

IValue* defaultOf(const IType* type);

class ArrayValue final : public CompoundValue<IValue_array>
{
public:
    using CompoundValue::CompoundValue;
    Sint32 set_size(Size size) override
    {
        const auto array = viewAs<IType_array>(plain(type_.get()).get());
        if (array->is_immediate_sized())
            return -1;
        const TypeHandle element(array->get_element_type());
        components_.resize(size);
        for (ValueHandle& component : components_)
            if (!component)
                component = ValueHandle(defaultOf(element.get()));
        return 0;
    }
    IValue* copy() const override { return new ArrayValue(kind_, type_, copiedComponents()); }
};

class StructValue final : public CompoundValue<IValue_struct>
{
public:
    using CompoundValue::CompoundValue;
    const IValue* get_field(const char* name) const override
    {
        const auto structure = viewAs<IType_struct>(plain(type_.get()).get());
        for (Size i = 0; name != nullptr && i < structure->get_size(); ++i)
            if (std::strcmp(structure->get_field_name(i), name) == 0)
                return get_value(i);
        return nullptr;
    }
    IValue* copy() const override { return new StructValue(kind_, type_, copiedComponents()); }
};

class InvalidDf final : public ValueOf<IValue_invalid_df>
{
public:
    using ValueOf::ValueOf;
    IValue* copy() const override { return new InvalidDf(kind_, type_); }
};

template <class I> class ResourceValue final : public ValueOf<I>
{
public:
    ResourceValue(Sint32 kind, TypeHandle type, const char* name)
        : ValueOf<I>(kind, std::move(type))
    {
        set_value(name);
    }
    const char* get_value() const override { return name_.empty() ? nullptr : name_.c_str(); }
    void set_value(const char* name) override { name_ = name != nullptr ? name : ""; }
    IValue* copy() const override { return new ResourceValue(this->kind_, this->type_, get_value()); }

private:
    std::string name_;
};

std::vector<ValueHandle> defaults(const IType* element, Size count)
{
    std::vector<ValueHandle> made;
    for (Size i = 0; i < count; ++i)
        made.emplace_back(defaultOf(element));
    return made;
}

IValue* defaultOf(const IType* type)
{
    const TypeHandle kept = retained(type);
    const TypeHandle base = plain(type);
    if (!base)
        return nullptr;
    switch (base->get_kind()) {
    case IType::TK_BOOL:
        return new ScalarValue<IValue_bool, bool>(IValue::VK_BOOL, kept, false);
    case IType::TK_INT:
        return new ScalarValue<IValue_int, Sint32>(IValue::VK_INT, kept, 0);
    case IType::TK_ENUM:
        return viewAs<IType_enum>(base.get())->get_size() > 0 ? new EnumValue(kept, 0) : nullptr;
    case IType::TK_FLOAT:
        return new ScalarValue<IValue_float, Float32>(IValue::VK_FLOAT, kept, 0.0f);
    case IType::TK_DOUBLE:
        return new ScalarValue<IValue_double, double>(IValue::VK_DOUBLE, kept, 0.0);
    case IType::TK_STRING:
        return new StringValue(kept, std::string());
    case IType::TK_VECTOR: {
        const auto vector = viewAs<IType_vector>(base.get());
        const TypeHandle element(vector->get_element_type());
        return new PlainCompound<IValue_vector>(IValue::VK_VECTOR, kept, defaults(element.get(), vector->get_size()));
    }
    case IType::TK_MATRIX: {
        const auto matrix = viewAs<IType_matrix>(base.get());
        const TypeHandle column(matrix->get_element_type());
        return new PlainCompound<IValue_matrix>(IValue::VK_MATRIX, kept, defaults(column.get(), matrix->get_size()));
    }
    case IType::TK_COLOR: {
        const TypeHandle channel = plainType(IType::TK_FLOAT);
        return new PlainCompound<IValue_color>(IValue::VK_COLOR, kept, defaults(channel.get(), 3));
    }
    case IType::TK_ARRAY: {
        const auto array = viewAs<IType_array>(base.get());
        const TypeHandle element(array->get_element_type());
        return new ArrayValue(
            IValue::VK_ARRAY, kept, defaults(element.get(), array->is_immediate_sized() ? array->get_size() : 0));
    }
    case IType::TK_STRUCT: {
        const auto structure = viewAs<IType_struct>(base.get());
        std::vector<ValueHandle> fields;
        for (Size i = 0; i < structure->get_size(); ++i) {
            const TypeHandle field(structure->get_field_type(i));
            fields.emplace_back(defaultOf(field.get()));
            if (!fields.back())
                return nullptr;
        }
        return new StructValue(IValue::VK_STRUCT, kept, std::move(fields));
    }
    case IType::TK_TEXTURE:
        return new ResourceValue<IValue_texture>(IValue::VK_TEXTURE, kept, nullptr);
    case IType::TK_LIGHT_PROFILE:
        return new ResourceValue<IValue_light_profile>(IValue::VK_LIGHT_PROFILE, kept, nullptr);
    case IType::TK_BSDF_MEASUREMENT:
        return new ResourceValue<IValue_bsdf_measurement>(IValue::VK_BSDF_MEASUREMENT, kept, nullptr);
    case IType::TK_BSDF:
    case IType::TK_EDF:
    case IType::TK_VDF:
        return new InvalidDf(IValue::VK_INVALID_DF, kept);
    default:
        return nullptr;
    }
}

class ValueFactory final : public InterfaceImpl<IValue_factory>
{
public:
    IValue* create(const IType* type) override { return defaultOf(type); }
    IValue_bool* create_bool(bool value) override
    {
        return new ScalarValue<IValue_bool, bool>(IValue::VK_BOOL, plainType(IType::TK_BOOL), value);
    }
    IValue_int* create_int(Sint32 value) override
    {
        return new ScalarValue<IValue_int, Sint32>(IValue::VK_INT, plainType(IType::TK_INT), value);
    }
    IValue_enum* create_enum(const IType_enum* type, Size index) override
    {
        if (type == nullptr || index >= type->get_size())
            return nullptr;
        return new EnumValue(retained(type), index);
    }
    IValue_float* create_float(Float32 value) override
    {
        return new ScalarValue<IValue_float, Float32>(IValue::VK_FLOAT, plainType(IType::TK_FLOAT), value);
    }
    IValue_double* create_double(double value) override
    {
        return new ScalarValue<IValue_double, double>(IValue::VK_DOUBLE, plainType(IType::TK_DOUBLE), value);
    }
    IValue_string* create_string(const char* value) override
    {
        return new StringValue(plainType(IType::TK_STRING), value != nullptr ? value : "");
    }
    IValue_color* create_color(Float32 red, Float32 green, Float32 blue) override
    {
        std::vector<ValueHandle> channels;
        for (const Float32 channel : { red, green, blue })
            channels.emplace_back(create_float(channel));
        return new PlainCompound<IValue_color>(IValue::VK_COLOR, plainType(IType::TK_COLOR), std::move(channels));
    }
    IValue_texture* create_texture(const IType_texture* type, const char* name) override
    {
        return type != nullptr ? new ResourceValue<IValue_texture>(IValue::VK_TEXTURE, retained(type), name) : nullptr;
    }
    IValue_light_profile* create_light_profile(const char* name) override
    {
        return new ResourceValue<IValue_light_profile>(
            IValue::VK_LIGHT_PROFILE, plainType(IType::TK_LIGHT_PROFILE), name);
    }
    IValue_bsdf_measurement* create_bsdf_measurement(const char* name) override
    {
        return new ResourceValue<IValue_bsdf_measurement>(
            IValue::VK_BSDF_MEASUREMENT, plainType(IType::TK_BSDF_MEASUREMENT), name);
    }
    IValue* clone(const IValue* value) override { return cloneValue(value); }
};

template <class I> using ExpressionOf = KindAndType<I>;

class ConstantExpression final : public ExpressionOf<IExpression_constant>
{
public:
    explicit ConstantExpression(IValue* value)
        : KindAndType(IExpression::EK_CONSTANT, TypeHandle(value->get_type()))
        , value_((value->retain(), value))
    {
    }
    const IValue* get_value() const override
    {
        value_->retain();
        return value_.get();
    }

private:
    const ValueHandle value_;
};

class CallExpression final : public ExpressionOf<IExpression_call>
{
public:
    explicit CallExpression(std::string name)
        : KindAndType(IExpression::EK_CALL, TypeHandle())
        , name_(std::move(name))
    {
    }
    const char* get_call() const override { return name_.c_str(); }

private:
    const std::string name_;
};

class DirectCallExpression final : public ExpressionOf<IExpression_direct_call>
{
public:
    DirectCallExpression(TypeHandle type, std::string definition)
        : KindAndType(IExpression::EK_DIRECT_CALL, std::move(type))
        , definition_(std::move(definition))
    {
    }
    const char* get_definition() const override { return definition_.c_str(); }

private:
    const std::string definition_;
};

// A parameter, a temporary: an expression that is an index.
template <class I, Sint32 kind> class IndexExpression final : public ExpressionOf<I>
{
public:
    IndexExpression(TypeHandle type, Size index)
        : KindAndType<I>(kind, std::move(type))
        , index_(index)
    {
    }
    Size get_index() const override { return index_; }

private:
    const Size index_;
};

class ExpressionList final : public NamedList<IExpression_list, IExpression>
{
public:
    const IExpression* get_expression(Size index) const override { return entry(index); }
    const IExpression* get_expression(const char* name) const override { return entry(get_index(name)); }
    Sint32 add_expression(const char* name, const IExpression* expression) override { return add(name, expression); }
};

class ExpressionFactory final : public InterfaceImpl<IExpression_factory>
{
public:
    IExpression_constant* create_constant(IValue* value) override
    {
        return value != nullptr ? new ConstantExpression(value) : nullptr;
    }
    IExpression_call* create_call(const char* name) override
    {
        return name != nullptr && *name != 0 ? new CallExpression(name) : nullptr;
    }
    IExpression_parameter* create_parameter(const IType* type, Size index) override
    {
        return type != nullptr
            ? new IndexExpression<IExpression_parameter, IExpression::EK_PARAMETER>(retained(type), index)
            : nullptr;
    }
    IExpression_direct_call* create_direct_call(const IType* type, const char* definition) override
    {
        return type != nullptr && definition != nullptr ? new DirectCallExpression(retained(type), definition)
                                                        : nullptr;
    }
    IExpression_temporary* create_temporary(const IType* type, Size index) override
    {
        return type != nullptr
            ? new IndexExpression<IExpression_temporary, IExpression::EK_TEMPORARY>(retained(type), index)
            : nullptr;
    }
    IExpression_list* create_expression_list() override { return new ExpressionList(); }
};

} // namespace

bool sameMdlType(const IType* left, const IType* right)
{
    return sameType(left, right);
}

IValue_factory* createValueFactory()
{
    return new ValueFactory();
}

IExpression_factory* createExpressionFactory()
{
    return new ExpressionFactory();
}

} // namespace ptsdk::core
