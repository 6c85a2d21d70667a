#pragma once

#include "tavrelair/src/InputDescNumericalBase.h"
#include "tavrelair/src/InputInstanceNumerical.h"

namespace TavrelAir {

template <class T> struct ComboBoxItem
{
    T value {};
    string text;
};

// A numerical input of one of the eight value types (float, int and their 2- to 4-component vectors).
template <class T> class InputDescNumerical : public InputDescNumericalBase
{
public:
    using ValueType = T;

    const void* getRawDefault() const override { return &defaultValue; }
    InputDescBase* clone() const override { return frameworkNew<InputDescNumerical<T>>(*this); }
    InputInstanceBase* instantiate(OutputInvalidation* graphInstance) const override
    {
        return frameworkNew<InputInstanceNumerical<T>>(this, graphInstance);
    }

    T defaultValue {};
    T minValue {};
    T maxValue {};
    float sliderStep = 0.01f;
    bool clamp = false;
    vector<ComboBoxItem<T>> comboItems;
};

} // namespace TavrelAir
