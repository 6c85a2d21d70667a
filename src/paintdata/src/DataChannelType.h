#pragma once

// The channel types of a texture set. A channel holds one bit; actions, sources, procedural outputs and
// blending entries hold masks of them in UInt fields. 0xFFFFFFF (the 28 bits) means every channel type, and
// so does the mask with all 32 bits set, which the action builders write.

#include "paintdata/src/DataEnums.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Qvx {
namespace PaintData {

enum DataChannelType : std::int32_t
{
    DataChannelType_BaseColor = 0x1,
    DataChannelType_Height = 0x2,
    DataChannelType_Specular = 0x4,
    DataChannelType_Opacity = 0x8,
    DataChannelType_Emissive = 0x10,
    DataChannelType_Displacement = 0x20,
    DataChannelType_Glossiness = 0x40,
    DataChannelType_Roughness = 0x80,
    DataChannelType_Anisotropylevel = 0x100,
    DataChannelType_Anisotropyangle = 0x200,
    DataChannelType_Transmissive = 0x400,
    DataChannelType_Reflection = 0x800,
    DataChannelType_Ior = 0x1000,
    DataChannelType_Metallic = 0x2000,
    DataChannelType_User0 = 0x4000,
    DataChannelType_User1 = 0x8000,
    DataChannelType_User2 = 0x10000,
    DataChannelType_User3 = 0x20000,
    DataChannelType_User4 = 0x40000,
    DataChannelType_User5 = 0x80000,
    DataChannelType_User6 = 0x100000,
    DataChannelType_User7 = 0x200000,
    DataChannelType_Normal = 0x400000,
    DataChannelType_AO = 0x800000,
    DataChannelType_Diffuse = 0x1000000,
    DataChannelType_Specularlevel = 0x2000000,
    DataChannelType_BlendingMask = 0x4000000,
    DataChannelType_Scattering = 0x8000000,
};

// Every channel type: the 28 channel bits. Masks with bits above them (all 32 bits set) mean the same.
inline constexpr std::uint32_t allChannelTypes = 0xFFFFFFFu;
inline constexpr int channelTypeCount = 28;

// What the rest of the program shows and uses for one channel type. Labels are source texts of the
// translation context "ChannelType".
struct DataChannelTypeInfo
{
    DataChannelType type;
    const char* enumeratorName; // "DataChannelType_BaseColor"
    const char* identifier; // "basecolor"
    const char* label; // "Base Color"
    const char* shortLabel; // "color"
    DataChannelFormat defaultFormat;
};

// The 28 channel types in name order: the fourteen types 0x1 to 0x2000, then Normal, AO, Diffuse,
// Specularlevel, BlendingMask, Scattering, then User0 to User7. Masks are spelled out in this order.
extern const DataChannelTypeInfo channelTypeTable[channelTypeCount];

// The entry of one channel-type bit; null for 0, for a mask of several bits and for the bits above 0x8000000.
const DataChannelTypeInfo* channelTypeInfo(std::uint32_t bit);

// The enumerator names of the channel bits of a mask, in name order, joined with ",".
std::string channelTypeNames(std::uint32_t mask);

// The mask named by a ","-joined list of enumerator names; none when a name is unknown.
std::optional<std::uint32_t> channelTypesFromNames(std::string_view names);

} // namespace PaintData
} // namespace Qvx
