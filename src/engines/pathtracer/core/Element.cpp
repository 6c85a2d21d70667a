#include "Element.h"

#include <cstring>

namespace ptsdk::core {

namespace {

const char* const elementTypes[] = { "Options", "Image", "Texture", "Light", "Camera", "Group", "Instance",
    "Triangle_mesh", "Material_instance", "Function_call", "Module" };

template <class I, class T> class Number : public InterfaceImpl<I>
{
public:
    explicit Number(const char* type_name, T value = T())
        : typeName_(type_name)
        , value_(value)
    {
    }
    const char* get_type_name() const override { return typeName_; }
    T get_value() const override { return value_; }
    void set_value(T value) override { value_ = value; }

private:
    const char* typeName_;
    T value_;
};

class String : public InterfaceImpl<IString>
{
public:
    const char* get_type_name() const override { return "String"; }
    const char* get_c_str() const override { return text_.c_str(); }
    void set_c_str(const char* text) override { text_ = text != nullptr ? text : ""; }

private:
    std::string text_;
};

template <class I, class T> IData* cloneNumber(const IData* value, const char* type_name)
{
    Handle<const I> number(value->get_interface<I>());
    return number ? new Number<I, T>(type_name, number->get_value()) : nullptr;
}

} // namespace

IData* createValue(const char* type_name)
{
    if (type_name == nullptr)
        return nullptr;
    if (std::strcmp(type_name, "Sint32") == 0)
        return new Number<ISint32, Sint32>("Sint32");
    if (std::strcmp(type_name, "Float32") == 0)
        return new Number<IFloat32, Float32>("Float32");
    if (std::strcmp(type_name, "Boolean") == 0)
        return new Number<IBoolean, bool>("Boolean");
    if (std::strcmp(type_name, "String") == 0)
        return new String();
    return nullptr;
}

IData* cloneValue(const IData* value)
{
    const char* type = value->get_type_name();
    if (std::strcmp(type, "Sint32") == 0)
        return cloneNumber<ISint32, Sint32>(value, "Sint32");
    if (std::strcmp(type, "Float32") == 0)
        return cloneNumber<IFloat32, Float32>(value, "Float32");
    if (std::strcmp(type, "Boolean") == 0)
        return cloneNumber<IBoolean, bool>(value, "Boolean");
    Handle<const IString> text(value->get_interface<IString>());
    auto* copy = new String();
    copy->set_c_str(text ? text->get_c_str() : "");
    return copy;
}

Element::Element(std::string type_name)
    : typeName_(std::move(type_name))
{
}

Element* Element::create(const char* type_name)
{
    if (type_name == nullptr)
        return nullptr;
    for (const char* known : elementTypes)
        if (std::strcmp(known, type_name) == 0)
            return new Element(type_name);
    return nullptr;
}

Element* Element::clone() const
{
    auto* copy = new Element(typeName_);
    for (const auto& [name, value] : attributes_)
        copy->attributes_[name] = cloneValue(value.get());
    return copy;
}

const char* Element::get_element_type_name() const
{
    return typeName_.c_str();
}

IData* Element::create_attribute(const char* name, const char* type_name)
{
    if (name == nullptr || *name == 0 || attributes_.count(name) != 0)
        return nullptr;
    IData* value = createValue(type_name);
    if (value == nullptr)
        return nullptr;
    attributes_[name] = value;
    value->retain();
    return value;
}

bool Element::destroy_attribute(const char* name)
{
    return name != nullptr && attributes_.erase(name) == 1;
}

const IData* Element::access_attribute(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = attributes_.find(name);
    if (found == attributes_.end())
        return nullptr;
    found->second->retain();
    return found->second.get();
}

IData* Element::edit_attribute(const char* name)
{
    return const_cast<IData*>(access_attribute(name));
}

const char* Element::get_attribute_type_name(const char* name) const
{
    Handle<const IData> value(access_attribute(name));
    return value ? value->get_type_name() : nullptr;
}

} // namespace ptsdk::core
