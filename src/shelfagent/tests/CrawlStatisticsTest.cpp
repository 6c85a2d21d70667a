/*
 * Pins the text report of per-class load times down to its spacing. The tests feed samples in
 * milliseconds under a class name and compare the string from reportText with literals, so a
 * change of wording, padding or rounding shows up here.
 */
#include "shelfagent/src/CrawlStatistics.h"

#include <gtest/gtest.h>

namespace Qvx {
namespace {

TEST(CrawlStatistics, NothingRecordedReportsNothing)
{
    CrawlStatistics statistics;
    EXPECT_TRUE(statistics.reportText().isEmpty());
}

TEST(CrawlStatistics, OneSampleIsEveryFigure)
{
    CrawlStatistics statistics;
    statistics.addSample("Qvx::ResourceImage", 4.f);
    // With one sample the mean, median, extremes and quantiles have a single value to show. The
    // ten quantiles step by 1/9 from 0 to 1.
    EXPECT_EQ(statistics.reportText(),
        QStringLiteral("Loaded 1 files in 4ms\n"
                       "  Qvx::ResourceImage (Loaded 1 files in 4 ms):\n"
                       "    Mean/Median:     4ms / 4ms\n"
                       "    Min/Max:          4ms / 4ms\n"
                       "    Samples:\n"
                       "      0: 4ms    0.111: 4ms    0.222: 4ms    0.333: 4ms    0.444: 4ms\n"
                       "      0.556: 4ms    0.667: 4ms    0.778: 4ms    0.889: 4ms    1: 4ms\n\n"));
}

// The median of four samples is the one at index round(1.5) = 2; the quantile 0.111 takes index 0. Classes are
// listed in byte order and the header sums both.
TEST(CrawlStatistics, QuantilesRoundHalfAwayFromZeroAndClassesKeepByteOrder)
{
    CrawlStatistics statistics;
    // Out of order, so the figures below hold only if the samples are sorted before they are
    // indexed.
    for (float x : { 4.f, 2.f, 1.f, 3.f })
        statistics.addSample("Qvx::ResourcePreset", x);
    // Added last but listed first, because "ResourceImage" sorts before "ResourcePreset".
    statistics.addSample("Qvx::ResourceImage", 0.5f);
    const QString text = statistics.reportText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Loaded 5 files in 10.5ms\n  Qvx::ResourceImage (Loaded 1 files")))
        << text.toStdString();
    // Quantile q takes the sorted sample at round(3q): 0.222 gives round(0.67) = 1, which is 2ms,
    // and 0.889 gives round(2.67) = 3, which is 4ms. The mean is 10 / 4.
    EXPECT_TRUE(
        text.contains(QStringLiteral("  Qvx::ResourcePreset (Loaded 4 files in 10 ms):\n"
                                     "    Mean/Median:     2.5ms / 3ms\n"
                                     "    Min/Max:          1ms / 4ms\n"
                                     "    Samples:\n"
                                     "      0: 1ms    0.111: 1ms    0.222: 2ms    0.333: 2ms    0.444: 2ms\n"
                                     "      0.556: 3ms    0.667: 3ms    0.778: 3ms    0.889: 4ms    1: 4ms\n\n")))
        << text.toStdString();
}

} // namespace
} // namespace Qvx
