#pragma once

#include "tavrelair/src/FrameworkString.h"

#include <cstdint>

namespace TavrelAir {

// A named set of input values of a graph, kept as text; the host applies it to its own parameters.
struct Preset
{
    struct InputValue
    {
        std::uint32_t uid = 0;
        string identifier;
        // The input's type code; 0xFFFF when the graph has no input with this uid.
        std::int32_t type = 0;
        // The value's text, or the file path of an image.
        string value;
    };

    string packageUrl;
    string label;
    string description;
    vector<InputValue> inputValues;
};

using PresetInput = Preset::InputValue;

} // namespace TavrelAir
