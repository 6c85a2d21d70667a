/*
 * Sends icon requests to a preview manager and checks what is answered at once, what is announced
 * later and how often the engine ran. The usual path is that a script sets the engine's answers, a
 * request queues work, settle() turns the event loop until nothing is pending, and then the signal
 * log and counters are compared. Colours stand for states: gray is the loading icon, black the
 * default icon, red the fixture's computed image. The gate and the latch pin down moments that
 * would otherwise race with the Preview Thread. The tests at the end check engine ownership and
 * the computation cache without the fixture.
 */
#include "PreviewsTestSupport.h"
#include "previews/src/ResourceComputationCache.h"
#include "previews/src/StoredPreviews.h"

#include <QTimer>

namespace Qvx::PreviewsTest {
namespace {

// Every Qt message of the test, for the debug warnings and errors that reach the log through Qt.
class MessageCapture
{
public:
    MessageCapture()
    {
        // Set before the handler is installed, so that the first message already finds its
        // capture.
        current() = this;
        previous_ = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture()
    {
        // The reverse of the constructor: the previous handler is back before the pointer is
        // cleared.
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    int count(const QString& text) const
    {
        // Computations can log from the Preview Thread while the test counts here. A message that
        // holds the text twice still counts once.
        std::lock_guard<std::mutex> locker(mutex_);
        return int(
            std::count_if(messages_.begin(), messages_.end(), [&](const QString& m) { return m.contains(text); }));
    }

private:
    static MessageCapture*& current()
    {
        // A Qt message handler is a plain function without user data, so it reaches the capture
        // through this static. One capture can be active at a time.
        static MessageCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        // Captured messages are not passed on to the previous handler, so they do not appear in
        // the test's normal output.
        if (MessageCapture* capture = current()) {
            std::lock_guard<std::mutex> locker(capture->mutex_);
            capture->messages_.push_back(message);
        }
    }
    QtMessageHandler previous_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<QString> messages_;
};

// The manager's three signals in the order they came, with the colour of each announced thumbnail.
struct SignalLog
{
    explicit SignalLog(PreviewsManager_& manager)
    {
        // Connections without a receiver object run directly when the signal is emitted, so
        // `events` keeps the order across the three signals.
        QObject::connect(&manager, &PreviewsManager_::thumbnailShelfGeneration, [this] { events << "generation"; });
        QObject::connect(&manager, &PreviewsManager_::thumbnailShelfGenerated, [this] { events << "generated"; });
        QObject::connect(
            &manager, &PreviewsManager_::previewsUpdated, [this](const PreviewsKey& key, const Previews& p) {
                events << "updated";
                keys << key;
                // An update that lacks the default preview is logged as 0, which differs from the
                // colours below because their alpha is 255.
                colors << iconColor(p.value(kDefaultPreviewKey));
            });
    }
    int updates() const { return keys.size(); }
    QStringList events;
    QList<PreviewsKey> keys;
    QList<QRgb> colors;
};

using PreviewsManagerTest = PreviewsFixture;

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlack = qRgb(0, 0, 0);
// Taken from the same Qt colour that fills the fixture's loading icon, so that the comparison can
// be exact.
const QRgb kGray = QColor(Qt::gray).rgb();

TEST_F(PreviewsManagerTest, AResourceIsComputedOnceAnnouncedInOrderAndThenAnsweredFromMemory)
{
    registerResourceEngine();
    AbstractResource* resource = addResource("brush");
    SignalLog log(*manager);

    holdGate(); // so that no answer holds a computation finished meanwhile
    EXPECT_EQ(iconColor(manager->icon(resource)), kGray);
    EXPECT_EQ(iconColor(manager->icon(resource)), kGray); // in flight: nothing new queued
    // Two requests for one target share one pending computation.
    EXPECT_EQ(manager->pendingCount(), 1);
    releaseGate();
    settle();

    EXPECT_EQ(log.events, QStringList({ "generation", "updated", "generated" }));
    ASSERT_EQ(log.updates(), 1);
    EXPECT_TRUE(log.keys[0].matches(resource));
    EXPECT_EQ(log.keys[0].context, "shelf");
    EXPECT_EQ(log.keys[0].id, "brush/v1");
    EXPECT_EQ(log.colors[0], kRed);
    EXPECT_EQ(iconColor(manager->icon(resource)), kRed);
    EXPECT_EQ(manager->pendingCount(), 0);
    // Counted after the last request, so an answer from memory that still asked the engine would
    // show up here.
    EXPECT_EQ(script.creations.load(), 1);
    EXPECT_EQ(script.computes.load(), 1);
}

// One table over the request's decisions, each row starting from a computed object preview.
TEST_F(PreviewsManagerTest, RequestsDecideFromTheStateOfTheEntry)
{
    registerObjectEngine();
    struct Row
    {
        const char* name;
        std::function<void(Script&)> change;
        QRgb answerAfterChange; // the next request's answer
        int creations; // in all, after settling
        QRgb settled;
    };
    // The counts follow from the two requests made after the first preview. In the third row the
    // initial request creates once, the held one asks in vain and the last one asks again because
    // the hash still differs, which makes 3. In the fourth row the hash is back to 1 for the last
    // request, so the count stays 1.
    const std::vector<Row> rows = {
        { "up to date", [](Script&) {}, kRed, 1, kRed },
        { "outdated: old previews at once, then the new ones",
            [](Script& s) {
                s.hash = 2;
                s.images = { { kDefaultPreviewKey, filled(QSize(8, 8), Qt::blue) } };
            },
            kRed, 2, kBlue },
        { "engine without computation keeps the old previews",
            [](Script& s) {
                s.hash = 3;
                s.nullComputation = true;
            },
            kRed, 3, kRed },
        { "engine throwing in its state hash keeps the old previews", [](Script& s) { s.throwInHash = true; }, kRed, 1,
            kRed },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one script, so what an earlier row changed is undone first. A new object
        // per row gives an entry without history.
        script.hash = 1;
        script.nullComputation = false;
        script.throwInHash = false;
        script.creations = 0;
        script.images = { { kDefaultPreviewKey, filled(QSize(8, 8), Qt::red) } };
        Object source = uniform();
        manager->icon(source);
        settle();
        ASSERT_EQ(iconColor(manager->icon(source)), kRed);

        // Held, so that the answer cannot already hold a computation finished meanwhile.
        holdGate();
        row.change(script);
        EXPECT_EQ(iconColor(manager->icon(source)), row.answerAfterChange);
        releaseGate();
        settle();
        // The faults end before the next request, which then sees the real hash. Its answer is
        // still what the held request left behind, because a computation it starts finishes later.
        script.throwInHash = false;
        script.nullComputation = false;
        EXPECT_EQ(iconColor(manager->previews(source).value(kDefaultPreviewKey)), row.settled);
        settle();
        EXPECT_EQ(script.creations.load(), row.creations);
    }
}

TEST_F(PreviewsManagerTest, FailuresAnswerTheDefaultIconAndReleaseTheirKey)
{
    registerObjectEngine();
    MessageCapture messages;
    SignalLog log(*manager);

    script.nullComputation = true;
    // A failure inside the request itself is known at once, so the answer is the default icon and
    // not the loading one. New objects are used so that no earlier preview can be answered
    // instead.
    EXPECT_EQ(iconColor(manager->icon(uniform())), kBlack);
    script.nullComputation = false;

    script.throwInHash = true;
    EXPECT_EQ(iconColor(manager->icon(uniform())), kBlack);
    script.throwInHash = false;

    script.throwInCompute = true;
    Object source = uniform();
    // Here hash and creation succeed and the exception comes later in compute(), so the request
    // can only say that the preview is loading.
    EXPECT_EQ(iconColor(manager->icon(source)), kGray);
    settle();
    EXPECT_EQ(log.updates(), 0);
    EXPECT_GE(messages.count("[DBG ERROR][Resources Manager]"), 2);

    // The skipped entry is idle again: the next request computes.
    script.throwInCompute = false;
    manager->icon(source);
    settle();
    ASSERT_EQ(log.updates(), 1);
    EXPECT_EQ(log.colors[0], kRed);
    EXPECT_EQ(manager->pendingCount(), 0);
}

TEST_F(PreviewsManagerTest, ATargetChangedDuringItsComputationIsAnnouncedThenComputedAgain)
{
    registerObjectEngine();
    // The latch has to be in the script before the request, since a compute looks for it as soon
    // as it starts.
    latch = std::make_unique<Latch>();
    script.latch = latch.get();
    SignalLog log(*manager);
    Object source = uniform();

    manager->icon(source);
    // Once compute() is entered, the computation holds its copy of the red image. The changes
    // below can therefore reach only a computation created later.
    latch->waitEntered();
    script.hash = 2;
    script.images = { { kDefaultPreviewKey, filled(QSize(8, 8), Qt::blue) } };
    latch->open();
    settle();

    // No second request is made here: the first result is announced although the hash went from 1
    // to 2 meanwhile, and the manager then starts the second computation itself. The latch stays
    // open, so that one runs through.
    ASSERT_EQ(log.updates(), 2);
    EXPECT_EQ(log.colors[0], kRed); // the state it was computed for
    EXPECT_EQ(log.colors[1], kBlue);
    EXPECT_EQ(script.creations.load(), 2);
}

TEST_F(PreviewsManagerTest, ClassesWithoutEngineAnswerTheDefaultIconAndWarnOnce)
{
    MessageCapture messages;
    AbstractResource* resource = addResource("mesh");
    // Without an engine nothing is queued, so the default icon is the immediate and final answer.
    // The repeats show that the warning is given per class and not per request.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(iconColor(manager->icon(resource)), kBlack);
    EXPECT_EQ(iconColor(manager->icon(uniform())), kBlack);
    // The channel's prefix comes quoted, as every debug stream's.
    EXPECT_EQ(messages.count("[DBG WARNING][Resources Manager]\" No preview engine for Resource type "
                             "Qvx::ResourcesTest::TestResource"),
        1);
    // The object's class warns for itself; the earlier warning about the resource class does not
    // use it up.
    EXPECT_EQ(messages.count("No preview engine for Object type DataSourceUniform"), 1);
    EXPECT_EQ(manager->pendingCount(), 0);
    manager->waitUntilIdle(); // returns at once
}

TEST_F(PreviewsManagerTest, TheGateHoldsComputationsButNotStoredPreviews)
{
    registerObjectEngine();
    registerResourceEngine();
    AbstractResource* stored = addResource("stored");
    // A scripted computation reports variant -1 by default, so this is the key under which the
    // manager looks for its stored previews.
    stored->setMetaData(storedPreviewsKey(storageVariant(-1)),
        encodePreviews({ { kDefaultPreviewKey, filled(QSize(8, 8), Qt::green) } }));
    SignalLog log(*manager);

    holdGate();
    Object source = uniform();
    // Loading, unless the stored set was decoded in the instant before the answer.
    const QRgb first = iconColor(manager->icon(stored));
    EXPECT_TRUE(first == kGray || isNear(first, kGreen));
    EXPECT_EQ(iconColor(manager->icon(source)), kGray);
    QElapsedTimer timer;
    timer.start();
    // settle() would not do here: the object held at the gate keeps the count above zero, and the
    // wait would fail at its time limit.
    while (log.updates() < 1 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(log.updates(), 1);
    EXPECT_TRUE(log.keys[0].matches(stored));
    EXPECT_TRUE(isNear(log.colors[0], kGreen));
    // The green preview came from the meta data; the engine's compute has not run for either
    // target.
    EXPECT_EQ(script.computes.load(), 0);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(manager->pendingCount(), 1); // the object waits at the gate
    EXPECT_EQ(iconColor(manager->icon(source)), kGray);

    releaseGate();
    settle();
    EXPECT_EQ(iconColor(manager->icon(source)), kRed);
}

// While a stroke is painted the manager computes nothing: a known preview is answered as it stands, an unknown
// one with the loading icon. When the stroke ends each preview asked for meanwhile is computed once, however
// often it was asked; a resource released during the stroke is not.
TEST_F(PreviewsManagerTest, DuringAStrokeNothingIsComputedAndEachPreviewAskedForIsComputedOnceAfter)
{
    registerObjectEngine();
    registerResourceEngine();
    script.images = { { kDefaultPreviewKey, filled(QSize(8, 8), Qt::red) } };
    Object known = uniform();
    manager->icon(known);
    settle();
    ASSERT_EQ(iconColor(manager->icon(known)), kRed);
    Object unknown = uniform();
    AbstractResource* released = addResource("gone");
    SignalLog log(*manager);
    // The counter already includes the computation of `known`, so later checks are relative to
    // this value.
    const int started = manager->computationsStarted();
    script.creations = 0;

    manager->setStrokeInProgress(true);
    EXPECT_TRUE(manager->isStrokeInProgress());
    script.hash = 2; // the known preview is outdated now
    script.images = { { kDefaultPreviewKey, filled(QSize(8, 8), Qt::blue) } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(iconColor(manager->icon(known)), kRed) << "what is known, as it stands";
        EXPECT_EQ(iconColor(manager->icon(unknown)), kGray) << "the loading icon";
    }
    EXPECT_EQ(iconColor(manager->icon(released)), kGray);
    settle();
    EXPECT_EQ(manager->computationsStarted(), started);
    // Deferred requests do not count as pending, which is why settle() can return during the
    // stroke.
    EXPECT_EQ(manager->pendingCount(), 0);
    EXPECT_EQ(log.updates(), 0);
    // Three rounds with two objects each and one request for the resource: 3 * 2 + 1 = 7. Repeats
    // are counted here although they lead to one computation later.
    EXPECT_EQ(manager->deferredRequests(), 7);
    // Released before the stroke ends, so its deferred request has no target left when the others
    // are started.
    releaseResource(released);

    manager->setStrokeInProgress(false);
    settle();
    EXPECT_EQ(manager->computationsStarted(), started + 2) << "the two objects, once each";
    EXPECT_EQ(log.updates(), 2);
    EXPECT_EQ(iconColor(manager->icon(known)), kBlue);
    EXPECT_EQ(iconColor(manager->icon(unknown)), kBlue);
    settle();
    EXPECT_EQ(manager->computationsStarted(), started + 2) << "answered from memory after";
}

TEST_F(PreviewsManagerTest, ACustomPreviewReplacesTheComputedOneUntilReset)
{
    registerResourceEngine();
    AbstractResource* resource = addResource("brush");
    manager->icon(resource);
    settle();
    ASSERT_EQ(iconColor(manager->icon(resource)), kRed);
    EXPECT_FALSE(manager->hasCustomPreview(resource));

    manager->setCustomPreview(resource, QIcon(pixmap(Qt::green)));
    EXPECT_TRUE(manager->hasCustomPreview(resource));
    settle();
    EXPECT_EQ(iconColor(manager->icon(resource)), kGreen);
    // Still the one computation from the start: setting a custom preview does not ask the engine.
    EXPECT_EQ(script.computes.load(), 1);

    manager->setCustomPreview(resource, QIcon()); // the same as resetCustomPreview
    EXPECT_FALSE(manager->hasCustomPreview(resource));
    settle();
    EXPECT_EQ(iconColor(manager->icon(resource)), kRed);
    // The earlier red result is not taken up again after the reset. It is computed anew although
    // the state hash never changed.
    EXPECT_EQ(script.computes.load(), 2);
}

TEST_F(PreviewsManagerTest, RequestsNeverWaitForAComputation)
{
    registerObjectEngine();
    latch = std::make_unique<Latch>();
    script.latch = latch.get();
    Object first = uniform();
    Object second = uniform();

    manager->icon(first);
    latch->waitEntered();
    QElapsedTimer timer;
    timer.start();
    // If a request waited for its computation, the test would hang here, because the latch is
    // opened further down by this same thread.
    EXPECT_EQ(iconColor(manager->icon(first)), kGray);
    EXPECT_EQ(iconColor(manager->icon(second)), kGray);
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    while (!fired && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(fired); // the event loop keeps turning
    EXPECT_LT(timer.elapsed(), 2000);
    // One computation stands inside the latch and the other is queued behind it.
    EXPECT_EQ(manager->pendingCount(), 2);
    latch->open();
    settle();
    EXPECT_EQ(iconColor(manager->icon(second)), kRed);
}

TEST_F(PreviewsManagerTest, AResourceReleasedWhileQueuedOrRunningIsDropped)
{
    registerResourceEngine();
    latch = std::make_unique<Latch>();
    script.latch = latch.get();
    SignalLog log(*manager);
    AbstractResource* running = addResource("running");
    AbstractResource* queued = addResource("queued");

    // The order matters: the resource asked for first is the one that enters the latch, while the
    // second is still in the queue when it is released.
    manager->icon(running);
    manager->icon(queued);
    latch->waitEntered();
    releaseResource(queued);
    // The owner waits for the running computation, which the latch lets go a little later.
    std::thread opener([this] {
        // The pause gives the main thread time to be waiting in releaseResource. Opening the latch
        // has to be left to another thread, since the main thread cannot do it while it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        latch->open();
    });
    releaseResource(running);
    opener.join();
    settle();
    manager->waitUntilIdle();

    EXPECT_EQ(log.updates(), 0);
    EXPECT_EQ(manager->pendingCount(), 0);
    // The one compute belongs to `running`, whose result is discarded. `queued` was dropped before
    // its compute began.
    EXPECT_EQ(script.computes.load(), 1);
}

TEST_F(PreviewsManagerTest, AnEntryPricedAboveTheBudgetStillAnswersAndAnnounces)
{
    registerObjectEngine();
    // The scripted image stays 64 by 64 whatever the hints say, so it is the size in the hints
    // that raises the price of the entry.
    manager->setHints(PreviewComputationHints(QSize(8192, 8192), 1, 1));
    SignalLog log(*manager);
    Object source = uniform();
    manager->icon(source);
    settle();
    ASSERT_EQ(log.updates(), 1);
    EXPECT_EQ(log.colors[0], kRed);
    // Too big to be kept: the next request computes again.
    holdGate();
    EXPECT_EQ(iconColor(manager->icon(source)), kGray);
    releaseGate();
    settle();
    EXPECT_EQ(script.creations.load(), 2);
}

TEST(PreviewsManagerEngines, EnginesAreDeletedOnceWhateverTheirRegistrations)
{
    Script script;
    // Declared outside the inner scope, because the engines' destructors still count into it when
    // the manager goes.
    std::atomic<int> deletions { 0 };
    {
        PreviewsManager_ manager;
        auto* shared = new ScriptedEngine(script, &deletions);
        // One engine under two object classes and one resource class: deleting it once per
        // registration would be a double delete.
        manager.registerObjectEngine(QStringLiteral("DataSourceUniform"), shared);
        manager.registerObjectEngine(std::string("DataToolPreset"), shared);
        manager.registerResourceEngine(ResourcesTest::TestResource::staticMetaObject, shared);
        // Replaces the lookup, both stay owned.
        manager.registerObjectEngine(QStringLiteral("DataSourceUniform"), new ScriptedEngine(script, &deletions));
        EXPECT_EQ(PreviewsManager_::instance(), &manager);
    }
    // Four registrations but two engines: the shared one and the one that took over its first
    // class name.
    EXPECT_EQ(deletions.load(), 2);
    EXPECT_EQ(PreviewsManager_::instance(), nullptr);
}

TEST(PreviewsComputationCache, StoresOnlyComputationsOfFiftyMillisecondsOrMore)
{
    EXPECT_EQ(ResourceComputationCache::kStoreThreshold.count(), 50);
    // The limit itself is included: 49 ms is not stored, 50 ms is.
    EXPECT_FALSE(ResourceComputationCache::isWorthStoring(49));
    EXPECT_TRUE(ResourceComputationCache::isWorthStoring(50));
}

TEST(PreviewsComputationCache, ScalesDownIntoTheHintsAndSharesIconsOfOneImage)
{
    const QImage wide = filled(QSize(2048, 1024), Qt::red);
    IComputationCache::Results results
        = { { "wide", wide }, { "small", filled(QSize(300, 200), Qt::blue) }, { "same", wide } };
    // The aspect ratio is kept: 2048 by 1024 is divided by 4 to fit into 512 and becomes 512 by
    // 256. An image that already fits is not enlarged.
    IComputationCache::scaleDown(results, QSize(512, 512));
    EXPECT_EQ(results["wide"].size(), QSize(512, 256));
    EXPECT_EQ(results["small"].size(), QSize(300, 200));
    // Makes both entries share one scaled image again, which is what iconsFrom recognises when it
    // gives them the same icon.
    results["same"] = results["wide"];
    const Previews icons = IComputationCache::iconsFrom(std::move(results));
    EXPECT_EQ(icons["wide"].cacheKey(), icons["same"].cacheKey());
    EXPECT_NE(icons["wide"].cacheKey(), icons["small"].cacheKey());
}

} // namespace
} // namespace Qvx::PreviewsTest
