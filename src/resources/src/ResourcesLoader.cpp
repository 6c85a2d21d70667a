#include "resources/src/ResourcesLoader.h"

#include "log/src/LogManager.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceLogChannels.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace Qvx {

namespace {
const QString& kChannel = ResourceLogChannels::kResourcesLoader;

// Whether a completion queued to the current thread will ever be delivered. The GUI thread counts even
// before its event loop starts; other threads only while they run one.
bool currentThreadRunsEventLoop()
{
    QThread* thread = QThread::currentThread();
    if (!thread->eventDispatcher())
        return false;
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && application->thread() == thread)
        return true;
    return thread->loopLevel() > 0;
}
} // namespace

// One per request with a receiver: lives in the requester's thread (a child of its event dispatcher) and
// routes the completion of its own resource, and only that one, to the receiver.
class ResourceLoadedWacher_ : public QObject
{
    Q_OBJECT

public:
    explicit ResourceLoadedWacher_(const WeakResourcePtr& resource)
        : resource_(resource)
    {
        if (LockedRef<AbstractResource> locked = resource_.lock())
            locked->pin();
    }
    ~ResourceLoadedWacher_() override
    {
        if (LockedRef<AbstractResource> locked = resource_.lock())
            locked->unpin();
    }

signals:
    void resourceLoaded(Qvx::WeakResourcePtr resource);

public slots:
    void onResourceLoaded(Qvx::WeakResourcePtr resource)
    {
        if (!resource.sameBlock(resource_) || done_)
            return;
        done_ = true;
        emit resourceLoaded(resource);
        disconnect();
        deleteLater();
    }

private:
    WeakResourcePtr resource_;
    bool done_ = false;
};

ResourcesLoader::ResourcesLoader() = default;

ResourcesLoader::~ResourcesLoader() = default;

void ResourcesLoader::load(const WeakResourcePtr& resource, QObject* receiver, const char* member)
{
    if (receiver && member) {
        if (!currentThreadRunsEventLoop()) {
            logWarning(kChannel,
                QStringLiteral("A load was requested from a thread without an event loop (%1): it loads without "
                               "notification.")
                    .arg(QThread::currentThread()->objectName()));
        } else {
            auto* watcher = new ResourceLoadedWacher_(resource);
            watcher->setParent(QThread::currentThread()->eventDispatcher());
            if (!connect(watcher, SIGNAL(resourceLoaded(Qvx::WeakResourcePtr)), receiver, member)) {
                delete watcher; // unpins
            } else {
                connect(this, &ResourcesLoader::resourceLoaded, watcher, &ResourceLoadedWacher_::onResourceLoaded);
            }
        }
    }
    pending_.fetch_add(1);
    QMetaObject::invokeMethod(this, "load_", Qt::AutoConnection, Q_ARG(Qvx::WeakResourcePtr, resource));
}

int ResourcesLoader::pendingLoads() const
{
    return pending_.load();
}

void ResourcesLoader::waitForPendingLoads() const
{
    while (pending_.load() > 0)
        QThread::msleep(20);
}

void ResourcesLoader::load_(Qvx::WeakResourcePtr resource)
{
    LockedRef<AbstractResource> locked = resource.lock();
    if (!locked) {
        pending_.fetch_sub(1);
        return;
    }
    {
        ResourceLockGuard guard(ResourceLockGuard::TryWrite, locked.get());
        locked->load();
    }
    pending_.fetch_sub(1);
    emit resourceLoaded(resource);
}

} // namespace Qvx

#include "ResourcesLoader.moc"
