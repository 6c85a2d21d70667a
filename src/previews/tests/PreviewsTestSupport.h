/*
 * Lets a test decide what the preview engine answers and when a computation may finish. The test
 * writes into a Script, the engine reads it when it hashes a target or creates a computation, and
 * that computation then runs on the Preview Thread with its own copy of the images. The gate holds
 * computations back before they run, while a Latch stops one inside compute(). The fixture joins
 * these to a manager and undoes holds and global settings at the end, in an order that leaves no
 * thread blocked.
 */
#pragma once

// A scripted preview engine for both kinds of target, and a fixture with a manager whose processor runs on a
// "Preview Thread" of its own, a registry with one context and helpers to own test resources.

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/PreviewsUtils.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/MixedPreviewsEngine.h"
#include "previews/src/PreviewsComputingGate.h"
#include "previews/src/PreviewsManager.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/tests/ResourceTestSupport.h"
#include "utils/src/RunningThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace Qvx::PreviewsTest {

// Opens once; a compute that waits on it blocks the Preview Thread until then.
class Latch
{
public:
    void open()
    {
        std::lock_guard<std::mutex> locker(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> locker(mutex_);
        entered_ = true;
        // One condition variable serves both flags, so everyone is woken and checks its own.
        // Waking a single waiter could pick the wrong one.
        changed_.notify_all();
        changed_.wait(locker, [this] { return open_; });
    }
    // Waits until a compute is inside `wait`.
    void waitEntered()
    {
        // `entered_` is never reset, so this speaks of the first compute; once one has entered,
        // later calls return at once.
        std::unique_lock<std::mutex> locker(mutex_);
        changed_.wait(locker, [this] { return entered_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool entered_ = false;
};

// What the engine answers; changed by the test between requests (main thread) while computations read their
// own copy.
struct Script
{
    std::atomic<uint64_t> hash { 1 };
    std::atomic<int> delayMs { 0 };
    // Not protected like the atomics around it. create() copies it into the new computation, so a
    // change affects only computations created afterwards.
    QMap<QString, QImage> images;
    std::atomic<bool> nullComputation { false };
    std::atomic<bool> throwInHash { false };
    std::atomic<bool> throwInCompute { false };
    std::atomic<int> variant { -1 };
    // Not owned. Null lets computations run through without stopping.
    Latch* latch = nullptr;
    // Computes that have started, including those that throw or still wait at the latch.
    std::atomic<int> computes { 0 };
    // Attempts to create a computation, including those answered with null.
    std::atomic<int> creations { 0 };
};

class ScriptedComputation : public IPreviewsComputation
{
public:
    ScriptedComputation(Script& script, QMap<QString, QImage> images)
        : script_(script)
        , images_(std::move(images))
    {
    }
    QMap<QString, QImage> compute(const PreviewComputationHints&) override
    {
        script_.computes.fetch_add(1);
        if (script_.latch)
            script_.latch->wait();
        if (int delay = script_.delayMs.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        // Read after the latch and the delay, so a test can still change the outcome while the
        // compute is held.
        if (script_.throwInCompute.load())
            throw DataException("Bad typed access : invalid type");
        // The hints are ignored: the images keep the size the script gave them.
        return images_;
    }
    int cacheVariant() override { return script_.variant.load(); }

private:
    Script& script_;
    QMap<QString, QImage> images_;
};

// Objects and resources share one hash and one way to create computations, so a changed
// `script.hash` makes the known previews of both kinds outdated together.
class ScriptedEngine : public MixedPreviewsEngine
{
public:
    explicit ScriptedEngine(Script& script, std::atomic<int>* deletions = nullptr)
        : script_(script)
        , deletions_(deletions)
    {
    }
    ~ScriptedEngine() override
    {
        if (deletions_)
            deletions_->fetch_add(1);
    }
    uint64_t stateHash(const Object&) override { return hash(); }
    uint64_t stateHash(AbstractResource*) override { return hash(); }
    IPreviewsComputation* createComputation(const Object&, const PreviewComputationHints&) override { return create(); }
    IPreviewsComputation* createComputation(AbstractResource*, const PreviewComputationHints&) override
    {
        return create();
    }

private:
    uint64_t hash()
    {
        if (script_.throwInHash.load())
            throw DataException("Null object access is invalid.");
        return script_.hash.load();
    }
    IPreviewsComputation* create()
    {
        // Counted before the null check, so a refused creation shows in the counter too.
        script_.creations.fetch_add(1);
        return script_.nullComputation.load() ? nullptr : new ScriptedComputation(script_, script_.images);
    }
    Script& script_;
    std::atomic<int>* deletions_;
};

inline QImage filled(const QSize& size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The colour of an icon's pixmap at its own size.
inline QRgb iconColor(const QIcon& icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    // An empty icon gives 0, whose alpha of 0 sets it apart from opaque colours.
    if (sizes.isEmpty())
        return 0;
    // One pixel is enough, since the test images are filled with a single colour.
    return icon.pixmap(sizes.first()).toImage().pixel(0, 0);
}

// Stored previews are lossy WebP: colours come back within a few levels.
inline bool isNear(QRgb a, QRgb b, int tolerance = 4)
{
    // Each channel is judged by itself: with the default tolerance a green of 251 still passes for
    // 255, and 250 does not.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

class PreviewsFixture : public ::testing::Test
{
protected:
    PreviewsFixture()
    {
        // Has to come before the tests create objects by class name.
        PaintData::registerPaintDataClasses();
        context = registry.registry->createContext(QStringLiteral("shelf"), nullptr, 1);
        manager = std::make_unique<PreviewsManager_>();
        manager->moveProcessorToThread(&thread);
        manager->setHints(PreviewComputationHints(QSize(64, 64), 1, 1));
        manager->setDefaultIcon(pixmap(Qt::black));
        manager->setLoadingIcon(QIcon(pixmap(Qt::gray)));
        // As large as the hints above, so fitting it into them changes nothing.
        script.images = { { kDefaultPreviewKey, filled(QSize(64, 64), Qt::red) } };
    }
    ~PreviewsFixture() override
    {
        // A compute still waiting at the latch would keep the Preview Thread, and with it the end
        // of the manager, blocked.
        if (latch)
            latch->open();
        // The gate is shared by the whole process, so a hold left by a failed test would stop the
        // tests after it. With two holds left the loop releases twice.
        while (gateHolds-- > 0)
            PreviewsComputingGate::instance().release();
        // The manager goes first, while the resources it may refer to still exist; then the pool's
        // jobs end, and only then are the resources released.
        manager.reset();
        QThreadPool::globalInstance()->waitForDone();
        owners.clear();
        setDefaultPreviewIcon(QIcon());
    }

    static QPixmap pixmap(QColor color)
    {
        QPixmap made(64, 64);
        made.fill(color);
        return made;
    }

    ResourcesTest::TestResource* addResource(const QString& name, const QByteArray& version = "v1")
    {
        auto* resource = new ResourcesTest::TestResource(name, context, version);
        // The fixture owns the resource. The returned pointer is borrowed and ends with
        // releaseResource or the fixture.
        owners.push_back(std::make_unique<Owner<AbstractResource>>(ownResource<AbstractResource>(resource)));
        return resource;
    }
    void releaseResource(AbstractResource* resource)
    {
        for (auto it = owners.begin(); it != owners.end(); ++it)
            if ((*it)->get() == resource) {
                // Erasing the owner releases the resource and invalidates the iterator, so the
                // loop must end here. A resource not in the list is ignored.
                owners.erase(it);
                return;
            }
    }
    ScriptedEngine* registerResourceEngine()
    {
        // The manager owns the engine from its registration on; the returned pointer lives no
        // longer than the manager.
        auto* engine = new ScriptedEngine(script, &engineDeletions);
        manager->registerResourceEngine(ResourcesTest::TestResource::staticMetaObject, engine);
        return engine;
    }
    ScriptedEngine* registerObjectEngine(const char* className = "DataSourceUniform")
    {
        auto* engine = new ScriptedEngine(script, &engineDeletions);
        manager->registerObjectEngine(QString::fromLatin1(className), engine);
        return engine;
    }
    Object uniform()
    {
        Object source = data.createObject("DataSourceUniform");
        held.push_back(source);
        return source;
    }

    // Released by the fixture at the latest, so that a failed test never leaves the Preview Thread waiting.
    void holdGate()
    {
        PreviewsComputingGate::instance().hold();
        ++gateHolds;
    }
    void releaseGate()
    {
        // Kept in step with the gate, so that the destructor gives back exactly the holds that are
        // still open.
        --gateHolds;
        PreviewsComputingGate::instance().release();
    }

    // Waits (processing events) until nothing is pending, within a bound that fails the test.
    void settle()
    {
        QElapsedTimer timer;
        timer.start();
        while (manager->pendingCount() > 0 && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // A failed ASSERT leaves this helper but not the calling test, which goes on with its own
        // checks.
        ASSERT_EQ(manager->pendingCount(), 0) << "a computation was never reported";
        QThreadPool::globalInstance()->waitForDone();
    }

    ResourcesTest::RegistryScope registry;
    ResourceContext* context = nullptr;
    DataContext data;
    std::vector<Object> held;
    std::vector<std::unique_ptr<Owner<AbstractResource>>> owners;
    Script script;
    std::atomic<int> engineDeletions { 0 };
    std::unique_ptr<Latch> latch;
    int gateHolds = 0;
    RunningThread thread { "Preview Thread" };
    // Declared after the thread and the script, so it is destroyed before them even without the
    // explicit reset.
    std::unique_ptr<PreviewsManager_> manager;
};

} // namespace Qvx::PreviewsTest
