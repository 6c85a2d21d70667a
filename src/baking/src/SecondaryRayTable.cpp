/*
 * Fills a table with unit directions inside a cone about the z axis. The index sets the height in
 * even steps from rim to axis, while its reversed bits set the azimuth, so neighbouring heights
 * point in well separated directions.
 */
#include "baking/src/SecondaryRayTable.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Qvx::Baking {

namespace {

// Swaps neighbouring bits, then pairs, nibbles, bytes and halves: 1 becomes 0x80000000.
std::uint32_t reversedBits(std::uint32_t v)
{
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

} // namespace

void buildSecondaryRayTable(
    SecondaryRayTable& table, std::int32_t cosineDistribution, float spreadDegrees, std::uint32_t count)
{
    // Emptied first, so a failed allocation leaves a valid empty table.
    table.count = 0;
    table.directions.reset();
    if (count == 0)
        return;
    // aligned_alloc wants a multiple of the alignment.
    const std::size_t bytes = (std::size_t(count) * 3 * sizeof(float) + 15) / 16 * 16;
    table.directions.reset(static_cast<float*>(std::aligned_alloc(16, bytes)));
    if (!table.directions)
        throw std::bad_alloc();
    table.count = count;
    const float pi = 3.1415927f;
    const float twoPi = 6.2831855f;
    // Cosine of half the apex angle: 180 degrees gives about 0, the whole hemisphere.
    const float b = std::cos(spreadDegrees * pi / 360.f);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The factor is 2^-32, which maps the bits to turns: 0.5, 0.25, 0.75 for i = 0, 1, 2.
        const float azimuth = float(reversedBits(i + 1)) * 2.3283064e-10f;
        float z = 0.f;
        float r = 0.f;
        if (cosineDistribution != 0) {
            // Here c is z squared. With b = 0 and four rays it starts at 0.125, so z is about
            // 0.354; the uniform branch uses 0.125 as z itself.
            const float c = (float(i) + 0.5f) * (1.f - b * b) / float(count) + b * b;
            z = std::sqrt(c);
            r = std::sqrt(std::max(0.f, 1.f - c));
        } else {
            const float c = (float(i) + 0.5f) * (1.f - b) / float(count) + b;
            z = c;
            r = std::sqrt(std::max(0.f, 1.f - c * c));
        }
        float* d = table.directions.get() + 3 * std::size_t(i);
        d[0] = std::cos(twoPi * azimuth) * r;
        d[1] = std::sin(twoPi * azimuth) * r;
        d[2] = z;
    }
}

} // namespace Qvx::Baking
