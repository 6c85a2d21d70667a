/*
 * Holds a parameter index as a value, with the referenced parameter's type as optional extra
 * knowledge. Only the index takes part in the text form, so toString followed by fromString
 * restores the index but leaves the referenced type as it was.
 */
#include "iray/src/MDLParameterReference.h"

#include "iray/src/MDLTypeParameterReference.h"
#include "iray/src/MdlValueText.h"

namespace Qvx {
namespace IRay {

MDLParameterReference::MDLParameterReference(
    std::shared_ptr<Type> type, std::uint64_t index, std::shared_ptr<Type> referencedType)
    : Data(std::move(type))
    , index_(index)
    , referencedType_(std::move(referencedType))
{
}

// Makes a new value type on each call; the referenced type is shared with the caller and may be
// null.
std::shared_ptr<MDLParameterReference> MDLParameterReference::create(
    std::shared_ptr<Type> referencedType, std::uint64_t index)
{
    return std::make_shared<MDLParameterReference>(
        MDLTypeParameterReference::create(0), index, std::move(referencedType));
}

std::uint64_t MDLParameterReference::index() const
{
    return index_;
}

void MDLParameterReference::setIndex(std::uint64_t index)
{
    index_ = index;
}

const std::shared_ptr<Type>& MDLParameterReference::referencedType() const
{
    return referencedType_;
}

void MDLParameterReference::setReferencedType(std::shared_ptr<Type> referencedType)
{
    referencedType_ = std::move(referencedType);
}

void MDLParameterReference::reset()
{
    index_ = 0;
}

std::string MDLParameterReference::toString() const
{
    return std::to_string(index_);
}

bool MDLParameterReference::fromString(const std::string& text)
{
    return detail::parseNumber(text, index_);
}

// The copy shares this value's type object, and its referenced type is null through the
// constructor's default argument.
Data::SPtr MDLParameterReference::clone() const
{
    return std::make_shared<MDLParameterReference>(type(), index_);
}

} // namespace IRay
} // namespace Qvx
