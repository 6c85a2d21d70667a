#pragma once

#include <cstddef>

namespace TavrelAir {
namespace Math {

// The engine's vector values: N components of 4 bytes each, in order, nothing else.
template <class T> struct Vector2
{
    T x {}, y {};
    static constexpr int size = 2;
    T& operator[](int i) { return i == 0 ? x : y; }
    const T& operator[](int i) const { return i == 0 ? x : y; }
};

template <class T> struct Vector3
{
    T x {}, y {}, z {};
    static constexpr int size = 3;
    T& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const T& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

template <class T> struct Vector4
{
    T x {}, y {}, z {}, w {};
    static constexpr int size = 4;
    T& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const T& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
};

} // namespace Math
} // namespace TavrelAir
