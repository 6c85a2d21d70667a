/*
 * Keeps a list of batch intervals and decides from it, at each start or end announcement, whether
 * the status bar shows the indicator. The slots record a time, then update() drops old intervals,
 * sums the busy time of the last second and adds or removes the entry. Nothing is measured between
 * announcements, so a single-shot timer started at a batch's end does the last removal.
 */
#include "k7paint/src/ThumbnailManagement.h"

#include "k7applicationstate/src/K7GuiApplication.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace Qvx {

namespace {

constexpr int64_t kWindowMs = 1000;
constexpr int64_t kBusyThresholdMs = 300;
constexpr int kHideDelayMs = 1000;

} // namespace

struct ThumbnailManagement::Impl_
{
    // One batch in milliseconds of the clock; a negative end is what marks it as running.
    struct Interval
    {
        int64_t start = 0;
        int64_t end = -1; // -1 while the batch runs (a batch may end at 0 ms)
    };

    Indicator indicator;
    Clock clock;
    std::vector<Interval> intervals;
    QTimer hideTimer;
    bool shown = false;
    // The id that add returned, meaningful while shown is true; hide() gives it back to remove.
    int taskId = 0;

    // Does nothing when no indicator is shown, so a timeout after an earlier removal is harmless.
    void hide()
    {
        if (!shown)
            return;
        shown = false;
        if (indicator.remove)
            indicator.remove(taskId);
        hideTimer.stop();
    }

    void update()
    {
        const int64_t now = clock();
        // Batches that ended before the window go first; otherwise their share in the sum below
        // would be negative.
        intervals.erase(std::remove_if(intervals.begin(), intervals.end(),
                            [now](const Interval& i) { return i.end >= 0 && now - i.end > kWindowMs; }),
            intervals.end());
        // At 1500 ms the window opens at 500: a batch from 400 to 700 counts 200 ms and one
        // running since 1350 counts 150, together 350, which is above 300. Overlapping batches are
        // counted separately, so the sum can exceed the window's length.
        int64_t busy = 0;
        for (const Interval& i : intervals)
            busy += (i.end >= 0 ? i.end : now) - std::max(i.start, now - kWindowMs);
        if (!intervals.empty() && busy > kBusyThresholdMs) {
            if (!shown) {
                taskId = indicator.add ? indicator.add(ThumbnailManagement::tr("Generating thumbnail(s) ...")) : 0;
                shown = true;
            }
            return;
        }
        hide();
    }
};

ThumbnailManagement::ThumbnailManagement()
    : ThumbnailManagement(Indicator(), Clock())
{
}

ThumbnailManagement::ThumbnailManagement(Indicator indicator, Clock clock)
    : impl_(std::make_unique<Impl_>())
{
    // Both functions are replaced together, because an id must go back to the status bar that gave
    // it.
    if (!indicator.add) {
        indicator.add = [](const QString& text) {
            K7GuiApplication_* gui = K7GuiApplication_::instance();
            return gui ? gui->addStatusIndicator(text) : 0;
        };
        indicator.remove = [](int id) {
            if (K7GuiApplication_* gui = K7GuiApplication_::instance())
                gui->removeStatusIndicator(id);
        };
    }
    if (!clock) {
        // Copies of the clock share this timer and so its starting point.
        auto elapsed = std::make_shared<QElapsedTimer>();
        elapsed->start();
        clock = [elapsed] { return elapsed->elapsed(); };
    }
    impl_->indicator = std::move(indicator);
    impl_->clock = std::move(clock);
    impl_->hideTimer.setSingleShot(true);
    connect(&impl_->hideTimer, &QTimer::timeout, this, [this] { impl_->hide(); });
}

ThumbnailManagement::~ThumbnailManagement() = default;

bool ThumbnailManagement::isIndicatorShown() const
{
    return impl_->shown;
}

void ThumbnailManagement::fireHideTimer()
{
    impl_->hide();
}

bool ThumbnailManagement::isHideTimerActive() const
{
    return impl_->hideTimer.isActive();
}

void ThumbnailManagement::onStartThumbnailGeneration()
{
    impl_->intervals.push_back({ impl_->clock(), -1 });
    impl_->update();
    // A hide left over from the previous batch must not fire while this one runs.
    impl_->hideTimer.stop();
}

void ThumbnailManagement::onEndThumbnailGeneration()
{
    // The most recently started batch that still runs: closing one already closed would leave an earlier
    // batch running for ever, and the indicator would come back at every later announcement.
    auto& intervals = impl_->intervals;
    auto running
        = std::find_if(intervals.rbegin(), intervals.rend(), [](const Impl_::Interval& i) { return i.end < 0; });
    if (running != intervals.rend())
        running->end = impl_->clock();
    impl_->update();
    // Restarting the running timer counts the delay from the latest end.
    impl_->hideTimer.start(kHideDelayMs);
}

} // namespace Qvx
