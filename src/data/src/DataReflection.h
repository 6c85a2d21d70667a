#pragma once

// How a reflected class declares itself
// -------------------------------------
// Header: derive from DataObjectBase (identifiable object) or DataContentBase (plain struct), declare the saved
// members with the types of their kinds, and put QVX_DATA_CLASS in the class body:
//
//     class DataUVTile : public DataContentBase
//     {
//     public:
//         QVX_DATA_CLASS(DataUVTile)
//         bool active;                 // Bool
//         Int2 indices;                // Int2
//         ByteArray label;             // ByteArray
//     };
//
//     class DataMaterial : public DataObjectBase
//     {
//     public:
//         QVX_DATA_CLASS(DataMaterial)
//         DataArray<DataUVTile> uvTiles;                 // Array, nested DataUVTile
//         DataPointerArray<DataMaterialStack> stacks;    // PointerArray, nested DataMaterialStack
//         DataPointer<DataBitmap> bitmap;                // Pointer, nested DataBitmap
//         DataWeakRef<DataChannel> channel;              // WeakRef, nested DataChannel
//         DataBlendingMode mode;                         // any 32-bit enum: Enum
//     };
//
// Source: one table per class, members in declaration order; kinds, nested records and offsets follow from the
// declared types (QVX_DATA_FIELD_FLAGS adds flags such as FieldFlag_ResourceUrl). The second argument is the
// reflected base class, or DataContentBase for a root struct:
//
//     QVX_DATA_DESCRIPTOR(DataUVTile, DataContentBase,
//                         QVX_DATA_FIELD(active) QVX_DATA_FIELD(indices) QVX_DATA_FIELD(label))
//     QVX_DATA_DESCRIPTOR(DataMaterial, DataObjectBase,
//                         QVX_DATA_FIELD(uvTiles) QVX_DATA_FIELD(stacks) QVX_DATA_FIELD(bitmap)
//                         QVX_DATA_FIELD(channel) QVX_DATA_FIELD(mode))
//     QVX_DATA_DESCRIPTOR(DataActionAnchor, DataActionSeparator, ) // a class that adds no member
//
// QVX_DATA_CLASS also defines clone (copy construction through the zero-filling allocation, placed by the current
// DataObjectArena), assign (member-wise copy assignment after a checked cast) and descriptor. Copy construction and
// assignment are the compiler's: DataPointer, DataPointerArray and DataArray give them their deep-copy meaning, so
// classes write none. Register each class with Qvx::DataTypeRegistry::registerClass<T>() at start-up.

#include "data/src/ClassDescriptor.h"
#include "data/src/DataArray.h"
#include "data/src/DataContentBase.h"
#include "data/src/DataPointer.h"
#include "data/src/DataPointerArray.h"
#include "data/src/DataType.h"

#include <cstddef>
#include <type_traits>

namespace Qvx::PaintData::Private {

template <typename T, typename = void> struct FieldTraits
{
    static constexpr bool isStruct = std::is_base_of_v<DataContentBase, T>;
    static constexpr bool isEnum = std::is_enum_v<T>;
    static_assert(isStruct || isEnum, "no reflected kind for this member type");
    static_assert(!isEnum || sizeof(T) == 4, "Enum members are 32 bits wide");
    static constexpr DataType type = isStruct ? DataType_Struct : DataType_Enum;
    static const ClassDescriptor* nested()
    {
        if constexpr (isStruct)
            return T::staticDescriptor();
        else
            return nullptr;
    }
};

template <DataType Code> struct PlainField
{
    static constexpr DataType type = Code;
    static const ClassDescriptor* nested() { return nullptr; }
};

template <DataType Code, typename Nested> struct NestedField
{
    static constexpr DataType type = Code;
    static const ClassDescriptor* nested() { return Nested::staticDescriptor(); }
};

// clang-format off
template <> struct FieldTraits<float> : PlainField<DataType_Float> { };
template <> struct FieldTraits<Float2> : PlainField<DataType_Float2> { };
template <> struct FieldTraits<Float3> : PlainField<DataType_Float3> { };
template <> struct FieldTraits<Float4> : PlainField<DataType_Float4> { };
template <> struct FieldTraits<int32_t> : PlainField<DataType_Int> { };
template <> struct FieldTraits<Int2> : PlainField<DataType_Int2> { };
template <> struct FieldTraits<Int3> : PlainField<DataType_Int3> { };
template <> struct FieldTraits<Int4> : PlainField<DataType_Int4> { };
template <> struct FieldTraits<EnumBase> : PlainField<DataType_Enum> { };
template <> struct FieldTraits<bool> : PlainField<DataType_Bool> { };
template <> struct FieldTraits<uint32_t> : PlainField<DataType_UInt> { };
template <> struct FieldTraits<uint64_t> : PlainField<DataType_UInt64> { };
template <> struct FieldTraits<Matrix3> : PlainField<DataType_Matrix3> { };
template <> struct FieldTraits<Matrix4> : PlainField<DataType_Matrix4> { };
template <> struct FieldTraits<DataWeakRefBase> : PlainField<DataType_WeakRef> { };
template <> struct FieldTraits<ByteArray> : PlainField<DataType_ByteArray> { };
template <typename T> struct FieldTraits<DataWeakRef<T>> : NestedField<DataType_WeakRef, T> { };
template <typename T> struct FieldTraits<DataArray<T>> : NestedField<DataType_Array, T> { };
template <typename T> struct FieldTraits<DataPointer<T>> : NestedField<DataType_Pointer, T> { };
template <typename T> struct FieldTraits<DataPointerArray<T>> : NestedField<DataType_PointerArray, T> { };
// clang-format on

template <typename Member> FieldDescriptor makeField(const char* name, std::size_t offset, uint32_t flags = 0)
{
    using Traits = FieldTraits<std::remove_cv_t<Member>>;
    return FieldDescriptor { name, Traits::type, static_cast<uint64_t>(offset), Traits::nested(), flags };
}

template <typename Base> const ClassDescriptor* baseDescriptor()
{
    if constexpr (std::is_same_v<Base, DataContentBase>)
        return nullptr; // DataContentBase has no record: a struct class is a reflection root
    else
        return Base::staticDescriptor();
}

} // namespace Qvx::PaintData::Private

// In the class body. Leaves the class's access at public.
#define QVX_DATA_CLASS(Class)                                                                                          \
public:                                                                                                                \
    static const ::Qvx::PaintData::ClassDescriptor* staticDescriptor();                                                \
    using ::Qvx::PaintData::DataAllocZeroObject::operator new;                                                         \
    static void* operator new(std::size_t size)                                                                        \
    {                                                                                                                  \
        return allocateFor(size, staticDescriptor());                                                                  \
    }                                                                                                                  \
    static void buildDescriptor(::Qvx::PaintData::ClassDescriptor& record);                                            \
    const ::Qvx::PaintData::ClassDescriptor* descriptor() const override                                               \
    {                                                                                                                  \
        return staticDescriptor();                                                                                     \
    }                                                                                                                  \
    ::Qvx::PaintData::DataContentBase* clone() const override                                                          \
    {                                                                                                                  \
        return new Class(*this);                                                                                       \
    }                                                                                                                  \
    void assign(const ::Qvx::PaintData::DataContentBase& other) override                                               \
    {                                                                                                                  \
        *this = dynamic_cast<const Class&>(other);                                                                     \
    }

// One member of the table; offsets are taken from the class as laid out (offsetof on a polymorphic class is
// what the compiler lays out for single, non-virtual inheritance; its warning is silenced for the table only).
#define QVX_DATA_FIELD(member)                                                                                         \
    ::Qvx::PaintData::Private::makeField<decltype(Self::member)>(#member, offsetof(Self, member)),
#define QVX_DATA_FIELD_FLAGS(member, flags)                                                                            \
    ::Qvx::PaintData::Private::makeField<decltype(Self::member)>(#member, offsetof(Self, member), flags),

// In the source file, in the namespace of the class.
#define QVX_DATA_DESCRIPTOR(Class, Base, ...)                                                                          \
    const ::Qvx::PaintData::ClassDescriptor* Class::staticDescriptor()                                                 \
    {                                                                                                                  \
        static ::Qvx::PaintData::ClassDescriptor record;                                                               \
        static std::atomic<bool> complete { false };                                                                   \
        if (complete.load(std::memory_order_acquire))                                                                  \
            return &record; /* built: no call on the walks' path */                                                    \
        return ::Qvx::PaintData::Private::buildDescriptorOnce(record, complete, &Class::buildDescriptor);              \
    }                                                                                                                  \
    void Class::buildDescriptor(::Qvx::PaintData::ClassDescriptor& record)                                             \
    {                                                                                                                  \
        using Self [[maybe_unused]] = Class;                                                                           \
        record.name = #Class;                                                                                          \
        _Pragma("GCC diagnostic push") _Pragma(                                                                        \
            "GCC diagnostic ignored \"-Winvalid-offsetof\"") static const ::Qvx::PaintData::FieldDescriptor fields[]   \
            = { __VA_ARGS__ ::Qvx::PaintData::FieldDescriptor {} };                                                    \
        _Pragma("GCC diagnostic pop") record.base = ::Qvx::PaintData::Private::baseDescriptor<Base>();                 \
        record.fields = fields;                                                                                        \
        record.fieldCount = static_cast<uint32_t>(sizeof(fields) / sizeof(fields[0]) - 1);                             \
    }
