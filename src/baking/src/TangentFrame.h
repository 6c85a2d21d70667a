#pragma once

// The random frame about a hit's normal that turns the secondary-ray table by its own angle at every hit. The
// angles come from a generator of 0 ... 32767 that each thread keeps for itself (the strips of a bake run on
// many pool threads at once); its step is the classic C library recurrence
// next = next * 1103515245 + 12345, value = (next / 65536) % 32768, so a test can seed it and recompute it.

#include <cstdint>

namespace Qvx::Baking {

// Restarts the calling thread's generator. Threads that never seed start from a seed of their own.
void seedTangentFrameRandom(std::uint32_t seed);
// The calling thread's next value in 0 ... 32767.
std::int32_t tangentFrameRandom();

// Two unit vectors completing the unit `normal` to an orthonormal frame (tangent, bitangent = normal x
// tangent), turned about it by rand x 2 pi / 32767. Consumes one value of the calling thread's generator.
void randomTangentFrame(const float normal[3], float tangent[3], float bitangent[3]);

} // namespace Qvx::Baking
