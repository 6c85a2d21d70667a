#pragma once

#include <cstdint>
#include <utility>

namespace TavrelAir {
class InputDescBase;
} // namespace TavrelAir

namespace Qvx {

// The mesh maps a graph may ask the host for through an image input, by index: 0 position, 1 world-space
// normal, 2 world-space tangent, 3 world-space bitangent, 4 texel size, 5 UV mask.
//
// (true, index) for an image input that asks for one: a first channel of unknown use whose first channel
// name is "mesh" followed by "Position", "NormalWS", "TangentWS", "BitangentWS", "TexelSize" or "UVMask";
// or an identifier "mesh_" followed by "position", "world_space_normal", "world_space_tangent",
// "world_space_bitangent", "texel_size" or "uv_mask". (false, 0) otherwise. No state; any thread.
std::pair<bool, int32_t> meshDataInputKind(const TavrelAir::InputDescBase& description);

} // namespace Qvx
