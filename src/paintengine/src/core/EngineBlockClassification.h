#pragma once

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EnginePackedLayout.h"
#include "paintengine/src/core/EngineRect.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The GPU passes that give every block of a surface's texture a 2-bit content flag (0 all zero, 1 all one in
// the present channels, 2 one other value, 3 mixed), sixteen blocks to a 32-bit word, into a GL_R32UI
// texture. Engine thread, with the engine's context current.
namespace Qvx::PaintEngine {

class EngineRenderContext;
class EngineTileMap;

// Which variant runs: the compute program where compute shaders exist, else two fragment passes. Tests
// force the fragment passes.
void setClassificationComputeAllowed(bool allowed);
bool classificationUsesCompute();

// `offset` is the surface's position minus the grid's pixel origin.
void classifyBlocks(EngineRenderContext& context, const OglUtils::OglTexture& target,
    const OglUtils::OglTexture& source, EngineVec2i offset, const EngineTileMap& grid);
// The same into a pool texture of the flag grid's size, which the caller owns.
OglUtils::OglTexture classifyBlocks(
    EngineRenderContext& context, const OglUtils::OglTexture& source, EngineVec2i offset, const EngineTileMap& grid);

// Every stage text the passes compile, as (stage kind "comp", "vert" or "frag", text).
std::vector<std::pair<std::string, std::string>> classificationProgramTexts();

// (mixed, uniform) over the grid's words.
ContentCounts countContentFlags(const uint32_t* words, const EngineTileMap& grid);
// (words per row, rows)
std::pair<uint32_t, uint32_t> flagGridSize(const EngineTileMap& grid);
// Blocks of the word whose flag has its low bit set (flags 1 and 3).
inline uint32_t countOddFlags(uint32_t word)
{
    return uint32_t(__builtin_popcount(word & 0x55555555u));
}

} // namespace Qvx::PaintEngine
