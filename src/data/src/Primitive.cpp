/*
 * Implements a tagged value that carries one reflected member's content between raw memory, typed
 * access, comparison and visitors. The variant's alternative index doubles as the DataType code,
 * so constructors pick the alternative by code and type() just reads the index back. Data comes in
 * through a constructor or fromMemory(), which turns a runtime code into a C++ type, and goes out
 * through writeTo(), data(), accept() or the typed accessors, which share one kind check. The
 * file-local templates hold the byte copying and the change test that writeTo() and operator==
 * both rely on.
 */
#include "data/src/Primitive.h"

#include "data/src/DataException.h"
#include "data/src/IDataVisitor.h"

#include <cstring>

namespace Qvx {

using namespace PaintData;

// Naming the alternative by index avoids any choice by conversion between float, int, bool and the
// other arithmetic kinds. It depends on Variant listing its types in the order of the DataType
// codes; reordering either one alone breaks this.
Primitive::Primitive(float v)
    : value_(std::in_place_index<DataType_Float>, v)
{
}
Primitive::Primitive(const Float2& v)
    : value_(std::in_place_index<DataType_Float2>, v)
{
}
Primitive::Primitive(const Float3& v)
    : value_(std::in_place_index<DataType_Float3>, v)
{
}
Primitive::Primitive(const Float4& v)
    : value_(std::in_place_index<DataType_Float4>, v)
{
}
Primitive::Primitive(int32_t v)
    : value_(std::in_place_index<DataType_Int>, v)
{
}
Primitive::Primitive(const Int2& v)
    : value_(std::in_place_index<DataType_Int2>, v)
{
}
Primitive::Primitive(const Int3& v)
    : value_(std::in_place_index<DataType_Int3>, v)
{
}
Primitive::Primitive(const Int4& v)
    : value_(std::in_place_index<DataType_Int4>, v)
{
}
Primitive::Primitive(EnumBase v)
    : value_(std::in_place_index<DataType_Enum>, v)
{
}
Primitive::Primitive(bool v)
    : value_(std::in_place_index<DataType_Bool>, v)
{
}
Primitive::Primitive(uint32_t v)
    : value_(std::in_place_index<DataType_UInt>, v)
{
}
Primitive::Primitive(uint64_t v)
    : value_(std::in_place_index<DataType_UInt64>, v)
{
}
Primitive::Primitive(const Matrix3& v)
    : value_(std::in_place_index<DataType_Matrix3>, v)
{
}
Primitive::Primitive(const Matrix4& v)
    : value_(std::in_place_index<DataType_Matrix4>, v)
{
}
Primitive::Primitive(DataWeakRefBase v)
    : value_(std::in_place_index<DataType_WeakRef>, v)
{
}
Primitive::Primitive(const ByteArray& v)
    : value_(std::in_place_index<DataType_ByteArray>, v)
{
}
Primitive::Primitive(ByteArray&& v)
    : value_(std::in_place_index<DataType_ByteArray>, std::move(v))
{
}
// Without this overload a string literal would become a bool, because the built-in pointer-to-bool
// conversion beats a conversion to a class type. A null pointer gives the empty string.
Primitive::Primitive(const char* v)
    : value_(std::in_place_index<DataType_ByteArray>, v ? v : "")
{
}

Primitive::Primitive(DataType type)
    : Primitive(fromMemory(type, nullptr))
{
}

// Same kind: the alternative's own assignment (in place). Another kind: std::variant destroys and rebuilds, and
// a failed rebuild (a matrix node that cannot be allocated) must leave Void rather than a valueless variant.
template <typename Source> void Primitive::assignFrom(Source&& other)
{
    // Equal indexes mean no alternative is destroyed, so a matrix copies its floats into the node
    // it already owns and nothing is allocated.
    if (value_.index() == other.value_.index()) {
        value_ = std::forward<Source>(other).value_;
        return;
    }
    try {
        value_ = std::forward<Source>(other).value_;
    } catch (...) {
        // Void holds nothing that can fail to build, so this step cannot throw, and the original
        // error is then passed on unchanged.
        value_.emplace<DataType_Void>();
        throw;
    }
}

Primitive& Primitive::operator=(const Primitive& other)
{
    // Skipping self-assignment matters most for the move form, where a string moved onto itself
    // could lose its content.
    if (this != &other)
        assignFrom(other);
    return *this;
}

Primitive& Primitive::operator=(Primitive&& other)
{
    if (this != &other)
        assignFrom(std::move(other));
    return *this;
}

DataType Primitive::type() const
{
    const auto index = value_.index();
    // A valueless variant reports npos, which is not a DataType code; it is presented as Void.
    return index == std::variant_npos ? DataType_Void : static_cast<DataType>(index);
}

namespace {

// Detects Eigen vectors and matrices, which need their own way of zeroing and comparing.
template <typename T> struct IsEigen : std::false_type
{
};
template <typename S, int R, int C, int O, int MR, int MC>
struct IsEigen<Eigen::Matrix<S, R, C, O, MR, MC>> : std::true_type
{
};

template <typename T> T readField(const void* address)
{
    T value;
    // The cast to void* keeps compilers from warning about raw copies into class types.
    std::memcpy(static_cast<void*>(&value), address, sizeof(T));
    return value;
}

template <typename T> T zero()
{
    // An Eigen fixed-size object built with empty braces keeps uninitialised coefficients, so zero
    // has to be requested explicitly; the other types are value-initialised.
    if constexpr (IsEigen<T>::value)
        return T::Zero();
    else
        return T {};
}

template <typename T> Primitive makeValue(const void* address)
{
    if (!address)
        return Primitive(zero<T>());
    // A ByteArray is copied through its own copy constructor, since copying its raw bytes would
    // leave two objects claiming the same internals. The other kinds are plain bytes and may be
    // unaligned.
    if constexpr (std::is_same_v<T, ByteArray>)
        return Primitive(*static_cast<const ByteArray*>(address));
    else
        return Primitive(readField<T>(address));
}

// Component-wise comparison that treats any unordered pair (NaN) as a change.
template <typename T> bool differs(const T& a, const T& b)
{
    if constexpr (IsEigen<T>::value) {
        // Walks the coefficients in storage order, so one loop serves vectors and matrices.
        // Comparing (1, NaN) with (1, NaN) passes index 0 and reports a difference at index 1,
        // because NaN never equals itself.
        for (Eigen::Index i = 0; i < a.size(); ++i) {
            if (!(a.data()[i] == b.data()[i]))
                return true;
        }
        return false;
    } else {
        return !(a == b);
    }
}

template <typename T> bool store(void* field, const T& value)
{
    if constexpr (std::is_same_v<T, ByteArray>) {
        auto* target = static_cast<ByteArray*>(field);
        // The comparison has to come before the assignment, which destroys the old content.
        const bool changed = *target != value;
        *target = value;
        return changed;
    } else {
        // Fields of reflected instances may sit at any 4-byte position: copy bytes, never dereference as T.
        const T previous = readField<T>(field);
        // The copy is unconditional: skipping it when the values compare equal would lose the sign
        // when -0.0 replaces +0.0.
        std::memcpy(field, static_cast<const void*>(&value), sizeof(T));
        return differs(previous, value);
    }
}

} // namespace

// The code selects the template type, and that type selects the constructor, so the result has the
// kind asked for. The caller must make sure that a non-null address really holds a field of that
// kind, as nothing here can check it.
Primitive Primitive::fromMemory(int32_t type, const void* address)
{
    switch (type) {
    case DataType_Float:
        return makeValue<float>(address);
    case DataType_Float2:
        return makeValue<Float2>(address);
    case DataType_Float3:
        return makeValue<Float3>(address);
    case DataType_Float4:
        return makeValue<Float4>(address);
    case DataType_Int:
        return makeValue<int32_t>(address);
    case DataType_Int2:
        return makeValue<Int2>(address);
    case DataType_Int3:
        return makeValue<Int3>(address);
    case DataType_Int4:
        return makeValue<Int4>(address);
    case DataType_Enum:
        return makeValue<EnumBase>(address);
    case DataType_Bool:
        return makeValue<bool>(address);
    case DataType_UInt:
        return makeValue<uint32_t>(address);
    case DataType_UInt64:
        return makeValue<uint64_t>(address);
    case DataType_Matrix3:
        return makeValue<Matrix3>(address);
    case DataType_Matrix4:
        return makeValue<Matrix4>(address);
    case DataType_WeakRef:
        return makeValue<DataWeakRefBase>(address);
    case DataType_ByteArray:
        return makeValue<ByteArray>(address);
    default:
        return Primitive();
    }
}

// The reference points into this value, or into the pool node for a matrix. It survives an
// assignment of the same kind, which happens in place, but not one of another kind, which destroys
// the old alternative.
template <typename T> T& Primitive::checked()
{
    T* value = getIf<T>();
    if (!value)
        throw DataException("DataPrimitive: type mismatch");
    return *value;
}

float& Primitive::floatValue()
{
    return checked<float>();
}
Float2& Primitive::float2Value()
{
    return checked<Float2>();
}
Float3& Primitive::float3Value()
{
    return checked<Float3>();
}
Float4& Primitive::float4Value()
{
    return checked<Float4>();
}
int32_t& Primitive::intValue()
{
    return checked<int32_t>();
}
Int2& Primitive::int2Value()
{
    return checked<Int2>();
}
Int3& Primitive::int3Value()
{
    return checked<Int3>();
}
Int4& Primitive::int4Value()
{
    return checked<Int4>();
}
EnumBase& Primitive::enumValue()
{
    return checked<EnumBase>();
}
bool& Primitive::boolValue()
{
    return checked<bool>();
}
uint32_t& Primitive::uint32Value()
{
    return checked<uint32_t>();
}
uint64_t& Primitive::uint64Value()
{
    return checked<uint64_t>();
}
Matrix3& Primitive::matrix3Value()
{
    return checked<Matrix3>();
}
Matrix4& Primitive::matrix4Value()
{
    return checked<Matrix4>();
}
DataWeakRefBase& Primitive::weakRefValue()
{
    return checked<DataWeakRefBase>();
}
ByteArray& Primitive::stringValue()
{
    return checked<ByteArray>();
}

bool Primitive::writeTo(void* field) const
{
    return std::visit(
        [field](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            // Matrices are unwrapped first; storing the held wrapper itself would write its node
            // pointer into the field instead of the floats.
            if constexpr (std::is_same_v<T, std::monostate>)
                return false;
            else if constexpr (std::is_same_v<T, Matrix3Block> || std::is_same_v<T, Matrix4Block>)
                return store(field, held.value());
            else
                return store(field, held);
        },
        value_);
}

const void* Primitive::data() const
{
    switch (type()) {
    case DataType_Void:
        return nullptr;
    case DataType_Matrix3:
        // The general case below would return the address of the wrapper, not of the coefficients.
        return getIf<Matrix3>()->data();
    case DataType_Matrix4:
        return getIf<Matrix4>()->data();
    default:
        // The return type is spelled out because std::visit needs the same type from the lambda
        // for each alternative, while &v differs per kind.
        return std::visit([](const auto& v) -> const void* { return &v; }, value_);
    }
}

uint32_t Primitive::byteSize() const
{
    // Depends on the kind alone, so an empty and a long ByteArray give the same size.
    return static_cast<uint32_t>(dataTypeSize(type()));
}

void Primitive::accept(IDataVisitor& visitor) const
{
    // Each case dereferences getIf() without a null test, which holds only while the case label
    // and the requested type name the same kind.
    switch (type()) {
    case DataType_Void:
        break;
    case DataType_Float:
        visitor.visitFloat(*getIf<float>());
        break;
    case DataType_Float2:
        visitor.visitFloat2(*getIf<Float2>());
        break;
    case DataType_Float3:
        visitor.visitFloat3(*getIf<Float3>());
        break;
    case DataType_Float4:
        visitor.visitFloat4(*getIf<Float4>());
        break;
    case DataType_Int:
        visitor.visitInt(*getIf<int32_t>());
        break;
    case DataType_Int2:
        visitor.visitInt2(*getIf<Int2>());
        break;
    case DataType_Int3:
        visitor.visitInt3(*getIf<Int3>());
        break;
    case DataType_Int4:
        visitor.visitInt4(*getIf<Int4>());
        break;
    case DataType_Enum:
        visitor.visitEnum(*getIf<EnumBase>());
        break;
    case DataType_Bool:
        visitor.visitBool(*getIf<bool>());
        break;
    case DataType_UInt:
        visitor.visitUInt(*getIf<uint32_t>());
        break;
    case DataType_UInt64:
        visitor.visitUInt64(*getIf<uint64_t>());
        break;
    case DataType_Matrix3:
        visitor.visitMatrix3(*getIf<Matrix3>());
        break;
    case DataType_Matrix4:
        visitor.visitMatrix4(*getIf<Matrix4>());
        break;
    case DataType_WeakRef:
        visitor.visitWeakRef(*getIf<DataWeakRefBase>());
        break;
    case DataType_ByteArray:
        visitor.visitByteArray(*getIf<ByteArray>());
        break;
    default:
        break;
    }
}

bool Primitive::operator==(const Primitive& other) const
{
    // Comparing kinds first also guarantees that std::get below finds the same alternative in the
    // other value and does not throw.
    if (type() != other.type())
        return false;
    return std::visit(
        [&other](const auto& a) {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(other.value_);
            if constexpr (std::is_same_v<T, std::monostate>)
                return true;
            else if constexpr (std::is_same_v<T, Matrix3Block> || std::is_same_v<T, Matrix4Block>)
                return !differs(a.value(), b.value());
            else
                return !differs(a, b);
        },
        value_);
}

} // namespace Qvx
