#pragma once

#include "tavrelair/src/FrameworkString.h"

#include <cstdint>

namespace TavrelAir {

// How the host shows an output's value.
enum OutputValueKind : int
{
    ValueKindImage = 0,
    ValueKindInteger = 1,
    ValueKindFloat = 2,
    ValueKindBoolean = 3,
};

// What a package says of one output of a graph.
struct OutputDesc
{
    int defaultChannel() const;
    string defaultChannelName() const;

    string identifier;
    std::uint32_t uid = 0;
    std::int32_t type = 5;
    vector<std::int32_t> channelUsages;
    vector<string> channelNames;
    // The engine's pixel format of an image output; -1 for the other types.
    std::int32_t defaultFormat = 0;
    std::uint32_t mipmaps = 0;
    // The size is relative: the exponents below are relative to 256 (8 less).
    std::uint32_t dynamicSize = 0;
    std::int32_t log2Width = 0;
    std::int32_t log2Height = 0;
    string label;
    string guiGroup;
    string guiVisibleIf;
    std::int32_t valueKind = ValueKindImage;
    string userTag;
    // Inputs that alter this output, ascending once the graph has been read.
    vector<std::uint32_t> alteringInputUids;
    // `defaultFormat` or `mipmaps` was changed by the format policy the description was read with.
    bool formatOverridden = false;
};

} // namespace TavrelAir
