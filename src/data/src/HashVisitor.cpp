/*
 * Folds a walked document tree into one 64-bit number. contentHash starts a visitor at zero and
 * has the object accept it; FilteredVisitor holds back members that match a pattern and passes the
 * rest to these hooks. The hooks reduce values to integers for combine, which mixes them into the
 * shared hash_, so the result depends on call order as well as on values. Nothing resets hash_, so
 * each tree needs a new visitor.
 */
#include "data/src/HashVisitor.h"

#include "data/src/DataClassType.h"
#include "data/src/Object.h"

#include <cstring>

namespace Qvx {

HashVisitor::HashVisitor(const QStringList& patterns, int syntax)
    : FilteredVisitor(patterns, syntax)
{
}

void HashVisitor::combineFloat(float value)
{
    // The bit pattern is hashed, not the number: 0.0f gives 0 and -0.0f gives 0x80000000, so the
    // two mix differently though they compare equal.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    combine(bits);
}

void HashVisitor::combineString(const char* bytes, std::size_t size)
{
    // Up to the first zero byte, each byte as a signed char widened with its sign.
    for (std::size_t i = 0; i < size && bytes[i] != 0; ++i)
        combine(static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(bytes[i]))));
    // This closing step also runs for an empty string, so an empty value still takes part in the
    // hash.
    hash_ ^= 0x9BED104B13DC71ull + (hash_ << 6) + (hash_ >> 2);
}

bool HashVisitor::filteredBeginMember(const DataMemberType& member)
{
    combineString(member.typeName.data(), member.typeName.size());
    return true;
}

// A zero hash stands for nothing hashed yet. A nested object comes after filteredBeginMember has
// mixed in its member's type name, so its own class is passed over.
bool HashVisitor::filteredBeginObject(const Object& object)
{
    // Only the root's class enters the hash; a null root has no class to hash.
    if (hash_ == 0 && !object.isNull()) {
        const std::string name = object.typeName();
        combineString(name.data(), name.size());
    }
    return true;
}

void HashVisitor::filteredVisitByteArray(const PaintData::ByteArray& value)
{
    combineString(value.data(), value.size());
}

void HashVisitor::filteredVisitWeakRef(const PaintData::DataWeakRefBase& value)
{
    combine(value.uid);
}

void HashVisitor::filteredVisitMatrix4(const PaintData::Matrix4& value)
{
    // Row by row over the column-major storage: 0, 4, 8, 12, 1, 5, ...
    const float* m = value.data();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            combineFloat(m[c * 4 + r]);
}

void HashVisitor::filteredVisitMatrix3(const PaintData::Matrix3& value)
{
    // Row by row again, here with three floats to a column: 0, 3, 6, 1, 4, 7, 2, 5, 8.
    const float* m = value.data();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            combineFloat(m[c * 3 + r]);
}

void HashVisitor::filteredVisitUInt64(uint64_t value)
{
    combine(value);
}

void HashVisitor::filteredVisitUInt(uint32_t value)
{
    combine(value);
}

void HashVisitor::filteredVisitBool(bool value)
{
    combine(value ? 1 : 0);
}

void HashVisitor::filteredVisitEnum(const PaintData::EnumBase& value)
{
    combine(static_cast<uint32_t>(value.value));
}

void HashVisitor::filteredVisitInt4(const PaintData::Int4& value)
{
    for (int i = 0; i < 4; ++i)
        filteredVisitInt(value[i]);
}

void HashVisitor::filteredVisitInt3(const PaintData::Int3& value)
{
    for (int i = 0; i < 3; ++i)
        filteredVisitInt(value[i]);
}

void HashVisitor::filteredVisitInt2(const PaintData::Int2& value)
{
    for (int i = 0; i < 2; ++i)
        filteredVisitInt(value[i]);
}

void HashVisitor::filteredVisitInt(int32_t value)
{
    // Widened with its sign: -1 enters as 0xFFFFFFFFFFFFFFFF, whereas filteredVisitUInt and
    // filteredVisitEnum pass the same 32 bits as 0x00000000FFFFFFFF.
    combine(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

void HashVisitor::filteredVisitFloat4(const PaintData::Float4& value)
{
    for (int i = 0; i < 4; ++i)
        combineFloat(value[i]);
}

void HashVisitor::filteredVisitFloat3(const PaintData::Float3& value)
{
    for (int i = 0; i < 3; ++i)
        combineFloat(value[i]);
}

void HashVisitor::filteredVisitFloat2(const PaintData::Float2& value)
{
    for (int i = 0; i < 2; ++i)
        combineFloat(value[i]);
}

void HashVisitor::filteredVisitFloat(float value)
{
    combineFloat(value);
}

uint64_t contentHash(const Object& object, const QStringList& patterns, int syntax)
{
    HashVisitor visitor(patterns, syntax);
    object.accept(visitor);
    return visitor.result();
}

uint64_t Object::hash(const QStringList& patterns, int syntax) const
{
    return contentHash(*this, patterns, syntax);
}

} // namespace Qvx
