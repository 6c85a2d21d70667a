#pragma once

#include "data/src/FilteredVisitor.h"

#include <cstdint>

namespace Qvx {

// The 64-bit content hash of a document tree, used to tell whether a document was modified: the root's class
// name, the type name of every member walked (not its name) and every value, in walk order. Members whose path
// matches a pattern are left out ("*/uid" leaves out the uids). The mixing is fixed, so the same tree hashes the
// same on every run and machine.
class HashVisitor : public FilteredVisitor
{
public:
    HashVisitor(const QStringList& patterns, int syntax);

    uint64_t result() const { return hash_; }

protected:
    bool filteredBeginMember(const DataMemberType& member) override;
    bool filteredBeginObject(const Object& object) override;
    void filteredVisitByteArray(const PaintData::ByteArray& value) override;
    void filteredVisitWeakRef(const PaintData::DataWeakRefBase& value) override;
    void filteredVisitMatrix4(const PaintData::Matrix4& value) override;
    void filteredVisitMatrix3(const PaintData::Matrix3& value) override;
    void filteredVisitUInt64(uint64_t value) override;
    void filteredVisitUInt(uint32_t value) override;
    void filteredVisitBool(bool value) override;
    void filteredVisitEnum(const PaintData::EnumBase& value) override;
    void filteredVisitInt4(const PaintData::Int4& value) override;
    void filteredVisitInt3(const PaintData::Int3& value) override;
    void filteredVisitInt2(const PaintData::Int2& value) override;
    void filteredVisitInt(int32_t value) override;
    void filteredVisitFloat4(const PaintData::Float4& value) override;
    void filteredVisitFloat3(const PaintData::Float3& value) override;
    void filteredVisitFloat2(const PaintData::Float2& value) override;
    void filteredVisitFloat(float value) override;

private:
    void combine(uint64_t value) { hash_ ^= value + 0x9E3779B9ull + (hash_ << 6) + (hash_ >> 2); }
    void combineFloat(float value);
    void combineString(const char* bytes, std::size_t size);

    uint64_t hash_ = 0;
};

// The content hash of an object's tree with the given filter (a HashVisitor run by Object::accept).
uint64_t contentHash(const Object& object, const QStringList& patterns, int syntax);

} // namespace Qvx
