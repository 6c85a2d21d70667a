#pragma once

#include <cstdint>

namespace Qvx {

// The smallest k with 2^k >= n for n >= 1; 1 for 0. Sparse textures and the paint engine size their tile grids
// and levels with it.
inline int32_t ceilLog2(uint64_t n)
{
    if (n == 0)
        return 1;
    int32_t k = 0;
    while (k < 63 && (uint64_t(1) << k) < n)
        ++k;
    return k;
}

} // namespace Qvx
