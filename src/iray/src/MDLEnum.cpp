/*
 * Holds an enum value as a bare number and checks it against the enumerators of its type. Numbers
 * from callers and from text both pass through `setValue`, while names are translated by the type.
 * Construction and `reset` select the first enumerator.
 */
#include "iray/src/MDLEnum.h"

#include "iray/src/DataFactory.h"
#include "iray/src/MDLTypeEnum.h"
#include "iray/src/MdlValueText.h"

namespace Qvx {
namespace IRay {

MDLEnum::MDLEnum(std::shared_ptr<MDLTypeEnum> type)
    : Data(type)
    , enumType_(std::move(type))
{
    reset();
}

std::shared_ptr<MDLEnum> MDLEnum::create(std::shared_ptr<MDLTypeEnum> type)
{
    if (!type)
        return nullptr;
    return std::make_shared<MDLEnum>(std::move(type));
}

std::shared_ptr<MDLEnum> MDLEnum::create(const DataFactory& factory, const std::string& enumTypeName)
{
    return factory.createEnum(enumTypeName);
}

const std::shared_ptr<MDLTypeEnum>& MDLEnum::enumType() const
{
    return enumType_;
}

std::int32_t MDLEnum::value() const
{
    return value_;
}

bool MDLEnum::setValue(std::int32_t value)
{
    if (!enumType_ || !enumType_->hasValue(value))
        return false;
    value_ = value;
    return true;
}

// Several names may share a value, and only the value is kept: with a = 1 and b = 1, setting "b"
// makes `name` answer "a".
bool MDLEnum::setName(const std::string& name)
{
    return enumType_ && enumType_->valueOf(name, value_);
}

bool MDLEnum::name(std::string& name) const
{
    return enumType_ && enumType_->nameOf(value_, name);
}

void MDLEnum::reset()
{
    value_ = enumType_ && !enumType_->values().empty() ? enumType_->values().front().value : 0;
}

std::string MDLEnum::toString() const
{
    return detail::formatNumber(value_);
}

// Accepts the number only, not an enumerator's name.
bool MDLEnum::fromString(const std::string& text)
{
    std::int32_t number = 0;
    return detail::parseNumber(text, number) && setValue(number);
}

Data::SPtr MDLEnum::clone() const
{
    const std::shared_ptr<MDLEnum> copy = create(enumType_);
    // The copy starts at the first enumerator. For a type without enumerators this call is
    // refused, but the copy already holds 0.
    if (copy)
        copy->setValue(value_);
    return copy;
}

} // namespace IRay
} // namespace Qvx
