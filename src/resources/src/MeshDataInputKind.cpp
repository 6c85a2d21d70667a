/*
 * Recognises image inputs that ask for a mesh map by matching the first channel's name, then the
 * identifier, against two fixed tables. The position of the match is the map's index.
 */
#include "resources/src/MeshDataInputKind.h"

#include "tavrelair/src/InputDescBase.h"

#include <string_view>

namespace Qvx {
namespace {

// Both tables share one order, and that order is the returned index, so an entry must be added or
// moved in both alike.
constexpr std::string_view kChannelNames[]
    = { "Position", "NormalWS", "TangentWS", "BitangentWS", "TexelSize", "UVMask" };
constexpr std::string_view kIdentifiers[]
    = { "position", "world_space_normal", "world_space_tangent", "world_space_bitangent", "texel_size", "uv_mask" };

// The index of `rest` in `column`, or -1.
template <std::size_t N> int32_t indexIn(const std::string_view (&column)[N], std::string_view rest)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (column[i] == rest)
            return int32_t(i);
    }
    return -1;
}

} // namespace

std::pair<bool, int32_t> meshDataInputKind(const TavrelAir::InputDescBase& description)
{
    const bool unknownUse
        = description.channelUsages.empty() || description.channelUsages.front() == TavrelAir::unknownChannel;
    if (unknownUse && !description.channelNames.empty()) {
        const std::string_view name(description.channelNames.front().data(), description.channelNames.front().size());
        // The length test keeps `substr(4)` in range. "meshUVMask" leaves "UVMask" and gives 5; an
        // unlisted name falls through to the identifier.
        if (name.size() > 3 && name.substr(0, 4) == "mesh") {
            const int32_t index = indexIn(kChannelNames, name.substr(4));
            if (index >= 0)
                return { true, index };
        }
    }
    const std::string_view identifier(description.identifier.data(), description.identifier.size());
    if (identifier.size() > 4 && identifier.substr(0, 5) == "mesh_") {
        const int32_t index = indexIn(kIdentifiers, identifier.substr(5));
        if (index >= 0)
            return { true, index };
    }
    // 0 is also the index of position, so callers must test the flag first.
    return { false, 0 };
}

} // namespace Qvx
