#include "oglutils/src/QGLManager_.h"

#include "log/src/LogManager.h"
#include "oglutils/src/ContextGuards.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "utils/src/Concurrent.h"
#include "utils/src/SystemInfo.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThread>
#include <QThreadStorage>
#include <QVector>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("OpenGL Helpers");
    return name;
}

const char* const kNoContextMessage = "Can't render OpenGL from the current thread";

// One thread's context and its data. Owned by the pending records until its thread claims it, then by that
// thread's slot, which destroys it when the thread ends.
struct Record
{
    uint64_t owner = 0; // the generation of the manager that made it
    QPointer<QThread> thread; // the thread it was made for
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<OglUtils::OglContextData> data;
    // Releases the record on its thread when that thread ends before claiming it.
    QMetaObject::Connection releaseAtThreadEnd;

    ~Record()
    {
        QObject::disconnect(releaseAtThreadEnd);
        if (!QCoreApplication::instance()) {
            // The process is ending after the application object: nothing can be released safely any more.
            (void)data.release();
            (void)context.release();
            return;
        }
        // Only the context's own thread may make it current (Qt aborts otherwise).
        if (context && context->isValid() && context->livesInCurrentThread()
            && (context->isCurrent() || context->makeCurrent()))
            data.reset();
        else
            (void)data.release(); // its GL objects cannot be reached without the context
        context.reset();
    }
};

// Records made for threads that have not asked for them yet, and the GL task thread, under one mutex.
// Shared with the records' thread-end hooks, which may run after the manager is gone. A standard mutex, so that
// the thread sanitizer sees the hand-over of a record from the thread that made it to the one that claims it.
struct PendingRecords
{
    std::mutex mutex;
    QHash<QThread*, Record*> records;
    QThread* glThread = nullptr;

    ~PendingRecords()
    {
        // Left here only when the manager is gone and a record's QThread was destroyed without running again:
        // its Qt objects may still be tied to that thread, and then what they hold cannot be released.
        for (Record* record : qAsConst(records))
            releaseAway(std::unique_ptr<Record>(record));
    }

    // Runs on `thread` as it finishes: a record it never claimed ends there, as a claimed one does.
    void releaseAtThreadEnd(QThread* thread)
    {
        std::unique_ptr<Record> record;
        {
            std::lock_guard<std::mutex> lock(mutex);
            record.reset(records.take(thread));
        }
    }

    // Releases, on the calling thread, a record made for a thread that no longer exists: its Qt objects
    // come to this thread first, and this thread's current context is kept.
    static void releaseAway(std::unique_ptr<Record> record)
    {
        if (record->context)
            record->context->adoptIfThreadless();
        const CurrentContextRestorer restorer;
        record.reset();
    }
};

QThreadStorage<Record*>& threadSlot()
{
    static QThreadStorage<Record*> slot;
    return slot;
}

std::atomic<QGLManager_*> g_instance { nullptr };
// Managers are told apart by generation, not address: a later one may reuse an earlier one's memory.
std::atomic<uint64_t> g_generation { 0 };

} // namespace

struct QGLManager_::Impl_
{
    const uint64_t generation = ++g_generation;
    QVector<void (*)()> cleanupFunctions;
    bool failed = false;
    QString errorMessage;
    std::shared_ptr<PendingRecords> pending = std::make_shared<PendingRecords>();

    ~Impl_()
    {
        // This thread's record and those of QThreads that no longer exist end here. A record whose thread
        // still exists belongs to that thread: its hook releases it there when the thread finishes.
        std::unique_ptr<Record> own;
        std::vector<std::unique_ptr<Record>> orphans;
        {
            std::lock_guard<std::mutex> lock(pending->mutex);
            own.reset(pending->records.take(QThread::currentThread()));
            for (auto it = pending->records.begin(); it != pending->records.end();) {
                if (it.value()->thread.isNull()) {
                    orphans.emplace_back(it.value());
                    it = pending->records.erase(it);
                } else {
                    ++it;
                }
            }
        }
        own.reset();
        for (std::unique_ptr<Record>& record : orphans)
            PendingRecords::releaseAway(std::move(record));
    }

    std::unique_ptr<Record> buildRecord(std::unique_ptr<OffscreenContext> context)
    {
        auto record = std::make_unique<Record>();
        record->owner = generation;
        {
            const CurrentContextRestorer restorer;
            if (!context->isCurrent())
                context->makeCurrent();
            record->data = std::make_unique<OglUtils::OglContextData>();
        }
        record->context = std::move(context);
        return record;
    }

    Record* ownRecordOfThisThread() const
    {
        QThreadStorage<Record*>& slot = threadSlot();
        if (!slot.hasLocalData())
            return nullptr;
        Record* record = slot.localData();
        return record && record->owner == generation ? record : nullptr;
    }

    Record* claim()
    {
        if (Record* record = ownRecordOfThisThread())
            return record;
        std::lock_guard<std::mutex> lock(pending->mutex);
        Record* record = pending->records.take(QThread::currentThread());
        if (!record) {
            logError(channel(), QString::fromLatin1(kNoContextMessage));
            return nullptr;
        }
        QObject::disconnect(record->releaseAtThreadEnd);
        // Replaces (and so releases) a record a previous manager left on this thread.
        threadSlot().setLocalData(record);
        return record;
    }

    static void makeCurrent(Record& record)
    {
        if (!record.context->isCurrent())
            record.context->makeCurrent();
    }

    void fail(const char* message)
    {
        errorMessage = QCoreApplication::translate("OpenGlManager", message);
        logDebugError(channel()).noquote() << errorMessage;
        failed = true;
    }

    bool start()
    {
        auto context = std::make_unique<OffscreenContext>(true);
        if (!context->isValid()) {
            fail("Couldn't create a gl context");
            return false;
        }
        if (!context->isCurrent())
            context->makeCurrent();
        SystemInfo::logOpenGlInfo();
        SystemInfo::logGpuDevices(SystemInfo::gpuDevices());
        if (!OglUtils::initializeGl()) {
            fail("OpenGL initialization failed");
            return false;
        }
        const int version = OglUtils::glVersion();
        logDebugInfo(channel()).noquote()
            << QStringLiteral("OpenGL max version %1.%2").arg(version / 100).arg(version % 100);
        if (version < 330) {
            fail("Non OpenGL 3.3 capable hardware");
            return false;
        }
        logDebugInfo(channel()).noquote()
            << QStringLiteral("Max texture image units %1").arg(OglUtils::maxTextureImageUnits());
        logDebugInfo(channel()).noquote() << QStringLiteral("GLSL max version %1").arg(OglUtils::glslVersion());
        if (OglUtils::hasBindlessTextures())
            logDebugInfo(channel()).noquote() << QStringLiteral("Feature: Bindless textures");
        std::unique_ptr<Record> record = buildRecord(std::move(context));
        record->thread = QThread::currentThread();
        std::lock_guard<std::mutex> lock(pending->mutex);
        pending->records.insert(QThread::currentThread(), record.release());
        return true;
    }
};

QGLManager_::QGLManager_()
    : impl_(std::make_unique<Impl_>())
{
    impl_->start();
    g_instance.store(this);
}

QGLManager_::~QGLManager_()
{
    QGLManager_* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
    Record* record = impl_->ownRecordOfThisThread();
    if (record && record->context->isValid()) {
        Impl_::makeCurrent(*record);
        while (!impl_->cleanupFunctions.isEmpty())
            impl_->cleanupFunctions.takeLast()();
    }
    // This thread's context ends with its manager, so that a later manager starts from a clean slot.
    if (record)
        threadSlot().setLocalData(nullptr);
}

QGLManager_* QGLManager_::instance()
{
    return g_instance.load();
}

bool QGLManager_::isInitialized(QString* message) const
{
    if (message)
        *message = impl_->errorMessage;
    return !impl_->failed;
}

void QGLManager_::createThreadContext(QThread* thread, bool makeGlThread)
{
    PendingRecords& pending = *impl_->pending;
    std::lock_guard<std::mutex> lock(pending.mutex);
    if (!pending.records.contains(thread)) {
        std::unique_ptr<Record> record = impl_->buildRecord(std::make_unique<OffscreenContext>(true));
        record->thread = thread;
        record->context->moveToThread(thread);
        // Direct: the hook runs on the finishing thread, the only one that may release the context. It keeps
        // the pending records alive, so a thread that outlives the manager still releases its record.
        record->releaseAtThreadEnd = QObject::connect(
            thread, &QThread::finished, [state = impl_->pending, thread] { state->releaseAtThreadEnd(thread); });
        pending.records.insert(thread, record.release());
    }
    if (makeGlThread)
        pending.glThread = thread;
}

void QGLManager_::runInContext(const std::function<void()>& task)
{
    const std::function<void()> copy = task;
    Record* record = impl_->claim();
    if (!record)
        return;
    Impl_::makeCurrent(*record);
    copy();
}

void QGLManager_::runWithContextData(const std::function<void(OglUtils::OglContextData&)>& task)
{
    const std::function<void(OglUtils::OglContextData&)> copy = task;
    Record* record = impl_->claim();
    if (!record)
        return;
    Impl_::makeCurrent(*record);
    copy(*record->data);
}

QGLManager_::ThreadContext QGLManager_::currentThreadContext()
{
    Record* record = impl_->claim();
    if (!record)
        return {};
    return { record->context.get(), record->data.get() };
}

QThread* QGLManager_::glThread() const
{
    std::lock_guard<std::mutex> lock(impl_->pending->mutex);
    return impl_->pending->glThread;
}

std::future<void> QGLManager_::runOnGlThread(const std::function<void(OglUtils::OglContextData&)>& task)
{
    QThread* thread = glThread();
    if (!thread)
        logError(channel(), QStringLiteral("No GL task thread to run the task on"));
    Impl_* impl = impl_.get();
    // Without a thread the future holds std::invalid_argument; a task that throws completes it with its
    // exception, and so does a GL thread without a context, which would otherwise leave the caller waiting.
    return Concurrent::run(thread, [impl, task]() {
        Record* record = impl->claim();
        if (!record)
            throw std::runtime_error(kNoContextMessage);
        Impl_::makeCurrent(*record);
        task(*record->data);
    });
}

void QGLManager_::addCleanupFunction(void (*function)())
{
    impl_->cleanupFunctions.append(function);
}

} // namespace Qvx
