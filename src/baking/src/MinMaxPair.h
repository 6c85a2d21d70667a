#pragma once

#include <cfloat>

namespace Qvx::Baking {

// The smallest and largest red value a reducing strip wrote. It starts at (FLT_MAX, FLT_MIN): the maximum at
// the smallest positive normal float, not at the most negative one.
struct MinMaxPair
{
    float min = FLT_MAX;
    float max = FLT_MIN;
};

// Folds `next` into `accumulated`; the result does not depend on the order of the folds.
inline void reduceMinMax(MinMaxPair& accumulated, const MinMaxPair& next)
{
    if (next.min < accumulated.min)
        accumulated.min = next.min;
    if (accumulated.max < next.max)
        accumulated.max = next.max;
}

} // namespace Qvx::Baking
