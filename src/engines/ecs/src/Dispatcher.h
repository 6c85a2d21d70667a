#pragma once

// The event dispatcher of the viewport world: one signal per event type, made on first use of the type.
//
// A handler is a member function of an instance (or a free function) taking the event by constant reference;
// a connection is identified by the pair (instance, handler). `publish` calls the handlers of the event's type
// synchronously, most recently connected first. A handler may connect or disconnect handlers of the type
// being published: the walk covers the connections that existed when it began, skips those ended meanwhile
// and calls each at most once. Used on one thread; nothing is locked.

#include "engines/ecs/src/TypeIndex.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Qvx {
namespace ecs {

namespace detail {

class SignalBase
{
public:
    virtual ~SignalBase() = default;
};

} // namespace detail

template <typename Event> class Signal final : public detail::SignalBase
{
public:
    using Call = void (*)(void* instance, const Event& event);

    // Drops any connection of the same pair, then appends the new one.
    void connect(void* instance, Call call)
    {
        disconnect(instance, call);
        slots_.push_back(Slot { instance, call, true });
    }

    // Ends every connection of the pair.
    void disconnect(void* instance, Call call)
    {
        for (Slot& slot : slots_) {
            if (slot.alive && slot.instance == instance && slot.call == call) {
                slot.alive = false;
                ++dead_;
            }
        }
        compact();
    }

    void publish(const Event& event)
    {
        ++depth_;
        // Indices, not iterators: a handler may append connections, which this walk does not reach.
        for (std::size_t index = slots_.size(); index-- > 0;) {
            const Slot slot = slots_[index];
            if (slot.alive)
                slot.call(slot.instance, event);
        }
        --depth_;
        compact();
    }

    std::size_t size() const { return slots_.size() - dead_; }
    bool empty() const { return size() == 0; }

private:
    struct Slot
    {
        void* instance;
        Call call;
        bool alive;
    };

    // Ended connections are erased once no walk of this signal is running.
    void compact()
    {
        if (depth_ > 0 || dead_ == 0)
            return;
        std::vector<Slot> kept;
        kept.reserve(slots_.size() - dead_);
        for (const Slot& slot : slots_) {
            if (slot.alive)
                kept.push_back(slot);
        }
        slots_.swap(kept);
        dead_ = 0;
    }

    std::vector<Slot> slots_;
    std::size_t dead_ = 0;
    int depth_ = 0;
};

template <typename Event> class Sink
{
public:
    explicit Sink(Signal<Event>& signal)
        : signal_(&signal)
    {
    }

    template <auto Handler, typename Instance> void connect(Instance* instance)
    {
        signal_->connect(const_cast<void*>(static_cast<const void*>(instance)), &memberCall<Handler, Instance>);
    }
    template <auto Handler, typename Instance> void disconnect(Instance* instance)
    {
        signal_->disconnect(const_cast<void*>(static_cast<const void*>(instance)), &memberCall<Handler, Instance>);
    }
    template <auto Handler> void connect() { signal_->connect(nullptr, &freeCall<Handler>); }
    template <auto Handler> void disconnect() { signal_->disconnect(nullptr, &freeCall<Handler>); }

private:
    template <auto Handler, typename Instance> static void memberCall(void* instance, const Event& event)
    {
        (static_cast<Instance*>(instance)->*Handler)(event);
    }
    template <auto Handler> static void freeCall(void*, const Event& event) { Handler(event); }

    Signal<Event>* signal_;
};

class Dispatcher
{
public:
    Dispatcher() = default;
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    template <typename Event> Signal<Event>& signal()
    {
        const std::uint32_t index = eventTypeIndex<Event>();
        if (index >= signals_.size())
            signals_.resize(index + 1);
        if (!signals_[index])
            signals_[index] = std::make_unique<Signal<Event>>();
        return static_cast<Signal<Event>&>(*signals_[index]);
    }

    template <typename Event> Sink<Event> sink() { return Sink<Event>(signal<Event>()); }

    template <typename Event> void publish(const Event& event) { signal<Event>().publish(event); }
    // Builds the event from the arguments and publishes it.
    template <typename Event, typename... Args> void trigger(Args&&... args)
    {
        signal<Event>().publish(Event { std::forward<Args>(args)... });
    }

    // Whether the signal of the event type exists yet.
    template <typename Event> bool hasSignal() const
    {
        const std::uint32_t index = eventTypeIndex<Event>();
        return index < signals_.size() && signals_[index] != nullptr;
    }

private:
    std::vector<std::unique_ptr<detail::SignalBase>> signals_;
};

} // namespace ecs
} // namespace Qvx
