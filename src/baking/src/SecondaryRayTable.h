#pragma once

// The directions of the secondary rays that ambient occlusion, bent normals and thickness cast from every hit:
// `count` unit vectors in a frame whose third axis is the surface normal, stratified from the rim of a cone
// towards its axis. Built once per tile before its strips start and only read while they run, from any thread.

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace Qvx::Baking {

struct SecondaryRayTable
{
    struct FreeBlock
    {
        void operator()(float* block) const { std::free(block); }
    };

    // x, y, z per direction, 16-byte aligned.
    std::unique_ptr<float[], FreeBlock> directions;
    std::uint32_t count = 0;

    const float* direction(std::uint32_t i) const { return directions.get() + 3 * std::size_t(i); }
};

// Fills `table` with `count` directions inside a cone of apex angle `spreadDegrees` (the full angle; 180 is the
// hemisphere). A non-zero `cosineDistribution` spreads them by the cosine law, zero evenly over the solid
// angle. The azimuth of direction i is the base-2 radical inverse of i + 1. A count of 0 leaves an empty table.
void buildSecondaryRayTable(
    SecondaryRayTable& table, std::int32_t cosineDistribution, float spreadDegrees, std::uint32_t count);

} // namespace Qvx::Baking
