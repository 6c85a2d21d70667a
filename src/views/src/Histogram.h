#pragma once

#include "views/src/HistogramComponent.h"

#include <boost/container/static_vector.hpp>
#include <utility>

namespace Qvx {

namespace GpGpu {
struct HistogramResult;
}

// The distribution of one rendered document channel: five components for a colour channel (red, green, blue,
// the mean of the three, the per-bin sum of the three) or one for a grey channel, every component over the
// same bins. Components are asked for by mask (bit 0 red ... bit 4 sum); a mask's component is the one at its
// highest set bit, limited to the last component held, so a grey histogram answers every mask with its only
// one. Never changed after construction; shared (QSharedPointer) between its generator and the views that
// draw it, and then read from any thread.
class Histogram
{
public:
    static constexpr int kMaxComponents = 5;
    using Components = boost::container::static_vector<HistogramComponent, kMaxComponents>;

    // At most kMaxComponents; std::length_error beyond.
    explicit Histogram(const std::vector<HistogramComponent>& components);
    // From a GPU count: five components when `colour`, else channel 0 alone. Counts are truncated to integers
    // and every component takes the result's range and its own robust maximum.
    Histogram(const GpGpu::HistogramResult& result, bool colour);

    int componentCount() const { return int(components_.size()); }
    const HistogramComponent& componentAt(int index) const { return components_.at(size_t(index)); }

    // The component of the mask's highest set bit (0 for mask 0), limited to the last one held.
    const HistogramComponent& component(int mask) const;
    // The largest display maximum of the components of the mask's bits; 0 for mask 0.
    int displayMaximum(int mask) const;
    // The lowest rangeMin and highest rangeMax of the components of the mask's bits; the inverted widest range
    // for mask 0.
    std::pair<float, float> valueRange(int mask) const;

private:
    Components components_;
};

// The position of the highest set bit of `mask`: the component index it names, 0 for mask 0.
int histogramMaskIndex(int mask);

// The masks of the single bits of `mask`, highest first. A mask has at most five bits: std::length_error
// beyond, which is a caller's fault.
boost::container::static_vector<int, Histogram::kMaxComponents> histogramMaskBits(int mask);

} // namespace Qvx
