/*
 * Turns the engine's raw value buffer into a typed result: create picks the C++ type from the type
 * code, and make copies the bytes and allocates the result, which the caller then owns.
 */
#include "tavrelair/src/RenderResultNumericalBase.h"

#include "tavrelair/src/RenderResultNumerical.h"

#include <cstring>

namespace TavrelAir {
namespace {

template <class T> RenderResultNumericalBase* make(const void* engineValue)
{
    T value;
    // Copying bytes puts no alignment demand on the engine's buffer. Only sizeof(T) bytes are
    // read, so a float takes the first 4 of the 16.
    std::memcpy(&value, engineValue, sizeof(T));
    return frameworkNew<RenderResultNumerical<T>>(ValueTraits<T>::typeCode, value);
}

} // namespace

RenderResultNumericalBase* RenderResultNumericalBase::create(std::int32_t typeCode, const void* engineValue)
{
    switch (typeCode) {
    case Float:
        return make<float>(engineValue);
    case Float2:
        return make<Math::Vector2<float>>(engineValue);
    case Float3:
        return make<Math::Vector3<float>>(engineValue);
    case Float4:
        return make<Math::Vector4<float>>(engineValue);
    case Integer:
        return make<int>(engineValue);
    case Integer2:
        return make<Math::Vector2<int>>(engineValue);
    case Integer3:
        return make<Math::Vector3<int>>(engineValue);
    case Integer4:
        return make<Math::Vector4<int>>(engineValue);
    default:
        return nullptr;
    }
}

} // namespace TavrelAir
