#pragma once

#include "engines/ecs/src/Dispatcher.h"

#include <functional>

namespace Qvx {
namespace ecs {

// Guard of one connection to a dispatcher: resetting or destroying it ends the connection, so a destroyed
// object is never called. Ending it inside a publish of the same event type is safe (the walk skips it).
// The dispatcher must outlive the guard or the guard be reset first.
class ScopedEventConnection
{
public:
    ScopedEventConnection() = default;
    ~ScopedEventConnection() { reset(); }
    ScopedEventConnection(ScopedEventConnection&& other) noexcept { *this = std::move(other); }
    ScopedEventConnection& operator=(ScopedEventConnection&& other) noexcept
    {
        if (this != &other) {
            reset();
            dispatcher_ = other.dispatcher_;
            disconnect_.swap(other.disconnect_);
            other.dispatcher_ = nullptr;
        }
        return *this;
    }
    ScopedEventConnection(const ScopedEventConnection&) = delete;
    ScopedEventConnection& operator=(const ScopedEventConnection&) = delete;

    // Connects the member `Handler` of `instance` to the events of type Event.
    template <typename Event, auto Handler, typename Instance>
    static ScopedEventConnection connect(Dispatcher& dispatcher, Instance* instance)
    {
        dispatcher.sink<Event>().template connect<Handler>(instance);
        ScopedEventConnection connection;
        connection.dispatcher_ = &dispatcher;
        connection.disconnect_
            = [&dispatcher, instance] { dispatcher.sink<Event>().template disconnect<Handler>(instance); };
        return connection;
    }

    // Ends the connection once; a guard that holds nothing ignores it.
    void reset()
    {
        if (disconnect_) {
            std::function<void()> disconnect;
            disconnect.swap(disconnect_);
            disconnect();
        }
        dispatcher_ = nullptr;
    }

    bool connected() const { return static_cast<bool>(disconnect_); }
    Dispatcher* dispatcher() const { return dispatcher_; }

private:
    Dispatcher* dispatcher_ = nullptr;
    std::function<void()> disconnect_;
};

// The name other parts of the system use for the same guard.
using EventConnection = ScopedEventConnection;

} // namespace ecs
} // namespace Qvx
