/*
 * Gives the resource tests a recorder for log messages, a fake resource with countable loads and a
 * registry that lives as long as its scope object. LogCapture registers a shared sink with the log
 * manager and reads back, under the sink's mutex, what arrived on its channel. TestResource keeps
 * the size it is going to have apart from the size it holds now, so loading and unloading change
 * the number reported as its memory use. Its counters are atomic because loads may run on another
 * thread than the test that checks them.
 */
#pragma once

#include "log/src/LogManager.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourcesManager.h"

#include <QMutex>
#include <QReadWriteLock>
#include <QSharedPointer>
#include <QStringList>
#include <atomic>
#include <memory>
#include <ostream>
#include <vector>

// googletest finds this overload by argument-dependent lookup, so a failed comparison shows the
// text itself; it has to stay in the namespace of QString.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Qvx::ResourcesTest {

// Collects what is logged on one channel while it lives; any thread may log.
class LogCapture
{
public:
    // The sink is made in the body: GCC at -O3 took the pointer made in the initialiser list for maybe
    // uninitialised where a test's captured channel is built from a temporary string.
    explicit LogCapture(const QString& channel)
    {
        sink_ = QSharedPointer<Sink>::create(channel);
        LogManager_::instance()->stopBuffering();
        LogManager_::instance()->addDelegate(sink_);
    }
    // A sink owns its channel, mutex and entries, so a log call from another thread touches
    // nothing of the LogCapture object itself.
    ~LogCapture() { LogManager_::instance()->removeDelegate(sink_); }

    QStringList messages(LogSeverity severity) const
    {
        QMutexLocker locker(&sink_->mutex);
        QStringList out;
        for (const auto& [s, message] : sink_->entries) {
            if (s == severity)
                out << message;
        }
        return out;
    }
    QStringList all() const
    {
        QMutexLocker locker(&sink_->mutex);
        QStringList out;
        for (const auto& entry : sink_->entries)
            out << entry.second;
        return out;
    }

private:
    struct Sink : ILogDelegate
    {
        explicit Sink(const QString& channel_)
            : channel(channel_)
        {
        }
        void log(LogSeverity severity, const LogChannel& from, const QString& message) override
        {
            // The channel never changes after construction, so it is compared before the mutex is
            // taken and messages of other channels do not contend for it.
            if (from != channel)
                return;
            QMutexLocker locker(&mutex);
            entries.emplace_back(severity, message);
        }
        QString channel;
        QMutex mutex;
        std::vector<std::pair<LogSeverity, QString>> entries;
    };
    QSharedPointer<Sink> sink_;
};

// A resource kind whose content is a byte count: loading "allocates" `size` bytes.
class TestResource : public AbstractResource
{
    Q_OBJECT

public:
    TestResource(const QString& name, ResourceContext* context, const QByteArray& version = QByteArray(),
        uint64_t size = 0, const ResourceUrl& file = ResourceUrl())
        : AbstractResource(name, version)
        , size_(size)
        , file_(file)
    {
        setContext(context);
    }

    void doLoad() override
    {
        // The size is copied at load time: after setSize(10), a load and setSize(20),
        // computeMemorySize still reports 10 until the next load.
        held_.store(size_.load());
        loads.fetch_add(1);
    }
    void doUnload() override
    {
        held_.store(0);
        unloads.fetch_add(1);
    }
    uint64_t computeMemorySize() const override { return held_.load(); }
    QReadWriteLock* readWriteLock() const override { return &lock_; }
    ResourceMetaData* metaDataStore() override
    {
        if (withoutStore)
            return nullptr;
        QMutexLocker locker(&storeMutex_);
        // The store is built on the first request, with the version the resource has at that
        // moment; later calls return the same object, which the resource owns.
        if (!store_)
            store_ = std::make_unique<ResourceMetaData>(version());
        return store_.get();
    }
    ResourceUrl fileUrl(const ResourceUrl& hint) const override { return hint.isNull() ? file_ : hint; }
    Usages allowedUsages() const override { return allowed; }
    bool validate() override
    {
        validateCalls.fetch_add(1);
        return valid;
    }
    QString customLabel() const override { return label_; }

    void setSize(uint64_t size) { size_.store(size); }
    void setCustomLabel(const QString& label) { label_ = label; }

    std::atomic<int> loads { 0 };
    std::atomic<int> unloads { 0 };
    std::atomic<int> validateCalls { 0 };
    // These three are plain members, unlike the counters, so set them before another thread uses
    // the resource.
    bool valid = true;
    bool withoutStore = false;
    Usages allowed = Usages(TEXTURE | MASK);

private:
    std::atomic<uint64_t> size_;
    std::atomic<uint64_t> held_ { 0 };
    ResourceUrl file_;
    QString label_;
    mutable QReadWriteLock lock_;
    QMutex storeMutex_;
    std::unique_ptr<ResourceMetaData> store_;
};

// A registry for the length of one test.
struct RegistryScope
{
    RegistryScope()
        : registry(std::make_unique<ResourcesManager_>())
    {
    }
    std::unique_ptr<ResourcesManager_> registry;
};

} // namespace Qvx::ResourcesTest
