#pragma once

#include <cstdint>

namespace Qvx {
namespace PaintData {

// The current version of stored paint data: the number of its migration steps. Preset documents record it;
// the paint-data serializer writes it.
inline constexpr std::uint32_t paintDataVersion = 51;

} // namespace PaintData
} // namespace Qvx
