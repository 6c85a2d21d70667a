/*
 * Checks asynchronous loading across real threads: who gets a completion, on which thread, and how
 * long the resource stays pinned for it. The fixture moves the registry's loader to a loading
 * thread, and a request made in a test is loaded there while its completion is queued back to the
 * thread that asked. A test therefore waits for the loader first and then runs its own event loop
 * to see the result. Teardown reverses the set-up: pending loads finish and the loader comes home
 * before its thread stops.
 */
#include "resources/src/ResourcesLoader.h"

#include "ResourceTestSupport.h"
#include "resources/src/ResourceOwnership.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <thread>

namespace Qvx::ResourcesTest {

// Notes each delivery and, if the resource can still be locked, its pin count at that moment;
// received can thus be longer than pinsSeen. Neither vector is guarded, so read them on the thread
// the receiver lives on or once that thread is idle.
class Receiver : public QObject
{
    Q_OBJECT

public:
    std::vector<WeakResourcePtr> received;
    std::vector<int> pinsSeen;

public slots:
    // The argument type is written with its namespace because string-based connections compare the
    // text of the signature, and the SLOT() uses below spell it the same way.
    void onLoaded(Qvx::WeakResourcePtr resource)
    {
        if (LockedRef<AbstractResource> locked = resource.lock())
            pinsSeen.push_back(locked->pinCount());
        received.push_back(resource);
    }
    void wrong(int) { }
};

namespace {

// The loader on a loading thread of its own, as start-up sets it up.
struct LoaderFixture : ::testing::Test
{
    LoaderFixture()
    {
        loading.setObjectName(QStringLiteral("Loading Thread"));
        loading.start();
        loader()->moveToThread(&loading);
    }
    ~LoaderFixture() override
    {
        // The order matters: loads finish first, then the loader moves itself, as Qt lets an
        // object be moved away only from the thread it lives in. That blocking call needs the
        // loading thread's event loop, so quit() comes last.
        loader()->waitForPendingLoads();
        QMetaObject::invokeMethod(
            loader(), [this] { loader()->moveToThread(qApp->thread()); }, Qt::BlockingQueuedConnection);
        loading.quit();
        loading.wait();
    }
    ResourcesLoader* loader() const { return scope.registry->loader(); }
    TestResource* add(const QString& name)
    {
        // Created here and owned by the fixture; the caller gets a plain pointer that is good
        // until owners is cleared.
        auto* resource = new TestResource(name, nullptr, {}, 4);
        owners.emplace_back(ownResource<AbstractResource>(resource));
        return resource;
    }
    // Delivers the queued completions to this thread.
    void settle()
    {
        loader()->waitForPendingLoads();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            // processEvents alone does not carry out deleteLater() outside a running event loop,
            // so deferred deletions are sent by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QThread::msleep(2);
        }
    }

    // Members go in reverse order, so the owned resources are destroyed first and the registry
    // last.
    RegistryScope scope;
    QThread loading;
    std::vector<Owner<AbstractResource>> owners;
};

TEST_F(LoaderFixture, ARequestWithoutReceiverLoadsAndReturnsPendingToZero)
{
    TestResource* resource = add(QStringLiteral("r"));
    resource->loadAsync(nullptr, nullptr);
    loader()->waitForPendingLoads();
    EXPECT_EQ(loader()->pendingLoads(), 0);
    EXPECT_TRUE(resource->isLoaded());
    EXPECT_EQ(resource->pinCount(), 0);
}

TEST_F(LoaderFixture, EachCompletionReachesOnlyItsReceiverOncePinnedUntilThen)
{
    TestResource* a = add(QStringLiteral("a"));
    TestResource* b = add(QStringLiteral("b"));
    Receiver forA, forB, forATwice;
    a->loadAsync(&forA, SLOT(onLoaded(Qvx::WeakResourcePtr)));
    b->loadAsync(&forB, SLOT(onLoaded(Qvx::WeakResourcePtr)));
    a->loadAsync(&forATwice, SLOT(onLoaded(Qvx::WeakResourcePtr)));
    // Two requests give two pins. The count is stable here, as completions are delivered to this
    // thread and it has not processed any events yet.
    EXPECT_EQ(a->pinCount(), 2);
    settle();
    ASSERT_EQ(forA.received.size(), 1u);
    ASSERT_EQ(forB.received.size(), 1u);
    ASSERT_EQ(forATwice.received.size(), 1u);
    EXPECT_EQ(forA.received[0].rawPointer(), a);
    EXPECT_EQ(forB.received[0].rawPointer(), b);
    EXPECT_GE(forA.pinsSeen[0], 1); // still pinned while the receiver runs
    EXPECT_EQ(a->pinCount(), 0);
    EXPECT_EQ(b->pinCount(), 0);
    // The two requests for one resource share a single load, yet both receivers were told.
    EXPECT_EQ(a->loads.load(), 1);
}

TEST_F(LoaderFixture, AnUnconnectableMemberLeavesNoWatcherAndNoPin)
{
    TestResource* resource = add(QStringLiteral("r"));
    Receiver receiver;
    // A watcher left behind would show up as an extra child of this thread's event dispatcher, so
    // the count is compared before and after the request.
    const int childrenBefore = QThread::currentThread()->eventDispatcher()->children().size();
    // The slot takes an int, so the connection cannot be made; the load itself still goes ahead,
    // as isLoaded() shows below.
    resource->loadAsync(&receiver, SLOT(wrong(int)));
    EXPECT_EQ(resource->pinCount(), 0);
    EXPECT_EQ(QThread::currentThread()->eventDispatcher()->children().size(), childrenBefore);
    settle();
    EXPECT_TRUE(resource->isLoaded());
    EXPECT_TRUE(receiver.received.empty());
}

TEST_F(LoaderFixture, ARequestFromAThreadWithoutEventLoopTakesNoPin)
{
    LogCapture log(QStringLiteral("Resources Loader"));
    TestResource* fromPool = add(QStringLiteral("pool"));
    TestResource* fromStd = add(QStringLiteral("std"));
    Receiver receiver;
    // Neither the pool thread nor the plain thread runs an event loop, so a queued completion
    // could never arrive there and a pin waiting for it would stay. Both requests still load, and
    // each logs one warning.
    QThreadPool pool;
    pool.start([&] { fromPool->loadAsync(&receiver, SLOT(onLoaded(Qvx::WeakResourcePtr))); });
    pool.waitForDone();
    std::thread plain([&] { fromStd->loadAsync(&receiver, SLOT(onLoaded(Qvx::WeakResourcePtr))); });
    plain.join();
    settle();
    EXPECT_TRUE(fromPool->isLoaded());
    EXPECT_TRUE(fromStd->isLoaded());
    EXPECT_EQ(fromPool->pinCount(), 0);
    EXPECT_EQ(fromStd->pinCount(), 0);
    EXPECT_TRUE(receiver.received.empty());
    EXPECT_EQ(log.messages(LogSeverity::Warning).size(), 2);

    // A worker thread that runs an event loop does get its completion.
    QThread worker;
    worker.start();
    Receiver onWorker;
    onWorker.moveToThread(&worker);
    TestResource* fromWorker = add(QStringLiteral("worker"));
    // The request is made from inside the worker, since the requesting thread is the one that
    // decides whether a completion can be delivered.
    QMetaObject::invokeMethod(
        &onWorker, [&] { fromWorker->loadAsync(&onWorker, SLOT(onLoaded(Qvx::WeakResourcePtr))); },
        Qt::BlockingQueuedConnection);
    loader()->waitForPendingLoads();
    QElapsedTimer timer;
    timer.start();
    bool delivered = false;
    // The vector belongs to the worker, so it is read there through a blocking call; the loop
    // gives up after two seconds instead of hanging.
    while (!delivered && timer.elapsed() < 2000) {
        QMetaObject::invokeMethod(
            &onWorker, [&] { delivered = !onWorker.received.empty(); }, Qt::BlockingQueuedConnection);
    }
    EXPECT_TRUE(delivered);
    // The receiver goes back to the main thread while the worker still runs events, so that it is
    // destroyed on the thread it lives in.
    QMetaObject::invokeMethod(
        &onWorker, [&] { onWorker.moveToThread(qApp->thread()); }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
    EXPECT_EQ(fromWorker->pinCount(), 0);
}

TEST_F(LoaderFixture, ADestroyedQueuedResourceDoesNotBlockTheWait)
{
    // Hold the loading thread so the request stays queued while its resource goes.
    std::atomic<bool> release { false };
    // The loader lives on the loading thread, so this call is queued and returns at once; the
    // function then keeps that thread busy until release is set.
    QMetaObject::invokeMethod(loader(), [&] {
        while (!release)
            QThread::msleep(1);
    });
    TestResource* doomed = add(QStringLiteral("doomed"));
    Receiver receiver;
    doomed->loadAsync(&receiver, SLOT(onLoaded(Qvx::WeakResourcePtr)));
    EXPECT_EQ(loader()->pendingLoads(), 1);
    owners.clear();
    // Must come before the wait below: until then the loading thread is stuck in the loop and
    // could not finish anything.
    release = true;
    loader()->waitForPendingLoads();
    EXPECT_EQ(loader()->pendingLoads(), 0);
    settle();
    EXPECT_TRUE(receiver.received.empty());
}

} // namespace
} // namespace Qvx::ResourcesTest

#include "ResourcesLoaderTest.moc"
