#include "data/src/DataClassType.h"

#include "data/src/DataTypeRegistry.h"

#include <atomic>

namespace Qvx {

using namespace PaintData;

namespace {

const std::string kContentBase = "DataContentBase";
const std::string kObjectBase = "DataObjectBase";

uint64_t nextSerial()
{
    static std::atomic<uint64_t> last { 0 };
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

MemberKind memberKindOf(int32_t dataType)
{
    switch (dataType) {
    case DataType_Array:
        return MemberKind_StructArray;
    case DataType_Pointer:
        return MemberKind_Object;
    case DataType_PointerArray:
        return MemberKind_ObjectArray;
    case DataType_Struct:
        return MemberKind_Struct;
    default:
        return MemberKind_Primitive;
    }
}

void FieldVisitor::beginClass(const ClassDescriptor* descriptor)
{
    current_ = descriptor;
    local_ = 0;
}

void FieldVisitor::visitField(const FieldDescriptor* field)
{
    DataMemberType member;
    member.declaringClass = current_;
    member.field = field;
    member.kind = memberKindOf(field->type);
    member.name = field->name ? field->name : "";
    if (member.kind == MemberKind_Primitive)
        member.typeName = dataTypeName(field->type);
    else
        member.typeName = field->nested && field->nested->name ? field->nested->name : "";
    member.localIndex = local_++;
    member.globalIndex = global_++;
    if (field->type == DataType_WeakRef)
        hasWeakRefs_ = true;
    members_[member.name] = std::move(member); // a redeclared name keeps the most derived entry
}

DataClassType::DataClassType()
    : name_(kContentBase)
    , builtIn_(true)
    , serial_(nextSerial())
{
}

DataClassType::DataClassType(const ClassDescriptor* descriptor, bool builtIn)
    : name_(descriptor && descriptor->name ? descriptor->name : "")
    , builtIn_(builtIn)
    , descriptor_(descriptor)
    , serial_(nextSerial())
{
    FieldVisitor visitor;
    visitReflection(descriptor, visitor);
    members_ = std::move(visitor.members());
    hasWeakRefs_ = visitor.hasWeakRefs();

    DataTypeRegistry& registry = DataTypeRegistry::instance();
    bases_.insert(name_);
    for (const ClassDescriptor* base = descriptor ? descriptor->base : nullptr; base; base = base->base) {
        registry.addDerived(base->name, name_);
        bases_.insert(base->name);
    }
    bases_.insert(kContentBase);
    registry.addDerived(kContentBase, name_);
    kind_ = bases_.count(kObjectBase) ? ObjectClass : StructClass;
}

const DataClassType& DataClassType::contentBase()
{
    static const DataClassType root;
    return root;
}

const DataMemberType* DataClassType::member(const std::string& name) const
{
    const auto it = members_.find(name);
    return it == members_.end() ? nullptr : &it->second;
}

} // namespace Qvx
