#pragma once

// The render graph's producers and consumers. A pin is something that can be read; a link reads one pin.
// A pin's readers form an intrusive circular singly linked list, newest first, so connecting allocates
// nothing. Engine thread only.

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineDagBridge;
class EngineDagLink;
class EngineDagNodeBase;

struct EngineDagLinkHook
{
    EngineDagLinkHook* next = nullptr;
};

class EngineDagPinBase
{
public:
    enum class PinKind : uint8_t
    {
        Plain,
        Node,
        Bridge,
    };

    EngineDagPinBase()
        : EngineDagPinBase(PinKind::Plain)
    {
    }
    EngineDagPinBase(const EngineDagPinBase&) = delete;
    EngineDagPinBase& operator=(const EngineDagPinBase&) = delete;
    // Only empties the reader list, telling nobody; owners that must notify their readers call teardown().
    virtual ~EngineDagPinBase();

    uint64_t linkCount() const { return linkCount_; }
    bool hasReaders() const { return head_.next != &head_; }
    PinKind pinKind() const { return pinKind_; }
    EngineDagNodeBase* asNode();
    EngineDagBridge* asBridge();

    // The readers, newest first. `visit(EngineDagLink&)`; the next reader is taken before the visit.
    template <typename Visit> void forEachLink(Visit&& visit) const;
    EngineDagLink* soleReader() const;

    // Tells the readers that what they read goes away (when it leads to a node), then detaches them all.
    void teardown();

protected:
    explicit EngineDagPinBase(PinKind kind)
        : pinKind_(kind)
    {
    }

private:
    friend class EngineDagLink;
    // Empties the list without telling the readers: every hook's next pointer becomes null.
    void clearReaders();
    uint64_t linkCount_ = 0;
    EngineDagLinkHook head_ { &head_ };
    PinKind pinKind_;
};

} // namespace Qvx::PaintEngine
