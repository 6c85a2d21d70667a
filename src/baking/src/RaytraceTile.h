#pragma once

// Bakes one tile: every strip of the row vector on the global thread pool, while the calling thread reports
// progress every few milliseconds. Returns when all strips are done; a cancel request takes effect between
// tiles, in the caller. Reducing traits fold the tile's smallest and largest red value into the bake's.

#include "baking/src/ProgressStep.h"
#include "baking/src/RaytraceStrip.h"
#include "baking/src/TileProgress.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace Qvx::Baking {

namespace detail {

// How long the launching thread lets the strips work between two progress reports.
constexpr std::chrono::milliseconds kProgressPoll { 4 };

template <class Future> void reportUntilFinished(const Future& future, const TileProgress& progress)
{
    const int maximum = future.progressMaximum();
    int minimum = future.progressMinimum();
    while (!future.isFinished()) {
        const int value = future.progressValue();
        minimum = future.progressMinimum();
        const float f = float(value - minimum + 1) / float(maximum - minimum);
        const float x = (f * 0.5f + 0.5f) * progress.tileShare + progress.tileStart;
        if (progress.step)
            progress.step->setProgress(x * 0.6f + 0.4f);
        std::this_thread::sleep_for(kProgressPoll);
    }
}

} // namespace detail

// The first sample row of every strip of a tile `sampleHeight` sample rows high (at most 512): strips of
// min(16, sampleHeight) rows, whose height goes to `stripHeight`. Built once per bake; every tile shares it.
inline std::vector<std::int32_t> stripStartRows(std::int32_t sampleHeight, std::int32_t* stripHeight)
{
    *stripHeight = std::min<std::int32_t>(16, sampleHeight);
    std::vector<std::int32_t> rows;
    if (*stripHeight <= 0)
        return rows;
    for (std::int32_t i = 0; i < sampleHeight / *stripHeight; ++i)
        rows.push_back(i * *stripHeight);
    return rows;
}

// rows: the first sample row of every strip (the same vector for every tile of a bake).
template <class Traits>
void raytraceTile(const RaytraceContext& context, std::int64_t tileOffset, const std::vector<std::int32_t>& rows,
    const TileProgress& progress, float* minimum, float* maximum, const Traits& traits)
{
    // No strip, no work (and no progress to divide among strips).
    if (rows.empty())
        return;
    const RaytraceStrip<Traits> strip { context, tileOffset, traits };
    if constexpr (Traits::reducesMinMax) {
        QFuture<MinMaxPair> future = QtConcurrent::mappedReduced<MinMaxPair>(
            rows, strip, &reduceMinMax, QtConcurrent::UnorderedReduce | QtConcurrent::SequentialReduce);
        detail::reportUntilFinished(future, progress);
        const MinMaxPair tile = future.result();
        if (minimum && tile.min < *minimum)
            *minimum = tile.min;
        if (maximum && tile.max > *maximum)
            *maximum = tile.max;
    } else {
        (void)minimum;
        (void)maximum;
        QFuture<void> future = QtConcurrent::map(rows.cbegin(), rows.cend(), strip);
        detail::reportUntilFinished(future, progress);
    }
}

} // namespace Qvx::Baking
