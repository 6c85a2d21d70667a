#pragma once

#include "data/src/ClassDescriptor.h"
#include "data/src/IReflVisitor.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace Qvx {

// The kind of a member, one bit each.
enum MemberKind : uint8_t
{
    MemberKind_Primitive = 1,
    MemberKind_Object = 2,
    MemberKind_Struct = 4,
    MemberKind_ObjectArray = 8,
    MemberKind_StructArray = 16,
};

// The member kind of a field DataType: Array, Pointer, PointerArray and Struct name their kinds, every code from
// 0 to 16 (WeakRef included) is a primitive.
MemberKind memberKindOf(int32_t dataType);

// One member of a registered class.
class DataMemberType
{
public:
    const PaintData::ClassDescriptor* declaringClass = nullptr; // the class level that declares the member
    const PaintData::FieldDescriptor* field = nullptr;
    MemberKind kind = MemberKind_Primitive;
    std::string name;
    // A primitive: its DataType name ("DataType_Float"); any other kind: the nested class name (the class an
    // Object member must derive from, the exact class of a Struct member, the element class of an array).
    std::string typeName;
    uint64_t localIndex = 0; // position in the declaring class's own table
    uint64_t globalIndex = 0; // position in declaration order along the whole chain, root first

    bool hasFlag(uint32_t mask) const { return field && (field->flags & mask) != 0; }
    bool isWeakRef() const
    {
        return kind == MemberKind_Primitive && field && field->type == PaintData::DataType_WeakRef;
    }
    PaintData::DataType dataType() const { return field ? field->type : PaintData::DataType_Void; }
    uint64_t offset() const { return field ? field->offset : 0; }
    const PaintData::ClassDescriptor* nested() const { return field ? field->nested : nullptr; }
};

// The runtime class of a registered class, built once from its static record.
class DataClassType
{
public:
    enum Kind : uint32_t
    {
        ObjectClass = 2,
        StructClass = 4,
    };

    // Builds the members (root class first; a redeclared name keeps the most derived entry) and enters the
    // class under each of its bases, and "DataContentBase", in the registry's derived-class sets.
    DataClassType(const PaintData::ClassDescriptor* descriptor, bool builtIn);

    // The implicit root "DataContentBase": built in, no bases, no members, no descriptor; never registered.
    static const DataClassType& contentBase();

    const std::string& name() const { return name_; }
    bool builtIn() const { return builtIn_; }
    const std::set<std::string>& bases() const { return bases_; }
    Kind kind() const { return kind_; }
    bool isObjectClass() const { return kind_ == ObjectClass; }
    bool isStructClass() const { return kind_ == StructClass; }
    // Ordered by member name; the global index gives declaration order.
    const std::map<std::string, DataMemberType>& members() const { return members_; }
    const PaintData::ClassDescriptor* descriptor() const { return descriptor_; }
    bool hasWeakRefs() const { return hasWeakRefs_; }
    // Tells built class types apart for the whole run of the process: never 0, never given out twice, so that
    // what is remembered about one class cannot be applied to another one built later at the same address.
    // A copy keeps the serial along with the (same) members.
    uint64_t serial() const { return serial_; }

    // Null when the class has no member of that name.
    const DataMemberType* member(const std::string& name) const;
    // True for the class's own name, every base's name and "DataContentBase".
    bool inherits(const std::string& className) const { return bases_.count(className) != 0; }

private:
    DataClassType(); // the implicit root

    std::string name_;
    bool builtIn_ = false;
    std::set<std::string> bases_;
    Kind kind_ = StructClass;
    std::map<std::string, DataMemberType> members_;
    const PaintData::ClassDescriptor* descriptor_ = nullptr;
    bool hasWeakRefs_ = false;
    uint64_t serial_;
};

// Collects the members of a class from the reflection walk.
class FieldVisitor : public IReflVisitor
{
public:
    void beginClass(const PaintData::ClassDescriptor* descriptor) override;
    void visitField(const PaintData::FieldDescriptor* field) override;

    std::map<std::string, DataMemberType>& members() { return members_; }
    bool hasWeakRefs() const { return hasWeakRefs_; }

private:
    const PaintData::ClassDescriptor* current_ = nullptr;
    uint64_t local_ = 0;
    uint64_t global_ = 0;
    std::map<std::string, DataMemberType> members_;
    bool hasWeakRefs_ = false;
};

} // namespace Qvx
