#pragma once

// Tweaks: one named parameter value each, given to an input of a procedural material, to a parameter of a
// particle emitter or receiver, or to a parameter of a user shader. Lists of tweaks are owning lists of
// DataTweakBase, so one list mixes kinds; valueType() tells a reader which kind it holds.

#include "paintdata/src/PaintDataClassMacros.h"

namespace Qvx {
namespace PaintData {

// Identifiers the paint engine fills itself at render time.
inline constexpr const char* tweakIdentifierTime = "$time"; // DataTweakFloat
inline constexpr const char* tweakIdentifierRandomSeed = "$randomseed"; // DataTweakInt
inline constexpr const char* tweakIdentifierStampIndex = "stampIndex"; // DataTweakInt
inline constexpr const char* tweakIdentifierStampCycleCount = "stampCycleCount"; // DataTweakInt
inline constexpr const char* tweakIdentifierOutputSize = "$outputsize"; // DataTweakInt2
inline constexpr const char* tweakIdentifierPixelSize = "$pixelsize"; // DataTweakFloat2

#define QVX_DATA_TWEAK_BASE_FIELDS_(F) F(ByteArray, identifier, 0)

// The identifier of the parameter, as the package, particle resource or shader declares it. A bare tweak has
// no value (valueType Void).
class DataTweakBase : public DataObjectBase
{
    QVX_DATA_CLASS(DataTweakBase)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_TWEAK_BASE_FIELDS_)

    // The kind of `value`: the DataType of its reflection entry.
    virtual DataType valueType() const { return DataType_Void; }
};

// The typed tweaks, X(class, type of value, flags of value). Each adds exactly one member, `value`.
// DataTweakResourceUrl differs from DataTweakByteArray only by its class and the resource-URL flag, which marks
// the value for the code that lists and replaces the resource references of a document.
// clang-format off
#define QVX_DATA_TWEAKS_(X) \
    X(DataTweakBool, bool, 0) \
    X(DataTweakByteArray, ByteArray, 0) \
    X(DataTweakFloat, float, 0) \
    X(DataTweakFloat2, Float2, 0) \
    X(DataTweakFloat3, Float3, 0) \
    X(DataTweakFloat4, Float4, 0) \
    X(DataTweakInt, std::int32_t, 0) \
    X(DataTweakInt2, Int2, 0) \
    X(DataTweakInt3, Int3, 0) \
    X(DataTweakInt4, Int4, 0) \
    X(DataTweakResourceUrl, ByteArray, FieldFlag_ResourceUrl)
// clang-format on

#define QVX_DATA_TWEAK_CLASS_(Class, Type, flags)                                                                      \
    class Class : public DataTweakBase                                                                                 \
    {                                                                                                                  \
        QVX_DATA_CLASS(Class)                                                                                          \
        Type value = Private::zeroValue<Type>();                                                                       \
        DataType valueType() const override { return Private::FieldTraits<Type>::type; }                               \
    };

QVX_DATA_TWEAKS_(QVX_DATA_TWEAK_CLASS_)

#undef QVX_DATA_TWEAK_CLASS_

} // namespace PaintData
} // namespace Qvx
