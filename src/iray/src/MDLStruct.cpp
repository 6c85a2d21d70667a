/*
 * Holds one component per field of a struct type and keeps that list in step with the type. The
 * constructor walks the fields once and has a data factory make the components, so a field's index
 * in the type is also its component's index. Look-up by name, text and copying then go through the
 * list, and a value built without a type has an empty one.
 */
#include "iray/src/MDLStruct.h"

#include "iray/src/DataFactory.h"
#include "iray/src/MDLTypeStruct.h"
#include "iray/src/MdlValueText.h"

namespace Qvx {
namespace IRay {

// The base gets a copy of the pointer before the member moves it away; bases are initialised
// before members.
MDLStruct::MDLStruct(Context* context, std::shared_ptr<MDLTypeStruct> type)
    : CompoundData(type)
    , context_(context)
    , structType_(std::move(type))
{
    if (!structType_)
        return;
    const DataFactory factory(context_);
    for (const MDLTypeStruct::Field& field : structType_->fields())
        components_.items.push_back(factory.createData(field.type));
}

std::shared_ptr<MDLStruct> MDLStruct::create(const DataFactory& factory, const std::shared_ptr<Type>& type)
{
    std::shared_ptr<MDLTypeStruct> structType = std::dynamic_pointer_cast<MDLTypeStruct>(type);
    if (!structType)
        return nullptr;
    return std::make_shared<MDLStruct>(factory.context(), std::move(structType));
}

Context* MDLStruct::context() const
{
    return context_;
}

const std::shared_ptr<MDLTypeStruct>& MDLStruct::structType() const
{
    return structType_;
}

Data::SPtr MDLStruct::field(const std::string& name) const
{
    const int index = structType_ ? structType_->fieldIndex(name) : -1;
    return index < 0 ? nullptr : components_.at(static_cast<std::uint64_t>(index));
}

std::string MDLStruct::toString() const
{
    return components_.bracketed();
}

bool MDLStruct::fromString(const std::string& text)
{
    return components_.fromParts(splitBracketGroups(text, '[', ']'));
}

Data::SPtr MDLStruct::clone() const
{
    // The constructor already gives the copy one new component per field, and cloneFrom then works
    // on that list.
    const auto copy = std::make_shared<MDLStruct>(context_, structType_);
    copy->components_.cloneFrom(components_);
    return copy;
}

} // namespace IRay
} // namespace Qvx
