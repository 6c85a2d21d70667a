/*
 * Holds the components of a histogram and answers questions about them by bit mask. The GPU
 * constructor spreads the per-bin counts over the components; the queries afterwards only read
 * them. displayMaximum and valueRange split a mask with histogramMaskBits and look each bit up
 * through component, which limits the index to what is held.
 */
#include "views/src/Histogram.h"

#include "gpgpu/src/Histogram.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Qvx {

int histogramMaskIndex(int mask)
{
    int index = 0;
    // Counts shifts until nothing is left: mask 4 goes to 2, 1, 0 and gives index 2. The unsigned
    // cast matters, since a negative mask shifted as signed would never reach 0.
    for (unsigned m = unsigned(mask) >> 1; m != 0; m >>= 1)
        ++index;
    return index;
}

boost::container::static_vector<int, Histogram::kMaxComponents> histogramMaskBits(int mask)
{
    boost::container::static_vector<int, Histogram::kMaxComponents> bits;
    // Walking down from bit 31 gives the order: mask 7 yields 4, 2, 1.
    for (int bit = 31; bit >= 0; --bit) {
        const unsigned single = 1u << unsigned(bit);
        if ((unsigned(mask) & single) == 0)
            continue;
        if (bits.size() == bits.capacity())
            throw std::length_error("a histogram component mask has at most five bits");
        bits.push_back(int(single));
    }
    return bits;
}

Histogram::Histogram(const std::vector<HistogramComponent>& components)
{
    if (components.size() > size_t(kMaxComponents))
        throw std::length_error("a histogram has at most five components");
    components_.assign(components.begin(), components.end());
}

Histogram::Histogram(const GpGpu::HistogramResult& result, bool colour)
{
    // The shorter array sets the bin count, so neither is read past its end.
    const size_t bins = std::min(result.meanCounts.size(), result.channelCounts.size());
    components_.resize(colour ? 5 : 1);
    for (HistogramComponent& c : components_)
        c.bins.resize(bins);
    // A colour bin with channel counts 10, 20, 30 and mean count 18 fills the five components with
    // 10, 20, 30, 18 and 60; a grey one stores only the 10.
    for (size_t k = 0; k < bins; ++k) {
        const std::array<float, 3>& rgb = result.channelCounts[k];
        components_[0].bins[k] = int(rgb[0]);
        if (!colour)
            continue;
        components_[1].bins[k] = int(rgb[1]);
        components_[2].bins[k] = int(rgb[2]);
        components_[3].bins[k] = int(result.meanCounts[k]);
        components_[4].bins[k] = int(rgb[0] + rgb[1] + rgb[2]);
    }
    // Runs after the bins are filled, because robustMaximum reads them.
    for (HistogramComponent& c : components_) {
        c.rangeMin = result.minValue;
        c.rangeMax = result.maxValue;
        c.displayMaximum = HistogramComponent::robustMaximum(c.bins);
    }
}

const HistogramComponent& Histogram::component(int mask) const
{
    // With one component held, mask 4 gives min(2, 0) = 0. With none held the index becomes -1 and
    // at() throws.
    return components_.at(size_t(std::min(histogramMaskIndex(mask), componentCount() - 1)));
}

int Histogram::displayMaximum(int mask) const
{
    int largest = 0;
    for (int bit : histogramMaskBits(mask))
        largest = std::max(largest, component(bit).displayMaximum);
    return largest;
}

std::pair<float, float> Histogram::valueRange(int mask) const
{
    std::pair<float, float> range { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max() };
    for (int bit : histogramMaskBits(mask)) {
        const HistogramComponent& c = component(bit);
        range.first = std::min(range.first, c.rangeMin);
        range.second = std::max(range.second, c.rangeMax);
    }
    return range;
}

} // namespace Qvx
