/*
 * Represents a struct type by a name, a field list and a kind number, and answers component
 * queries from that list. Predefined structs come from the type factory instead of being assembled
 * here. Nothing changes after construction, so asking for other modifiers gives a new object over
 * the same field types.
 */
#include "iray/src/MDLTypeStruct.h"

#include "iray/src/DataFactory.h"
#include "iray/src/MDLStruct.h"
#include "iray/src/MDLTypeFactory.h"

namespace Qvx {
namespace IRay {

MDLTypeStruct::MDLTypeStruct(
    Context* context, std::string name, std::vector<Field> fields, int predefinedKind, int modifiers)
    : MDLTypeCompound(std::move(name), modifiers)
    , context_(context)
    , fields_(std::move(fields))
    , predefinedKind_(predefinedKind)
{
}

std::shared_ptr<MDLTypeStruct> MDLTypeStruct::predefined(Context* context, int predefinedKind, int modifiers)
{
    // Kinds 1 to 5 become ids 0 to 4, so the material, kind 5, is id 4; 0, 6 and other numbers ask
    // for -1.
    const std::int32_t id = predefinedKind >= 1 && predefinedKind <= 5 ? predefinedKind - 1 : -1;
    const auto type = std::dynamic_pointer_cast<MDLTypeStruct>(MDLTypeFactory::predefinedType(context, true, id));
    // A missing type or a failed cast leaves here as null, before its modifiers are read.
    if (!type || type->modifiers() == modifiers)
        return type;
    return std::static_pointer_cast<MDLTypeStruct>(type->withModifiers(context, modifiers));
}

Context* MDLTypeStruct::context() const
{
    return context_;
}

const std::vector<MDLTypeStruct::Field>& MDLTypeStruct::fields() const
{
    return fields_;
}

const MDLTypeStruct::Field& MDLTypeStruct::field(std::size_t index) const
{
    return fields_.at(index);
}

int MDLTypeStruct::predefinedKind() const
{
    return predefinedKind_;
}

int MDLTypeStruct::fieldIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

std::uint64_t MDLTypeStruct::componentCount() const
{
    return fields_.size();
}

Type::SPtr MDLTypeStruct::componentType(int index) const
{
    // A bad index gives null here, where `field` throws; a field without a type gives null too.
    if (index < 0 || static_cast<std::size_t>(index) >= fields_.size())
        return nullptr;
    return fields_[static_cast<std::size_t>(index)].type;
}

Type::SPtr MDLTypeStruct::withModifiers(Context*, int modifiers) const
{
    // The context argument is ignored: the copy stays with the context of this type.
    return std::make_shared<MDLTypeStruct>(context_, name(), fields_, predefinedKind_, modifiers);
}

std::shared_ptr<Data> MDLTypeStruct::createValue(Context* context, const SPtr& self) const
{
    return MDLStruct::create(DataFactory(context), self);
}

} // namespace IRay
} // namespace Qvx
