#include "k7paint/src/ThumbnailManagement.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The indicator's entries and a clock the test moves.
struct Timeline
{
    int64_t now = 0;
    std::vector<QString> shown; // texts of the entries currently in the status bar
    int added = 0;
    std::unique_ptr<Qvx::ThumbnailManagement> manager;

    Timeline()
    {
        Qvx::ThumbnailManagement::Indicator indicator;
        indicator.add = [this](const QString& text) {
            shown.push_back(text);
            return ++added;
        };
        indicator.remove = [this](int id) {
            EXPECT_EQ(id, added);
            shown.clear();
        };
        manager = std::make_unique<Qvx::ThumbnailManagement>(indicator, [this] { return now; });
    }
    void start(int64_t at)
    {
        now = at;
        manager->onStartThumbnailGeneration();
    }
    void end(int64_t at)
    {
        now = at;
        manager->onEndThumbnailGeneration();
    }
    bool visible() const { return !shown.empty(); }
};

} // namespace

TEST(ThumbnailManagement, AShortBatchNeverShowsTheIndicator)
{
    Timeline t;
    t.start(1000);
    t.end(1200);
    EXPECT_FALSE(t.visible());
    EXPECT_TRUE(t.manager->isHideTimerActive());
    EXPECT_EQ(t.added, 0);
}

// Shown at an announcement, never by a timer: a long batch alone shows it when it ends; a batch still running
// shows it at the next announcement of any batch.
TEST(ThumbnailManagement, ALongBatchShowsAtTheNextAnnouncement)
{
    Timeline t;
    t.start(1000);
    t.now = 1500;
    EXPECT_FALSE(t.visible());
    t.end(1600);
    ASSERT_TRUE(t.visible());
    EXPECT_EQ(t.shown.front(), QStringLiteral("Generating thumbnail(s) ..."));

    Timeline running;
    running.start(1000);
    running.start(1400); // a second batch while the first still runs
    EXPECT_TRUE(running.visible());
    EXPECT_FALSE(running.manager->isHideTimerActive());
}

TEST(ThumbnailManagement, BackToBackShortBatchesAddUp)
{
    Timeline t;
    for (int64_t at : { 1000, 1150, 1300 }) {
        t.start(at);
        t.end(at + 120);
    }
    EXPECT_TRUE(t.visible()); // 360 ms of the last second
    EXPECT_EQ(t.added, 1);
}

// Each end closes the most recently started batch.
TEST(ThumbnailManagement, OverlappingBatchesCloseTheLatestFirst)
{
    Timeline t;
    t.start(1000);
    t.start(1100);
    t.end(1150); // closes the batch of 1100; the one of 1000 still runs
    EXPECT_FALSE(t.visible()); // 150 + 50 ms
    t.end(1400); // the one of 1000: 400 + 50 ms
    EXPECT_TRUE(t.visible());
    // Both are over: a batch two seconds later starts from a quiet second.
    t.manager->fireHideTimer();
    t.start(3500);
    EXPECT_FALSE(t.visible());
}

// Gone at most 1000 ms after the last batch ended: by the hide timer, or at an announcement when the last
// second was no longer busy.
TEST(ThumbnailManagement, TheIndicatorGoesWithinASecondOfTheLastBatch)
{
    Timeline t;
    t.start(1000);
    t.end(1500);
    ASSERT_TRUE(t.visible());
    EXPECT_TRUE(t.manager->isHideTimerActive());
    t.now = 2500;
    t.manager->fireHideTimer();
    EXPECT_FALSE(t.visible());
    EXPECT_FALSE(t.manager->isHideTimerActive());

    Timeline announced;
    announced.start(1000);
    announced.end(1500);
    ASSERT_TRUE(announced.visible());
    announced.start(2600); // the old batch ended more than a second ago
    EXPECT_FALSE(announced.visible());
    EXPECT_FALSE(announced.manager->isHideTimerActive());
}

TEST(ThumbnailManagement, AnEndWithoutAStartChangesNothingButTheTimer)
{
    Timeline t;
    t.end(500);
    EXPECT_FALSE(t.visible());
    EXPECT_TRUE(t.manager->isHideTimerActive());
    t.manager->fireHideTimer();
    EXPECT_EQ(t.added, 0);
}
