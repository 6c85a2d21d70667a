// The manager's Qt side: where its Qt objects die, and its failed start-ups. No GL header here.
#include "ManagerFixture.h"
#include "oglutils/src/ContextGuards.h"

#include <QOpenGLContext>
#include <cstdio>
#include <cstdlib>

namespace Qvx {
// The comma expression makes the call part of a constant's initialiser, so it runs during static
// initialisation, before main() can create the application object.
const bool kDefaultFormatSet = (OGLHelpers::setDefaultSurfaceFormat(), true);
} // namespace Qvx

using namespace Qvx;

TEST_F(ManagerTest, FinishedThreadsGiveTheirQtObjectsBackToTheGuiThread)
{
    manager_ = std::make_unique<QGLManager_>();
    QThread* worker = startThread("Worker");
    manager_->createThreadContext(worker, false);
    QThread* destroyedOn = nullptr;
    // The lookup answers for the calling thread, so it has to run on the worker to find the
    // worker's context.
    runOn(worker, [&] {
        auto* context = static_cast<OffscreenContext*>(manager_->currentThreadContext().context);
        // Connected without a receiver object, the lambda runs directly in whichever thread
        // destroys the context, and that is the thread it records.
        QObject::connect(
            context->context(), &QObject::destroyed, [&destroyedOn] { destroyedOn = QThread::currentThread(); });
    });
    worker->quit();
    worker->wait();
    // Deletions posted to this thread wait until it handles them. No event loop runs here, so they
    // are delivered by hand, after wait() has made sure the worker is finished.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(destroyedOn, QThread::currentThread());
}

// A context made for a thread that never asks for it ends on that thread when it finishes, whether before or
// after the manager; one whose QThread is gone ends with the manager. Each is counted in the share group.
TEST_F(ManagerTest, UnclaimedThreadContextsAreReleased)
{
    enum class Order
    {
        ThreadEndsFirst,
        ManagerEndsFirst,
        ThreadObjectGone
    };
    const struct
    {
        const char* name;
        Order order;
    } cases[] = {
        { "thread ends, then the manager", Order::ThreadEndsFirst },
        { "manager ends while the thread runs", Order::ManagerEndsFirst },
        { "thread finished and deleted before the manager ends", Order::ThreadObjectGone },
    };
    QOpenGLContextGroup* group = QOpenGLContext::globalShareContext()->shareGroup();
    // Delivers pending deletions before counting, so a context that is only waiting to be deleted
    // is not taken for a live one.
    const auto liveContexts = [group] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return group->shares().size();
    };
    // The group may already hold other contexts, so every check below is relative to this count.
    const int before = liveContexts();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager_ = std::make_unique<QGLManager_>();
        auto thread = std::make_unique<QThread>();
        thread->start();
        // The thread is finished before its context is made, so its end can no longer trigger the
        // release. That leaves the manager to do it.
        if (c.order == Order::ThreadObjectGone) {
            thread->quit();
            thread->wait();
        }
        manager_->createThreadContext(thread.get(), false);
        EXPECT_EQ(liveContexts(), before + 2); // the GUI thread's and the worker's
        switch (c.order) {
        case Order::ThreadEndsFirst:
            thread->quit();
            thread->wait();
            // The worker's context went with its thread; the GUI thread's stays until the manager
            // ends.
            EXPECT_EQ(liveContexts(), before + 1);
            manager_.reset();
            break;
        case Order::ManagerEndsFirst:
            manager_.reset();
            // One context outlives the manager. The count falls back to the start value only after
            // the thread has finished.
            EXPECT_EQ(liveContexts(), before + 1);
            thread->quit();
            thread->wait();
            break;
        case Order::ThreadObjectGone:
            // Deleting the QThread object must not change the count; both contexts are still the
            // manager's to release.
            thread.reset();
            EXPECT_EQ(liveContexts(), before + 2);
            manager_.reset();
            break;
        }
        EXPECT_EQ(liveContexts(), before);
        // Qt logs a warning with this text when an object is moved from a thread it does not
        // belong to. None may appear in any of the three orders.
        EXPECT_EQ(log_->count(QStringLiteral("QObject::moveToThread")), 0) << log_->all().toStdString();
    }
}

// The failed start-ups run in child processes with a driver or format that cannot pass.
TEST(ManagerChild, FailedStartUpsKeepTheReason)
{
    // A forked copy would inherit the application and driver already loaded here. The threadsafe
    // style starts the executable again, so the changed variable is read from the beginning.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* name;
        const char* variable;
        const char* value;
        // Searched for in the child's stderr as a regular expression, so more text may follow it.
        const char* message;
    };
    const Case cases[] = {
        { "GL 3.2 driver", "MESA_GL_VERSION_OVERRIDE", "3.2", "Non OpenGL 3.3 capable hardware" },
        // Qt's X11 platform without its GL integration cannot make any context.
        { "no GL at all", "QT_XCB_GL_INTEGRATION", "none", "Couldn't create a gl context" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray saved = qgetenv(c.variable);
        qputenv(c.variable, c.value);
        // A failed manager must stay usable: it reports false with or without a message pointer
        // and drops the task. The first case prints "ok=0 null=0 calls=0 message=Non OpenGL 3.3
        // capable hardware".
        EXPECT_EXIT(
            {
                QGLManager_ manager;
                QString message;
                const bool ok = manager.isInitialized(&message);
                const bool nullOk = manager.isInitialized(nullptr);
                int calls = 0;
                manager.runInContext([&] { ++calls; });
                std::fprintf(
                    stderr, "ok=%d null=%d calls=%d message=%s\n", int(ok), int(nullOk), calls, qPrintable(message));
                std::fflush(stderr);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), std::string("ok=0 null=0 calls=0 message=") + c.message);
        // Restored on every turn, otherwise the second case would also run with the first one's
        // version override.
        if (saved.isNull())
            qunsetenv(c.variable);
        else
            qputenv(c.variable, saved);
    }
}

TEST(OffscreenContextTest, DestructionLeavesTheRightContextCurrent)
{
    ASSERT_TRUE(kDefaultFormatSet);
    {
        // Destroyed while current: afterwards the thread must have no current context at all.
        OffscreenContext a;
        ASSERT_TRUE(a.isValid());
        ASSERT_TRUE(a.makeCurrent());
        EXPECT_TRUE(a.isCurrent());
        EXPECT_EQ(a.context()->shareContext(), QOpenGLContext::globalShareContext());
    }
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);

    // Outlives the two blocks below, which check that destroying another context does not disturb
    // it.
    OffscreenContext keep;
    ASSERT_TRUE(keep.makeCurrent());
    {
        OffscreenContext other;
        ASSERT_TRUE(other.makeCurrent());
        EXPECT_TRUE(other.isCurrent());
        // Takes over from the other context before that one is destroyed, so its destructor must
        // notice that it is no longer current.
        keep.makeCurrent();
    }
    EXPECT_TRUE(keep.isCurrent());
    {
        // Destroying another, not current context leaves the current one alone.
        OffscreenContext idle;
        keep.makeCurrent();
    }
    EXPECT_TRUE(keep.isCurrent());
    keep.doneCurrent();
    // Runs the deletions posted to this thread now, so they are not left over for a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(OffscreenContextTest, GuardsAndRestorer)
{
    OffscreenContext a, b;
    {
        // Declared before the guard, so it notes the current context first and, as locals are
        // destroyed in reverse, restores it after the guard has ended.
        const CurrentContextRestorer restorer;
        OffscreenContextGuard guard(a);
        EXPECT_TRUE(a.isCurrent());
    }
    // Nothing was current before: nothing is current after.
    EXPECT_FALSE(hasCurrentQtContext());
    a.makeCurrent();
    {
        // The same nesting with a context already current: b replaces a inside the block and a is
        // back after it.
        const CurrentContextRestorer restorer;
        OffscreenContextGuard guard(b);
        EXPECT_TRUE(b.isCurrent());
    }
    EXPECT_TRUE(a.isCurrent());
    releaseCurrentContext();
    EXPECT_FALSE(hasCurrentQtContext());
    releaseCurrentContext(); // harmless without a context
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
