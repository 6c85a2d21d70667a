#pragma once

#include <cstdint>

namespace Qvx::Baking {

// The index of a vertex attribute in a scene mesh.
enum AttributeSlot : std::int32_t
{
    Position = 0,
    Normal = 1,
    Tangent = 2,
    Binormal = 3,
    Color = 4,
    UV0 = 5,
    UV1,
    UV2,
    UV3,
    UV4,
    UV5,
    UV6,
    UV7,
    // No slot: every accessor treats it as an empty one.
    None = 13,
};

constexpr int kAttributeSlotCount = 13;

// The slot of UV set i: UV0 + i for i in 0..7, None otherwise (negative indices included).
constexpr AttributeSlot uvSlot(int uvSet)
{
    return std::uint32_t(uvSet) < 8u ? AttributeSlot(UV0 + uvSet) : None;
}

} // namespace Qvx::Baking
