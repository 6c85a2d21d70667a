#pragma once

#include <Eigen/Core>
#include <cstdint>
#include <string>

namespace Qvx::PaintData {

// The value kind of a reflected member. The codes are stored in saved data and in the reflection tables: never
// renumber them. 0 to 16 are the primitive kinds; 17 to 20 name members that are not primitives.
enum DataType : int32_t
{
    DataType_Void = 0,
    DataType_Float = 1,
    DataType_Float2 = 2,
    DataType_Float3 = 3,
    DataType_Float4 = 4,
    DataType_Int = 5,
    DataType_Int2 = 6,
    DataType_Int3 = 7,
    DataType_Int4 = 8,
    DataType_Enum = 9,
    DataType_Bool = 10,
    DataType_UInt = 11,
    DataType_UInt64 = 12,
    DataType_Matrix3 = 13,
    DataType_Matrix4 = 14,
    DataType_WeakRef = 15,
    DataType_ByteArray = 16,
    DataType_Array = 17,
    DataType_Pointer = 18,
    DataType_PointerArray = 19,
    DataType_Struct = 20,
};

constexpr int DataTypeCount = 21;
constexpr int PrimitiveKindCount = 17;

// Fixed-size member value types, laid out without padding (Float4, Int4 and Matrix4 are 16-byte aligned).
// Matrices are column-major: element (r, c) is float number c * rows + r.
using Float2 = Eigen::Matrix<float, 2, 1>;
using Float3 = Eigen::Matrix<float, 3, 1>;
using Float4 = Eigen::Matrix<float, 4, 1>;
using Int2 = Eigen::Matrix<int32_t, 2, 1>;
using Int3 = Eigen::Matrix<int32_t, 3, 1>;
using Int4 = Eigen::Matrix<int32_t, 4, 1>;
using Matrix3 = Eigen::Matrix<float, 3, 3>;
using Matrix4 = Eigen::Matrix<float, 4, 4>;
using ByteArray = std::string;

// The value of an Enum member as the framework sees it: the enumerator's 32-bit code.
struct EnumBase
{
    int32_t value = 0;

    EnumBase() = default;
    explicit constexpr EnumBase(int32_t v)
        : value(v)
    {
    }
    friend bool operator==(EnumBase a, EnumBase b) { return a.value == b.value; }
    friend bool operator!=(EnumBase a, EnumBase b) { return a.value != b.value; }
};

// A weak reference: the uid of another object of the same document, 0 for none. Owns nothing.
struct DataWeakRefBase
{
    uint64_t uid = 0;

    DataWeakRefBase() = default;
    explicit constexpr DataWeakRefBase(uint64_t u)
        : uid(u)
    {
    }
    friend bool operator==(DataWeakRefBase a, DataWeakRefBase b) { return a.uid == b.uid; }
    friend bool operator!=(DataWeakRefBase a, DataWeakRefBase b) { return a.uid != b.uid; }
};

// A weak reference whose target class is T; the same 8 bytes as its base.
template <typename T> struct DataWeakRef : DataWeakRefBase
{
    using Target = T;
    using DataWeakRefBase::DataWeakRefBase;
};

static_assert(sizeof(Float2) == 8 && sizeof(Float3) == 12 && sizeof(Float4) == 16);
static_assert(sizeof(Int2) == 8 && sizeof(Int3) == 12 && sizeof(Int4) == 16);
static_assert(sizeof(Matrix3) == 36 && sizeof(Matrix4) == 64);
static_assert(sizeof(EnumBase) == 4 && sizeof(DataWeakRefBase) == 8);

// Flags of a field descriptor.
enum FieldFlag : uint32_t
{
    FieldFlag_ResourceUrl = 1, // the ByteArray member holds a resource URL
};

// "DataType_Void" ... "DataType_Struct"; "" for a code outside 0..20.
const char* dataTypeName(int32_t type);
// Bytes of one value of the kind: 0 for Void and for the codes 17..20 (no fixed-size value), the string object
// for ByteArray; 0 for a code outside 0..20.
uint64_t dataTypeSize(int32_t type);

constexpr bool isPrimitiveKind(int32_t type)
{
    return type >= DataType_Float && type <= DataType_ByteArray;
}

} // namespace Qvx::PaintData
