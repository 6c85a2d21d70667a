/*
 * Holds one computed value of type T by copy and exposes it as text or raw bytes. The raw pointer
 * refers into the result and is valid only while the result lives.
 */
#pragma once

#include "tavrelair/src/RenderResultNumericalBase.h"
#include "tavrelair/src/ValueText.h"

namespace TavrelAir {

template <class T> class RenderResultNumerical : public RenderResultNumericalBase
{
public:
    RenderResultNumerical(std::int32_t typeCode, const T& value_)
        : RenderResultNumericalBase(typeCode)
        , value(value_)
    {
    }

    string getValueAsString() const override { return valueToString(value); }
    const void* getRawData() const override { return &value; }
    std::size_t getRawSize() const override { return sizeof(T); }

    T value;
};

} // namespace TavrelAir
