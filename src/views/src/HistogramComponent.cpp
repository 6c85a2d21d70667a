/*
 * Derives from the bin counts the value range they occupy and the count to draw at full height.
 * Both functions look for the outermost non-empty bins from either end and return early when there
 * are none, before dividing.
 */
#include "views/src/HistogramComponent.h"

#include <algorithm>
#include <cstdlib>

namespace Qvx {

std::pair<float, float> HistogramComponent::occupiedRange() const
{
    const auto nonEmpty = [](int count) { return count > 0; };
    const auto first = std::find_if(bins.begin(), bins.end(), nonEmpty);
    if (first == bins.end())
        return { rangeMin, rangeMax };
    const auto last = std::find_if(bins.rbegin(), bins.rend(), nonEmpty);
    const float width = (rangeMax - rangeMin) / float(bins.size());
    const float low = rangeMin + float(first - bins.begin()) * width;
    // The reverse distance counts the empty bins at the end. Counts 0, 3, 5, 0 over 0 .. 1 have
    // width 0.25 and give 0.25 .. 0.75.
    const float high = rangeMax - float(last - bins.rbegin()) * width;
    return { low, high };
}

int HistogramComponent::robustMaximum(const std::vector<int>& bins)
{
    const auto nonEmpty = [](int count) { return count > 0; };
    const auto first = std::find_if(bins.begin(), bins.end(), nonEmpty);
    if (first == bins.end())
        return 1;
    // base() points one past the last non-empty bin, so n is at least 1.
    const auto end = std::find_if(bins.rbegin(), bins.rend(), nonEmpty).base();
    const long long n = end - first;
    long long sum = 0;
    int largest = 0;
    for (auto it = first; it != end; ++it) {
        sum += *it;
        largest = std::max(largest, *it);
    }
    const long long mean = sum / n;
    long long deviation = 0;
    for (auto it = first; it != end; ++it)
        deviation += std::llabs(mean - *it);
    deviation /= n;
    // With 99 bins of 10 and one of 1000, the mean is 19 and the deviation 18, so the result is
    // 109 instead of 1000.
    return int(std::min<long long>(mean + 5 * deviation, largest));
}

} // namespace Qvx
