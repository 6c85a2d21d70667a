/*
 * Collects load times per class name and turns them into a text report. Each sample updates
 * running figures and is also kept, because the median and the other quantiles need the whole set.
 * Reporting clears nothing, so a later report covers the earlier samples again.
 */
#include "shelfagent/src/CrawlStatistics.h"

#include "log/src/LogManager.h"
#include "shelfagent/src/ShelfConstants.h"

#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {
// The sorted sample at fraction q: index (n - 1) * q in single precision, rounded half away from zero.
float valueAt(const std::vector<float>& sorted, float q)
{
    // Needs at least one sample, which holds for entries made by addSample(). With four samples
    // and q = 0.5 the position is 1.5, which rounds to index 2, the third smallest; the two middle
    // values are not averaged.
    const float position = static_cast<float>(sorted.size() - 1) * q;
    const size_t index = std::min<size_t>(static_cast<size_t>(std::lround(position)), sorted.size() - 1);
    return sorted[index];
}

QString number(float value)
{
    return QString::number(static_cast<double>(value), 'g', 6);
}
} // namespace

void CrawlStatistics::addSample(const QByteArray& className, float x)
{
    LoadTimes& times = entries_[className];
    times.samples.push_back(x);
    ++times.count;
    times.total += x;
    // The count already includes x: after 2, a sample of 4 gives 2 + (4 - 2) / 2 = 3.
    times.mean += (x - times.mean) / static_cast<float>(times.count);
    times.minimum = std::min(times.minimum, x);
    times.maximum = std::max(times.maximum, x);
}

QString CrawlStatistics::reportText()
{
    if (entries_.empty())
        return {};
    // The placeholders stay open until the loop has added up the totals.
    QString text = QStringLiteral("Loaded %1 files in %2ms\n");
    uint64_t allFiles = 0;
    float allTime = 0.f;
    for (auto& [className, times] : entries_) {
        allFiles += times.count;
        // Sorts the stored samples in place; the running figures do not depend on their order.
        std::sort(times.samples.begin(), times.samples.end());
        text += QStringLiteral("  %1 (Loaded %2 files in %3 ms):\n")
                    .arg(QString::fromLatin1(className), QString::number(times.count), number(times.total));
        text += QStringLiteral("    Mean/Median:     %1ms / %2ms\n")
                    .arg(number(times.mean), number(valueAt(times.samples, 0.5f)));
        text += QStringLiteral("    Min/Max:          %1ms / %2ms\n").arg(number(times.minimum), number(times.maximum));
        text += QStringLiteral("    Samples:");
        for (int i = 0; i < 10; ++i) {
            if (i == 0 || i == 5)
                text += QStringLiteral("\n  ");
            // Ten evenly spaced steps from the minimum to about 1, the maximum.
            const float q = static_cast<float>(i) * 0.11111111f;
            text += QStringLiteral("    %1: %2ms")
                        .arg(QString::number(static_cast<double>(q), 'g', 3), number(valueAt(times.samples, q)));
        }
        text += QStringLiteral("\n\n");
        allTime += times.total;
    }
    return text.arg(QString::number(allFiles), number(allTime));
}

void CrawlStatistics::report()
{
    const QString text = reportText();
    if (!text.isEmpty())
        logDebugInfo(ShelfConstants::kResourceImportCrawlLog).noquote() << "\n" << text;
}

} // namespace Qvx
