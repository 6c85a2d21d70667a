/*
 * The next free bit lives in a file-local counter that doubles on each call.
 */
#include "renderer/src/Mask.h"

namespace Qvx {
namespace ecs {

namespace {
std::uint32_t g_nextBit = FirstAllocatedBit;
}

std::uint32_t Mask::allocateBit()
{
    const std::uint32_t bit = g_nextBit;
    g_nextBit = bit * 2;
    return bit;
}

} // namespace ecs
} // namespace Qvx
