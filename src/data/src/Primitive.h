#pragma once

#include "data/src/DataType.h"
#include "data/src/MatrixPool.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace Qvx {

class DynamicValue;
class IDataVisitor;

namespace Private {

// A Matrix3 or Matrix4 held out of line in a node of its process-wide pool. Every holder owns its own node:
// copying and moving take a new node, assigning copies the floats into the node already held.
template <typename M> class PooledMatrix
{
public:
    PooledMatrix()
        : block_(take())
    {
        block_->setZero();
    }
    explicit PooledMatrix(const M& value)
        : block_(take())
    {
        *block_ = value;
    }
    PooledMatrix(const PooledMatrix& other)
        : PooledMatrix(*other.block_)
    {
    }
    // A move keeps the source usable: it copies into a node of its own.
    PooledMatrix(PooledMatrix&& other)
        : PooledMatrix(*other.block_)
    {
    }
    PooledMatrix& operator=(const PooledMatrix& other)
    {
        *block_ = *other.block_;
        return *this;
    }
    PooledMatrix& operator=(PooledMatrix&& other)
    {
        *block_ = *other.block_;
        return *this;
    }
    ~PooledMatrix() { pool().release(block_); }

    M& value() { return *block_; }
    const M& value() const { return *block_; }

    static FixedNodePool& pool()
    {
        if constexpr (std::is_same_v<M, PaintData::Matrix3>)
            return matrix3Pool();
        else
            return matrix4Pool();
    }

private:
    static M* take() { return static_cast<M*>(pool().allocate()); }

    M* block_;
};

} // namespace Private

// The value of one primitive member: one of the seventeen kinds of DataType_Void .. DataType_ByteArray, the
// alternative index being the DataType code. A self-contained value: copying copies the value and keeps no link
// to the member it came from. Typed reads check the kind and throw DataException "DataPrimitive: type mismatch";
// there is no conversion between kinds (an Enum or an Int is never read as the other).
class Primitive
{
public:
    using Matrix3Block = Private::PooledMatrix<PaintData::Matrix3>;
    using Matrix4Block = Private::PooledMatrix<PaintData::Matrix4>;
    using Variant = std::variant<std::monostate, float, PaintData::Float2, PaintData::Float3, PaintData::Float4,
        int32_t, PaintData::Int2, PaintData::Int3, PaintData::Int4, PaintData::EnumBase, bool, uint32_t, uint64_t,
        Matrix3Block, Matrix4Block, PaintData::DataWeakRefBase, PaintData::ByteArray>;

    Primitive() = default;
    Primitive(float v);
    Primitive(const PaintData::Float2& v);
    Primitive(const PaintData::Float3& v);
    Primitive(const PaintData::Float4& v);
    Primitive(int32_t v);
    Primitive(const PaintData::Int2& v);
    Primitive(const PaintData::Int3& v);
    Primitive(const PaintData::Int4& v);
    Primitive(PaintData::EnumBase v);
    Primitive(bool v);
    Primitive(uint32_t v);
    Primitive(uint64_t v);
    Primitive(const PaintData::Matrix3& v);
    Primitive(const PaintData::Matrix4& v);
    Primitive(PaintData::DataWeakRefBase v);
    Primitive(const PaintData::ByteArray& v);
    Primitive(PaintData::ByteArray&& v);
    Primitive(const char* v);
    // The zero value of a kind (zero numbers, false, uid 0, all-zero matrices, empty string); Void for a code
    // that is not a primitive kind.
    explicit Primitive(PaintData::DataType type);

    Primitive(const Primitive& other) = default;
    Primitive(Primitive&& other) = default;
    // Same kind: assigned in place (a matrix keeps its node). Another kind: the old value goes and the new one is
    // built; should that fail the target holds Void and the error propagates.
    Primitive& operator=(const Primitive& other);
    Primitive& operator=(Primitive&& other);
    ~Primitive() = default;

    // A copy of the field at `address` read as `type`; the zero value of the kind when `address` is null; Void
    // for a code outside 1..16.
    static Primitive fromMemory(int32_t type, const void* address = nullptr);
    static Primitive fromField(int32_t type, const void* address) { return fromMemory(type, address); }

    PaintData::DataType type() const;

    template <typename T> bool holds() const { return std::holds_alternative<Stored<T>>(value_); }

    // The held value of kind T or null; never throws. A matrix answers the matrix inside its node.
    template <typename T> T* getIf()
    {
        auto* stored = std::get_if<Stored<T>>(&value_);
        if constexpr (isMatrix<T>)
            return stored ? &stored->value() : nullptr;
        else
            return stored;
    }
    template <typename T> const T* getIf() const { return const_cast<Primitive*>(this)->getIf<T>(); }

    float& floatValue();
    PaintData::Float2& float2Value();
    PaintData::Float3& float3Value();
    PaintData::Float4& float4Value();
    int32_t& intValue();
    PaintData::Int2& int2Value();
    PaintData::Int3& int3Value();
    PaintData::Int4& int4Value();
    PaintData::EnumBase& enumValue();
    bool& boolValue();
    bool* boolPointer() { return &boolValue(); }
    uint32_t& uint32Value();
    uint64_t& uint64Value();
    PaintData::Matrix3& matrix3Value();
    PaintData::Matrix4& matrix4Value();
    PaintData::DataWeakRefBase& weakRefValue();
    PaintData::ByteArray& stringValue();

    const float& floatValue() const { return const_cast<Primitive*>(this)->floatValue(); }
    const PaintData::Float2& float2Value() const { return const_cast<Primitive*>(this)->float2Value(); }
    const PaintData::Float3& float3Value() const { return const_cast<Primitive*>(this)->float3Value(); }
    const PaintData::Float4& float4Value() const { return const_cast<Primitive*>(this)->float4Value(); }
    const int32_t& intValue() const { return const_cast<Primitive*>(this)->intValue(); }
    const PaintData::Int2& int2Value() const { return const_cast<Primitive*>(this)->int2Value(); }
    const PaintData::Int3& int3Value() const { return const_cast<Primitive*>(this)->int3Value(); }
    const PaintData::Int4& int4Value() const { return const_cast<Primitive*>(this)->int4Value(); }
    const PaintData::EnumBase& enumValue() const { return const_cast<Primitive*>(this)->enumValue(); }
    const bool& boolValue() const { return const_cast<Primitive*>(this)->boolValue(); }
    const uint32_t& uint32Value() const { return const_cast<Primitive*>(this)->uint32Value(); }
    const uint64_t& uint64Value() const { return const_cast<Primitive*>(this)->uint64Value(); }
    const PaintData::Matrix3& matrix3Value() const { return const_cast<Primitive*>(this)->matrix3Value(); }
    const PaintData::Matrix4& matrix4Value() const { return const_cast<Primitive*>(this)->matrix4Value(); }
    const PaintData::DataWeakRefBase& weakRefValue() const { return const_cast<Primitive*>(this)->weakRefValue(); }
    const PaintData::ByteArray& stringValue() const { return const_cast<Primitive*>(this)->stringValue(); }

    // Reads of a dynamic value that never throw: the held UInt (Float), or a shared zero when the value is not a
    // primitive of that kind (DynamicValue::value).
    static const uint32_t& memberUint32Value(const DynamicValue& v);
    static const float& memberFloatValue(const DynamicValue& v);

    bool isMatrix3() const { return type() == PaintData::DataType_Matrix3; }
    bool isMatrix4() const { return type() == PaintData::DataType_Matrix4; }
    bool isWeakRef() const { return type() == PaintData::DataType_WeakRef; }

    // Stores the value into a member field of the held kind (the caller checks the kind) and answers whether the
    // field's previous content differed: floats by IEEE comparison (NaN over NaN is a change, -0.0 over +0.0 is
    // not, though the sign is stored), everything else exactly. Void writes nothing and answers false.
    bool writeTo(void* field) const;
    // Address of the held bytes: the pool node of a matrix, the string object of a ByteArray, null for Void.
    const void* data() const;
    // Bytes of the held kind in a member field (the string object for ByteArray, 0 for Void).
    uint32_t byteSize() const;
    uint32_t dataSize() const { return byteSize(); }
    // Calls the visit operation of the held kind; nothing for Void.
    void accept(IDataVisitor& visitor) const;

    // Same kind and equal values: floats with IEEE equality, matrices by their floats, strings by their bytes.
    bool operator==(const Primitive& other) const;
    bool operator!=(const Primitive& other) const { return !(*this == other); }

    const Variant& variant() const { return value_; }

private:
    template <typename T>
    static constexpr bool isMatrix = std::is_same_v<T, PaintData::Matrix3> || std::is_same_v<T, PaintData::Matrix4>;
    template <typename T>
    using Stored = std::conditional_t<std::is_same_v<T, PaintData::Matrix3>, Matrix3Block,
        std::conditional_t<std::is_same_v<T, PaintData::Matrix4>, Matrix4Block, T>>;

    template <typename T> T& checked();
    template <typename Source> void assignFrom(Source&& other);

    Variant value_;
};

} // namespace Qvx
