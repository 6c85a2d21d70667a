/*
 * Maps channel usage names to codes, gives the number of components per value type, and picks an
 * input's default channel. A usage code is simply the name's position in the table, so the order
 * of the table is part of its meaning.
 */
#include "tavrelair/src/InputDescBase.h"

#include <cstring>

namespace TavrelAir {

// The entries must number exactly channelUsageCount: with fewer, the rest would be null pointers,
// which the strcmp loop below cannot take.
const char* const channelUsageNames[channelUsageCount] = {
    "diffuse",
    "baseColor",
    "opacity",
    "emissive",
    "ambient",
    "ambientOcclusion",
    "mask",
    "normal",
    "bump",
    "height",
    "displacement",
    "specular",
    "specularLevel",
    "specularColor",
    "glossiness",
    "roughness",
    "anisotropyLevel",
    "anisotropyAngle",
    "transmissive",
    "reflection",
    "refraction",
    "environment",
    "IOR",
    "scattering0",
    "scattering1",
    "scattering2",
    "scattering3",
    "any",
    "metallic",
    "panorama",
    "UNKNOWN",
};

// The match is exact and case-sensitive: "opacity" gives 2, "Opacity" gives unknownChannel, as
// does null.
int channelUsageCode(const char* name)
{
    if (!name)
        return unknownChannel;
    for (int i = 0; i < channelUsageCount; ++i) {
        if (std::strcmp(name, channelUsageNames[i]) == 0)
            return i;
    }
    return unknownChannel;
}

int componentCount(int typeCode)
{
    switch (typeCode) {
    case Float:
    case Integer:
        return 1;
    case Float2:
    case Integer2:
        return 2;
    case Float3:
    case Integer3:
        return 3;
    case Float4:
    case Integer4:
        return 4;
    // Non-numerical types such as images count 0, so sizes computed from the result become zero
    // bytes.
    default:
        return 0;
    }
}

InputDescBase::~InputDescBase() = default;

int InputDescBase::defaultChannel() const
{
    return channelUsages.empty() ? unknownChannel : channelUsages.front();
}

string InputDescBase::defaultChannelName() const
{
    return channelNames.empty() ? string(channelUsageNames[unknownChannel]) : channelNames.front();
}

} // namespace TavrelAir
