#pragma once

#include "tavrelair/src/MathVector.h"

namespace TavrelAir {

// Input and output type codes, shared by descriptions, instances, results and presets.
enum TypeCode : int
{
    Float = 0,
    Float2 = 1,
    Float3 = 2,
    Float4 = 3,
    Integer = 4,
    Image = 5,
    String = 6,
    Integer2 = 8,
    Integer3 = 9,
    Integer4 = 10,
};

// Scalar type, component count and type code of the eight numerical value types.
template <class T> struct ValueTraits;

#define TAVRELAIR_VALUE_TRAITS(Type, Scalar, Count, Code)                                                              \
    template <> struct ValueTraits<Type>                                                                               \
    {                                                                                                                  \
        using Scalar_ = Scalar;                                                                                        \
        static constexpr int componentCount = Count;                                                                   \
        static constexpr int typeCode = Code;                                                                          \
    };
TAVRELAIR_VALUE_TRAITS(float, float, 1, Float)
TAVRELAIR_VALUE_TRAITS(Math::Vector2<float>, float, 2, Float2)
TAVRELAIR_VALUE_TRAITS(Math::Vector3<float>, float, 3, Float3)
TAVRELAIR_VALUE_TRAITS(Math::Vector4<float>, float, 4, Float4)
TAVRELAIR_VALUE_TRAITS(int, int, 1, Integer)
TAVRELAIR_VALUE_TRAITS(Math::Vector2<int>, int, 2, Integer2)
TAVRELAIR_VALUE_TRAITS(Math::Vector3<int>, int, 3, Integer3)
TAVRELAIR_VALUE_TRAITS(Math::Vector4<int>, int, 4, Integer4)
#undef TAVRELAIR_VALUE_TRAITS

template <class T> using ScalarOf = typename ValueTraits<T>::Scalar_;

// Component i of a scalar (i == 0) or a vector.
template <class T> ScalarOf<T>& component(T& value, int i)
{
    if constexpr (ValueTraits<T>::componentCount == 1) {
        (void)i;
        return value;
    } else {
        return value[i];
    }
}

template <class T> const ScalarOf<T>& component(const T& value, int i)
{
    return component(const_cast<T&>(value), i);
}

// Ordered inequality on every component: a NaN never counts as a difference.
template <class T> bool valuesDiffer(const T& a, const T& b)
{
    for (int i = 0; i < ValueTraits<T>::componentCount; ++i) {
        const auto x = component(a, i);
        const auto y = component(b, i);
        if (x < y || y < x)
            return true;
    }
    return false;
}

// The component count of a type code: 1 to 4 for the numerical codes, 0 for every other code.
int componentCount(int typeCode);

} // namespace TavrelAir
