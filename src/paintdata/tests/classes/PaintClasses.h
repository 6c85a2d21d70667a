#pragma once

// The classes these tests walk, and small reflection helpers shared by them.

#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintdata/src/DataTweaks.h"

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

inline const std::vector<ClassInfo>& paintClasses()
{
    static const std::vector<ClassInfo> infos = classInfos<
        // shared values
        DataColor, DataInt2Box, DataBlending, DataBitmap, DataLevels,
        // tweaks
        DataTweakBase, DataTweakBool, DataTweakByteArray, DataTweakFloat, DataTweakFloat2, DataTweakFloat3,
        DataTweakFloat4, DataTweakInt, DataTweakInt2, DataTweakInt3, DataTweakInt4, DataTweakResourceUrl,
        // strokes, brushes, emitters
        DataBrush, DataEmitterBase, DataEmitterPhysics, DataEmitterStroke, DataStroke, DataStrokeKey, DataTimelineKey,
        // sources and procedurals
        DataSourceBase, DataSourceBitmap, DataSourceProcedural, DataSourceReference, DataSourceUniform,
        DataSourceUniformJitter, DataReference, DataReferenceBinding, DataProcedural, DataProceduralIOBase,
        DataProceduralInput, DataProceduralOutput, DataProceduralInputsSource>();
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
