#pragma once

#include <limits>
#include <utility>
#include <vector>

namespace Qvx {

// One channel of a histogram: integer counts over equal bins between `rangeMin` (the lower edge of the first
// bin) and `rangeMax` (the upper edge of the last). A component not yet filled has the inverted widest range,
// so that taking minima and maxima over components starts from it. A plain value, copied with its histogram.
struct HistogramComponent
{
    std::vector<int> bins;
    float rangeMin = std::numeric_limits<float>::max();
    float rangeMax = -std::numeric_limits<float>::max();
    // The count drawn at full height.
    int displayMaximum = 0;

    // The lower edge of the first non-empty bin and the upper edge of the last one; the whole range when every
    // bin is empty. No percentile is clipped: a single count sets a bound.
    std::pair<float, float> occupiedRange() const;

    // The count to draw at full height so that one very full bin does not flatten the others: over the span
    // from the first to the last non-empty bin, min(mean + 5 x mean deviation, largest) in integer arithmetic;
    // 1 when every bin is empty. A sparse span can give 0.
    static int robustMaximum(const std::vector<int>& bins);
};

} // namespace Qvx
