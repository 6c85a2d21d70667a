/*
 * Derives the rendering size and its power-of-two levels from the hints.
 */
#include "previews/src/PreviewComputationHints.h"

#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {
int ceilLog2(int value)
{
    int levels = 0;
    // The 64-bit shift can pass the largest int without overflow. For 5 it tries 1, 2, 4, 8 and
    // returns 3.
    while (value > 1 && (int64_t(1) << levels) < value)
        ++levels;
    return levels;
}
} // namespace

QSize PreviewComputationHints::renderSize() const
{
    // Samples 1 to 3 give factor 1; 8 samples give 3, so 256 becomes 768.
    const double factor = std::max(1.0, std::floor(std::log2(double(samples))));
    return QSize(qRound(size.width() * factor), qRound(size.height() * factor));
}

QSize PreviewComputationHints::renderLevels() const
{
    const QSize render = renderSize();
    return QSize(ceilLog2(render.width()), ceilLog2(render.height()));
}

bool operator==(const PreviewComputationHints& a, const PreviewComputationHints& b)
{
    return a.size == b.size && a.samples == b.samples && a.multisample == b.multisample;
}

} // namespace Qvx
