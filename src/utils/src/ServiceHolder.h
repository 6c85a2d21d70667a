#pragma once

// Scoped holders of the application-wide services. Every such service has one instance, reached through a
// process-wide pointer; the holder made at start-up creates it and releases it when it goes, so that holders
// made in a fixed order release their services in the reverse order. Main thread only.

#include "utils/src/QtServiceStatusNotifier.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Qvx {

// Sole ownership. A holder made while the pointer is already set creates nothing; releasing any holder of the
// service deletes the instance and clears the pointer, and a second release of a holder does nothing, so an
// early release (at quit) and the holder's destruction do not collide.
//
// A service that keeps its own instance slot behind static accessors (an atomic pointer, say) is held through
// its own pair instead: the instance its creator answered, and the call that destroys it and clears its slot.
template <typename Service> class ServiceHolder
{
public:
    // Constrained, so that a held pointer passed with its destroy call picks the form below.
    template <typename... Args, typename = std::enable_if_t<std::is_constructible_v<Service, Args...>>>
    explicit ServiceHolder(Service*& instance, Args&&... args)
        : slot_(&instance)
    {
        if (!*slot_)
            *slot_ = new Service(std::forward<Args>(args)...);
    }
    ServiceHolder(Service* instance, std::function<void()> destroy)
        : held_(instance)
        , destroy_(std::move(destroy))
    {
    }
    ~ServiceHolder() { release(); }
    ServiceHolder(const ServiceHolder&) = delete;
    ServiceHolder& operator=(const ServiceHolder&) = delete;

    void release()
    {
        if (released_)
            return;
        released_ = true;
        if (slot_) {
            delete std::exchange(*slot_, nullptr);
        } else {
            held_ = nullptr;
            if (destroy_)
                destroy_();
        }
    }
    bool isReleased() const { return released_; }
    // The held instance; null once this holder is released.
    Service* get() const
    {
        if (released_)
            return nullptr;
        return slot_ ? *slot_ : held_;
    }

private:
    Service** slot_ = nullptr;
    Service* held_ = nullptr;
    std::function<void()> destroy_;
    bool released_ = false;
};

// Shared ownership, with the service's status notifier: the holder keeps a shared reference and sets the quick
// raw pointer. Creating the service announces it, so that calls registered before it existed run once, and calls
// registered afterwards run at once. Releasing announces the stop (the notifier goes), clears the pointer and
// drops the holder's reference; whoever took a shared reference keeps the instance alive until it lets go.
// Only the holder that created the service releases it.
template <typename Service> class SharedServiceHolder
{
public:
    template <typename... Args>
    SharedServiceHolder(Service*& instance, ServiceStatus<Service>& status, Args&&... args)
        : instance_(instance)
        , status_(status)
    {
        if (instance_)
            return;
        shared_ = std::make_shared<Service>(std::forward<Args>(args)...);
        instance_ = shared_.get();
        status_.announceStarted();
    }
    ~SharedServiceHolder() { release(); }
    SharedServiceHolder(const SharedServiceHolder&) = delete;
    SharedServiceHolder& operator=(const SharedServiceHolder&) = delete;

    void release()
    {
        if (released_)
            return;
        released_ = true;
        if (!shared_)
            return;
        status_.announceStopped();
        if (instance_ == shared_.get())
            instance_ = nullptr;
        shared_.reset();
    }
    bool isReleased() const { return released_; }
    // Null once released, and for a holder that found the service already there.
    const std::shared_ptr<Service>& shared() const { return shared_; }

private:
    Service*& instance_;
    ServiceStatus<Service>& status_;
    std::shared_ptr<Service> shared_;
    bool released_ = false;
};

} // namespace Qvx
