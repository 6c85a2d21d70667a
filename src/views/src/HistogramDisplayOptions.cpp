/*
 * Stores the shown mask and value range, and signals only when a setter really changes them.
 */
#include "views/src/HistogramDisplayOptions.h"

#include <algorithm>
#include <cmath>

namespace Qvx {

HistogramDisplayOptions::HistogramDisplayOptions(QObject* parent)
    : QObject(parent)
{
}

void HistogramDisplayOptions::setComponent(int mask)
{
    if (mask == component_)
        return;
    component_ = mask;
    emit componentChanged();
}

void HistogramDisplayOptions::setRange(float min, float max)
{
    min = std::min(min, 0.f);
    max = std::max(max, 1.f);
    // A request of 0.2 .. 3 widens to 0 .. 3 with tolerance 0.003, so a stored end of 3.002 stays.
    // The comparison is with the stored range, so small drifts add up until one is taken.
    const float tolerance = std::fabs(max - min) * 0.001f;
    if (std::fabs(min - rangeMin_) <= tolerance && std::fabs(max - rangeMax_) <= tolerance)
        return;
    rangeMin_ = min;
    rangeMax_ = max;
    emit rangeChanged();
}

} // namespace Qvx
