#pragma once

// The classes these tests walk, and small reflection helpers shared by them.

#include "paintdata/src/PaintDataClasses.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace PaintClassesTest {

using namespace Qvx::PaintData;

// What the tests need of one class without knowing its type.
struct ClassInfo
{
    const ClassDescriptor* descriptor;
    std::size_t size;
    std::function<DataContentBase*()> create; // through the class allocation and default constructor
};

template <typename... T> std::vector<ClassInfo> classInfos()
{
    return { ClassInfo { T::staticDescriptor(), sizeof(T), [] { return static_cast<DataContentBase*>(new T()); } }... };
}

#define QVX_PAINT_CLASS_INFO_(Class)                                                                                   \
    ClassInfo { Class::staticDescriptor(), sizeof(Class), [] { return static_cast<DataContentBase*>(new Class()); } },

// The 74 document classes and the two preset roots.
inline const std::vector<ClassInfo>& paintClasses()
{
    static const std::vector<ClassInfo> infos
        = { QVX_PAINTDATA_CLASSES_(QVX_PAINT_CLASS_INFO_) QVX_PAINTDATA_PRESET_CLASSES_(QVX_PAINT_CLASS_INFO_) };
    return infos;
}

// Every field of a class, root first, as the data framework walks them.
inline std::vector<const FieldDescriptor*> allFields(const ClassDescriptor* descriptor)
{
    std::vector<const FieldDescriptor*> fields;
    if (!descriptor) {
        return fields;
    }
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

} // namespace PaintClassesTest
