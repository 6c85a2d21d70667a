#pragma once

#include "paintengine/src/core/EngineDagPinBase.h"

namespace Qvx::PaintEngine {

// A reader of one pin. Re-pointing a link that leads to a node (before or after) tells the link once, while it
// still reads the old pin, and resets the flatten ranks of both nodes.
class EngineDagLink : public EngineDagLinkHook
{
public:
    enum class LinkKind : uint8_t
    {
        Plain,
        NodeInput,
        Dirty,
        Bridge,
    };

    EngineDagLink()
        : EngineDagLink(LinkKind::Plain)
    {
    }
    EngineDagLink(const EngineDagLink&) = delete;
    EngineDagLink& operator=(const EngineDagLink&) = delete;
    virtual ~EngineDagLink();
    // Forgets the pin without touching its list: only while the pin itself is torn down.
    virtual void detach() { pin_ = nullptr; }

    void connect(EngineDagPinBase* pin);
    EngineDagPinBase* pin() const { return pin_; }
    LinkKind linkKind() const { return linkKind_; }
    EngineDagBridge* asBridge();

protected:
    explicit EngineDagLink(LinkKind kind)
        : linkKind_(kind)
    {
    }
    // A derived part that is gone can no longer be told anything.
    void demoteToPlain() { linkKind_ = LinkKind::Plain; }

private:
    EngineDagPinBase* pin_ = nullptr;
    LinkKind linkKind_;
};

template <typename Visit> void EngineDagPinBase::forEachLink(Visit&& visit) const
{
    for (EngineDagLinkHook* h = head_.next; h != &head_;) {
        EngineDagLinkHook* next = h->next;
        visit(*static_cast<EngineDagLink*>(h));
        h = next;
    }
}

inline EngineDagLink* EngineDagPinBase::soleReader() const
{
    return linkCount_ == 1 ? static_cast<EngineDagLink*>(head_.next) : nullptr;
}

} // namespace Qvx::PaintEngine
