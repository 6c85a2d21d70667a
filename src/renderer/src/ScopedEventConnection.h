#pragma once

#include "engines/ecs/src/Dispatcher.h"

#include <functional>

namespace Qvx {
namespace ecs {

// Guard of one connection to a dispatcher: resetting or destroying it ends the connection, so a destroyed
// object is never called. Ending it inside a publish of the same event type is safe (the walk skips it).
// The dispatcher must outlive the guard or the guard be reset first.
//
// Moving a guard over another ends the target's connection first. When both hold the same pair (instance,
// handler) of one event type, the dispatcher keeps a single entry for it, so the move keeps that entry
// rather than ending the subscription it has just received.
class ScopedEventConnection
{
public:
    ScopedEventConnection() = default;
    ~ScopedEventConnection() { reset(); }
    ScopedEventConnection(ScopedEventConnection&& other) noexcept { *this = std::move(other); }
    ScopedEventConnection& operator=(ScopedEventConnection&& other) noexcept
    {
        if (this != &other) {
            if (connected() && other.connected() && key_ == other.key_)
                disconnect_ = nullptr;
            else
                reset();
            dispatcher_ = other.dispatcher_;
            key_ = other.key_;
            disconnect_.swap(other.disconnect_);
            other.dispatcher_ = nullptr;
            other.key_ = Key {};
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
        connection.key_ = Key { &dispatcher, instance, &handlerTag<Event, Handler, Instance> };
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
        key_ = Key {};
    }

    bool connected() const { return static_cast<bool>(disconnect_); }
    Dispatcher* dispatcher() const { return dispatcher_; }

private:
    // Names the subscription: one tag object per (event type, handler, instance type).
    template <typename Event, auto Handler, typename Instance> static inline const char handlerTag = 0;
    struct Key
    {
        const Dispatcher* dispatcher = nullptr;
        const void* instance = nullptr;
        const char* handler = nullptr;

        bool operator==(const Key& other) const
        {
            return dispatcher == other.dispatcher && instance == other.instance && handler == other.handler;
        }
    };

    Dispatcher* dispatcher_ = nullptr;
    Key key_;
    std::function<void()> disconnect_;
};

// The name other parts of the system use for the same guard.
using EventConnection = ScopedEventConnection;

} // namespace ecs
} // namespace Qvx
