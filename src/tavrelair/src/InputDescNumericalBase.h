#pragma once

#include "tavrelair/src/InputDescBase.h"

namespace TavrelAir {

// A description whose value is a number or a vector of numbers.
class InputDescNumericalBase : public InputDescBase
{
public:
    bool isNumerical() const override { return true; }

    // GUI labels of the vector components; ends at the last label given, gaps are empty.
    vector<string> sliderLabels;
};

} // namespace TavrelAir
