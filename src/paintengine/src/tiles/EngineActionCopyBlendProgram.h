#pragma once

// The program and block rule of the copy blend node: the un-premultiplied copy replaces the background,
// weighted by opacity x mask x stencil; normals are decoded, mixed, renormalised and repacked. Any thread
// (text only).

#include "paintengine/src/core/EngineRect.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {

struct EngineCopyBlendProgramKey
{
    bool stencil = false;
    bool stencilPositions = false;
    bool background = false; // input 0 present
    bool copy = false; // input 1 present
    bool mask = false; // input 2 present
    bool sourceOnly = false; // the copy is written without reading the background
    uint32_t components = 4;
    bool normal = false; // the normal channel (four components)
};

std::vector<std::string> copyBlendVertexPieces(const EngineCopyBlendProgramKey& key);
std::vector<std::string> copyBlendFragmentPieces(const EngineCopyBlendProgramKey& key);

// The class of an output block (0 zero, 1 one, 2 one other value, 3 varying) from the background's (d),
// the copy's (s) and the mask's (m). Where the mask varies, equal classes keep the background only when
// they name their value (zero or one): two blocks of one other value each may hold different values.
uint32_t copyBlendCellState(bool sourceOnly, uint32_t d, uint32_t s, uint32_t m);

// Maps a pass's destination coordinates (through `destination`, the pass's map onto the whole output of
// `width` x `height`) onto `rect` (output pixels), normalised; for an empty rectangle a map that puts nothing
// inside the unit square.
std::array<float, 4> destinationToRect(
    const EngineRect& rect, const std::array<float, 4>& destination, float width, float height);

} // namespace Qvx::PaintEngine
