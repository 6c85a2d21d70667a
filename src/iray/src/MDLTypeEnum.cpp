/*
 * Keeps an enum's name and number pairs and searches them from the front in both directions. The
 * list is fixed at construction, and a change of modifiers copies it into a new type object. The
 * predefined enums are fetched through the MDL type factory.
 */
#include "iray/src/MDLTypeEnum.h"

#include "iray/src/MDLEnum.h"
#include "iray/src/MDLTypeFactory.h"

#include <algorithm>

namespace Qvx {
namespace IRay {

MDLTypeEnum::MDLTypeEnum(std::string name, std::vector<Value> values, int predefinedKind, int modifiers)
    : MDLType(std::move(name), modifiers)
    , values_(std::move(values))
    , predefinedKind_(predefinedKind)
{
}

std::shared_ptr<MDLTypeEnum> MDLTypeEnum::predefined(Context* context, int predefinedKind)
{
    // Kinds 0 and 3 name no single predefined enum, so there is nothing to look up.
    if (predefinedKind != 1 && predefinedKind != 2)
        return nullptr;
    // Kinds are one above the renderer's ids: kind 2 asks for id 1.
    return std::dynamic_pointer_cast<MDLTypeEnum>(MDLTypeFactory::predefinedType(context, false, predefinedKind - 1));
}

const std::vector<MDLTypeEnum::Value>& MDLTypeEnum::values() const
{
    return values_;
}

int MDLTypeEnum::predefinedKind() const
{
    return predefinedKind_;
}

bool MDLTypeEnum::hasValue(std::int32_t value) const
{
    std::string unused;
    return nameOf(value, unused);
}

bool MDLTypeEnum::nameOf(std::int32_t value, std::string& name) const
{
    // With two enumerators of equal value, the one declared first gives the name.
    const auto found = std::find_if(values_.begin(), values_.end(), [&](const Value& v) { return v.value == value; });
    if (found == values_.end())
        return false;
    name = found->name;
    return true;
}

bool MDLTypeEnum::valueOf(const std::string& name, std::int32_t& value) const
{
    const auto found = std::find_if(values_.begin(), values_.end(), [&](const Value& v) { return v.name == name; });
    if (found == values_.end())
        return false;
    value = found->value;
    return true;
}

Type::SPtr MDLTypeEnum::withModifiers(Context*, int modifiers) const
{
    return std::make_shared<MDLTypeEnum>(name(), values_, predefinedKind_, modifiers);
}

std::shared_ptr<Data> MDLTypeEnum::createValue(Context*, const SPtr& self) const
{
    // The value needs the shared pointer to this type, which only self carries; the cast gives
    // null when self is not an enum type.
    return MDLEnum::create(std::dynamic_pointer_cast<MDLTypeEnum>(self));
}

} // namespace IRay
} // namespace Qvx
