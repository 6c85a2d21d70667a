/*
 * Pairs the paint classes with their descriptors, sizes and factories, and offers reflection walks
 * that fill, compare or list an instance given as a raw address. A walk takes the address with a
 * descriptor, runs through allFields and turns field offsets into typed references with at,
 * pointerAt, listAt or arrayAt. It recurses into owned children with the child's own descriptor,
 * and into structs and array elements with the declared one, while plain values pass through
 * Primitive. The casts check nothing, so the descriptor must describe the object at the address.
 */
#pragma once

// The classes these tests walk, and small reflection helpers shared by them.

#include "data/src/Primitive.h"
#include "paintdata/src/PaintDataClasses.h"

#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace PaintClassesTest {

using namespace Qvx::PaintData;
using Qvx::Primitive;

// What the tests need of one class without knowing its type.
struct ClassInfo
{
    const ClassDescriptor* descriptor;
    std::size_t size;
    std::function<DataContentBase*()> create; // through the class allocation and default constructor
};

// The comma inside the macro lets the two class lists expand one after the other into a single
// initialiser list. The lambda keeps the concrete class, which ClassInfo itself no longer names.
#define QVX_PAINT_CLASS_INFO_(Class)                                                                                   \
    ClassInfo { Class::staticDescriptor(), sizeof(Class), [] { return static_cast<DataContentBase*>(new Class()); } },

// The 74 document classes and the two preset roots.
inline const std::vector<ClassInfo>& paintClasses()
{
    // Built on the first call and constant from then on, so pointers to its entries, as
    // createDerived collects them, remain valid.
    static const std::vector<ClassInfo> infos
        = { QVX_PAINTDATA_CLASSES_(QVX_PAINT_CLASS_INFO_) QVX_PAINTDATA_PRESET_CLASSES_(QVX_PAINT_CLASS_INFO_) };
    return infos;
}

// Every field of a class, root first, as the data framework walks them.
inline std::vector<const FieldDescriptor*> allFields(const ClassDescriptor* descriptor)
{
    std::vector<const FieldDescriptor*> fields;
    // The null base of a root class ends the recursion.
    if (!descriptor) {
        return fields;
    }
    // The base's fields are collected before the own ones are appended: DataTweakFloat gives uid,
    // then identifier, then value.
    fields = allFields(descriptor->base);
    const auto [begin, end] = descriptor->ownFields();
    for (const FieldDescriptor* f = begin; f != end; ++f) {
        fields.push_back(f);
    }
    return fields;
}

inline std::vector<std::string> allFieldNames(const ClassDescriptor* descriptor)
{
    std::vector<std::string> names;
    for (const FieldDescriptor* f : allFields(descriptor)) {
        names.push_back(f->name);
    }
    return names;
}

// Offsets count bytes from the start of the object. Callers pass DataContentBase pointers straight
// in, so that base has to sit at the address the offsets are counted from.
inline const char* at(const void* object, const FieldDescriptor* f)
{
    return static_cast<const char*>(object) + f->offset;
}
inline char* at(void* object, const FieldDescriptor* f)
{
    return static_cast<char*>(object) + f->offset;
}

// The cast is unchecked: the field must be of kind Pointer, just as listAt needs PointerArray and
// arrayAt needs Array.
inline DataPointerBase& pointerAt(void* object, const FieldDescriptor* f)
{
    return *reinterpret_cast<DataPointerBase*>(at(object, f));
}
inline const DataPointerBase& pointerAt(const void* object, const FieldDescriptor* f)
{
    return *reinterpret_cast<const DataPointerBase*>(at(object, f));
}
inline DataPointerArrayBase& listAt(void* object, const FieldDescriptor* f)
{
    return *reinterpret_cast<DataPointerArrayBase*>(at(object, f));
}
inline const DataPointerArrayBase& listAt(const void* object, const FieldDescriptor* f)
{
    return *reinterpret_cast<const DataPointerArrayBase*>(at(object, f));
}
inline DataArrayBase& arrayAt(void* object, const FieldDescriptor* f)
{
    return *reinterpret_cast<DataArrayBase*>(at(object, f));
}
inline const DataArrayBase& arrayAt(const void* object, const FieldDescriptor* f)
{
    return *reinterpret_cast<const DataArrayBase*>(at(object, f));
}

// A non-zero value of each primitive kind, different for each seed.
inline Primitive sample(DataType type, int seed)
{
    // The half keeps the value non-zero for seed 0 as well; seed 2 gives a Float2 of 2.5 and 3.5.
    const float f = static_cast<float>(seed) + 0.5f;
    switch (type) {
    case DataType_Float:
        return Primitive(f);
    case DataType_Float2:
        return Primitive(Float2(f, f + 1));
    case DataType_Float3:
        return Primitive(Float3(f, f + 1, f + 2));
    case DataType_Float4:
        return Primitive(Float4(f, f + 1, f + 2, f + 3));
    case DataType_Int:
        return Primitive(std::int32_t(seed));
    case DataType_Int2:
        return Primitive(Int2(seed, -seed));
    case DataType_Int3:
        return Primitive(Int3(seed, -seed, seed + 1));
    case DataType_Int4:
        return Primitive(Int4(seed, -seed, seed + 1, seed + 2));
    case DataType_Enum:
        // Stays within 1 to 3 for seeds from 0 up, so seeds three apart share a value: 1 and 4
        // both give 2.
        return Primitive(EnumBase(seed % 3 + 1));
    case DataType_Bool:
        return Primitive(true);
    case DataType_UInt:
        return Primitive(std::uint32_t(seed) * 3u);
    case DataType_UInt64:
        // The shift leaves the low 32 bits at zero, so a copy cut to 32 bits would read as zero.
        return Primitive(std::uint64_t(seed) << 33);
    case DataType_Matrix3:
        return Primitive(Matrix3(Matrix3::Constant(f)));
    case DataType_Matrix4:
        return Primitive(Matrix4(Matrix4::Constant(f)));
    case DataType_WeakRef:
        return Primitive(DataWeakRefBase(std::uint64_t(seed) + 1000));
    case DataType_ByteArray:
        // Longer than a short-string buffer, so copies own separate storage.
        return Primitive("value number " + std::to_string(seed) + " of a byte-array member");
    default:
        return Primitive();
    }
}

// Every member of `copy` equals that of `source`; owned children and array storage are separate objects.
inline void expectDeepCopy(const void* source, const void* copy, const ClassDescriptor* d)
{
    // A fatal check leaves this call alone; the calling walk goes on with its next member. Array
    // elements and structs are passed by address too, so storage shared between the two objects
    // fails here.
    ASSERT_NE(source, copy);
    for (const FieldDescriptor* f : allFields(d)) {
        SCOPED_TRACE(std::string(d->name) + "." + f->name);
        switch (f->type) {
        case DataType_Pointer: {
            const DataContentBase* a = pointerAt(source, f).getBase();
            const DataContentBase* b = pointerAt(copy, f).getBase();
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (a) {
                // Both sides are read through the descriptor of the first one next, so their
                // classes have to match before that.
                ASSERT_EQ(a->descriptor(), b->descriptor());
                expectDeepCopy(a, b, a->descriptor());
            }
            break;
        }
        case DataType_PointerArray: {
            const DataPointerArrayBase& a = listAt(source, f);
            const DataPointerArrayBase& b = listAt(copy, f);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(a.at(i)->descriptor(), b.at(i)->descriptor());
                expectDeepCopy(a.at(i), b.at(i), a.at(i)->descriptor());
            }
            break;
        }
        case DataType_Array: {
            const DataArrayBase& a = arrayAt(source, f);
            const DataArrayBase& b = arrayAt(copy, f);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                expectDeepCopy(a.constAt(i), b.constAt(i), a.elementDescriptor());
            }
            break;
        }
        case DataType_Struct:
            expectDeepCopy(at(source, f), at(copy, f), f->nested);
            break;
        default:
            EXPECT_EQ(Primitive::fromMemory(f->type, at(source, f)), Primitive::fromMemory(f->type, at(copy, f)));
            break;
        }
    }
}

// The names of the dynamic classes of every object and struct value reachable from an instance.
inline void collectClasses(const void* instance, const ClassDescriptor* d, std::set<std::string>& names)
{
    // Adds the class itself and not its bases; the set makes repeated visits harmless.
    names.insert(d->name);
    for (const FieldDescriptor* f : allFields(d)) {
        switch (f->type) {
        case DataType_Pointer:
            if (const DataContentBase* child = pointerAt(instance, f).getBase()) {
                collectClasses(child, child->descriptor(), names);
            }
            break;
        case DataType_PointerArray: {
            const auto& list = listAt(instance, f);
            for (std::size_t i = 0; i < list.size(); ++i) {
                collectClasses(list.at(i), list.at(i)->descriptor(), names);
            }
            break;
        }
        case DataType_Array: {
            const auto& array = arrayAt(instance, f);
            for (std::size_t i = 0; i < array.size(); ++i) {
                collectClasses(array.constAt(i), array.elementDescriptor(), names);
            }
            break;
        }
        case DataType_Struct:
            collectClasses(at(instance, f), f->nested, names);
            break;
        default:
            // Weak references end up here and are not followed, so the walk stays within what the
            // instance owns.
            break;
        }
    }
}

// Gives every primitive member of the tree a non-zero value from the seed, uids and weak references excepted.
inline void fillValues(void* object, const ClassDescriptor* d, int& seed)
{
    // Creates nothing: it visits the children and elements already present, passes over null
    // pointers and keeps the sizes of lists and arrays.
    for (const FieldDescriptor* f : allFields(d)) {
        ++seed;
        switch (f->type) {
        case DataType_Pointer:
            if (DataContentBase* child = pointerAt(object, f).getBase()) {
                fillValues(child, child->descriptor(), seed);
            }
            break;
        case DataType_PointerArray:
            for (std::size_t i = 0; i < listAt(object, f).size(); ++i) {
                fillValues(listAt(object, f).at(i), listAt(object, f).at(i)->descriptor(), seed);
            }
            break;
        case DataType_Array:
            for (std::size_t i = 0; i < arrayAt(object, f).size(); ++i) {
                fillValues(arrayAt(object, f).at(i), arrayAt(object, f).elementDescriptor(), seed);
            }
            break;
        case DataType_Struct:
            fillValues(at(object, f), f->nested, seed);
            break;
        // The choice goes by kind, not by name: sceneMaterialUID and shaderId of DataMaterial are
        // UInt64 too and keep their values. Unchanged uids let weak references that name them
        // still match.
        case DataType_UInt64:
        case DataType_WeakRef:
            break;
        default:
            sample(f->type, seed).writeTo(at(object, f));
            break;
        }
    }
}

} // namespace PaintClassesTest
