#pragma once

#include <array>
#include <cstdint>

namespace Qvx::PaintEngine {

// The per-call context a consumer passes with a source's key and render: word 0 the stamp (low 16 bits its
// index, high 16 bits a second number), word 1 a time value bit for bit, word 2 unused, words 3 and 4 the
// base-2 logarithms of the target's width and height.
struct EngineSourceVariation
{
    std::array<uint32_t, 5> words { 0, 0, 0, 0, 0 };

    uint32_t stamp() const { return words[0]; }
    uint32_t log2Width() const { return words[3]; }
    uint32_t log2Height() const { return words[4]; }
};

} // namespace Qvx::PaintEngine
