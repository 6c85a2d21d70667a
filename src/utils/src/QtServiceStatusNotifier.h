#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

namespace Qvx {

namespace QtServiceStatusNotifier_details {

// The status notifier of one application-wide service; made when someone first waits for it.
class QtServiceStatusNotifier_Impl : public QObject
{
    Q_OBJECT

signals:
    void started();
    void stopped();
};

} // namespace QtServiceStatusNotifier_details

// The start/stop/when-started protocol of an application-wide service, kept by the service's own code.
// Used on the main thread only.
template <typename Service> class ServiceStatus
{
public:
    using Callback = void (*)(void* userData);

    // Makes `service` the running instance; each waiter is called once.
    void start(std::unique_ptr<Service> service)
    {
        instance_ = std::move(service);
        announceStarted();
    }

    void stop()
    {
        announceStopped();
        instance_.reset();
    }

    // The same for a service owned elsewhere (a shared one): only the flag and the notifier change.
    void announceStarted()
    {
        running_ = true;
        if (notifier_) {
            emit notifier_->started();
            QObject::disconnect(notifier_.get(),
                &QtServiceStatusNotifier_details::QtServiceStatusNotifier_Impl::started, nullptr, nullptr);
        }
    }

    void announceStopped()
    {
        running_ = false;
        if (notifier_) {
            emit notifier_->stopped();
            notifier_.reset();
        }
    }

    // Calls `callback` at once (true) when the service runs; otherwise when it starts (false). The wait
    // ends with `context` when one is given.
    bool whenStarted(Callback callback, void* userData, QObject* context = nullptr)
    {
        if (running_) {
            callback(userData);
            return true;
        }
        if (!notifier_)
            notifier_ = std::make_unique<QtServiceStatusNotifier_details::QtServiceStatusNotifier_Impl>();
        QObject::connect(notifier_.get(), &QtServiceStatusNotifier_details::QtServiceStatusNotifier_Impl::started,
            context ? context : notifier_.get(), [callback, userData] { callback(userData); });
        return false;
    }

    bool isRunning() const { return running_; }
    Service* instance() const { return instance_.get(); }
    // The notifier, null until someone waits; for observing stopped().
    QtServiceStatusNotifier_details::QtServiceStatusNotifier_Impl* notifier() const { return notifier_.get(); }

private:
    std::unique_ptr<Service> instance_;
    bool running_ = false;
    std::unique_ptr<QtServiceStatusNotifier_details::QtServiceStatusNotifier_Impl> notifier_;
};

} // namespace Qvx
