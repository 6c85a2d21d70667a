/*
 * Gives checked access to one struct value through a StructStorage record that copies of the
 * handle share. Accessors that need the class or the context go through checked(), which throws on
 * a null handle, while those that give an address, the instance or the holder answer null. Named
 * access looks the member up in the class and turns its offset into an address in the field block.
 * A write that changes the field is then reported to the holding object, if there is one.
 */
#include "data/src/Struct.h"

#include "data/src/DataContext.h"
#include "data/src/DataContextPrivate.h"
#include "data/src/IDataVisitor.h"

namespace Qvx {

using namespace PaintData;

Struct::Struct(std::shared_ptr<StructStorage> storage)
    : storage_(std::move(storage))
{
}

bool Struct::isNull() const
{
    // Storage without a context counts as null too, so a handle can be null while storage_ is set.
    return !storage_ || !storage_->context;
}

StructStorage& Struct::checked() const
{
    if (isNull())
        throw DataException("Null struct access");
    return *storage_;
}

std::string Struct::typeName() const
{
    const StructStorage& s = checked();
    return s.type ? s.type->name() : std::string();
}

const DataClassType* Struct::classType() const
{
    return checked().type;
}

const std::map<std::string, DataMemberType>& Struct::memberTypes() const
{
    // The result is a reference, so the empty map returned for an untyped struct has to outlive
    // the call.
    static const std::map<std::string, DataMemberType> none;
    const StructStorage& s = checked();
    return s.type ? s.type->members() : none;
}

const DataMemberType* Struct::findMember(const std::string& name) const
{
    const StructStorage& s = checked();
    return s.type ? s.type->member(name) : nullptr;
}

DataContext* Struct::context() const
{
    return checked().context->owner;
}

void* Struct::memberAddress(const DataMemberType* member) const
{
    // Only the pointers are tested: the member must come from this struct's own class, since its
    // offset is added in bytes to the start of the field block.
    if (!member || !storage_)
        return nullptr;
    return reinterpret_cast<char*>(storage_->instance) + member->offset();
}

DataContentBase* Struct::instance() const
{
    return storage_ ? storage_->instance : nullptr;
}

Object Struct::owner() const
{
    if (isNull() || !storage_->attached)
        return Object();
    return Object(storage_->owner.lock());
}

Object Struct::parent() const
{
    return owner();
}

std::string Struct::holdingMemberName() const
{
    return isNull() ? std::string() : storage_->memberName;
}

const DataMemberType& Struct::checkedPrimitive(const std::string& name) const
{
    const DataMemberType* member = findMember(name);
    if (!member)
        throw DataException("The member doesn't exist");
    if (member->kind != MemberKind_Primitive)
        throw DataException("The member is not a Primitive");
    return *member;
}

Primitive Struct::getPrimitive(const std::string& name) const
{
    const DataMemberType& member = checkedPrimitive(name);
    return Primitive::fromMemory(member.dataType(), memberAddress(&member));
}

void Struct::setPrimitive(const std::string& name, const Primitive& value)
{
    const DataMemberType& member = checkedPrimitive(name);
    // Types must be equal, with no conversion, and this is settled before the field is touched.
    if (value.type() != member.dataType())
        throw DataException("Invalid Primitive type affectation");
    const bool changed = value.writeTo(memberAddress(&member));
    const Object holder = owner();
    // The name passed on is that of the holder's member containing this struct, not of the
    // primitive just written.
    if (changed && holder.isValid())
        holder.notifyMember(DataChange_StructPrimitiveChanged, storage_->memberName);
}

Struct Struct::clone(DataContext* target) const
{
    if (isNull())
        return Struct();
    DataContext::Private& context = target ? target->privatePart() : *storage_->context;
    // No owner and an empty member name make the copy standalone.
    return Struct(context.makeStructStorage(storage_->instance->clone(), nullptr, std::string()));
}

void Struct::accept(IDataVisitor& visitor) const
{
    // beginStruct is called for a null handle as well, and endStruct follows even if it refuses;
    // likewise endMember follows a refused beginMember.
    if (visitor.beginStruct(*this) && !isNull()) {
        for (const auto& [name, member] : memberTypes()) {
            if (visitor.beginMember(member) && member.kind == MemberKind_Primitive)
                getPrimitive(name).accept(visitor);
            visitor.endMember(member);
        }
    }
    visitor.endStruct(*this);
}

} // namespace Qvx
