#pragma once

#include <boost/function.hpp>
#include <boost/intrusive/list_hook.hpp>
#include <cstdint>

namespace Qvx::PaintEngine {

class EngineObjectBase;
struct EngineObjectContext;

using EngineObjectLinkHook
    = boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

// A registry subscription held by an engine object that refers to another one by key: the target is whatever
// object is entered under the key (null while none is), and the callback runs each time the registry rebinds
// the link. Destroying the link leaves its entry's list.
class EngineObjectLink
{
public:
    using Callback = boost::function<void(EngineObjectContext&)>;

    EngineObjectLink() = default;
    explicit EngineObjectLink(Callback callback)
        : callback_(std::move(callback))
    {
    }
    EngineObjectLink(const EngineObjectLink&) = delete;
    EngineObjectLink& operator=(const EngineObjectLink&) = delete;

    uint64_t key() const { return key_; }
    EngineObjectBase* target() const { return target_; }
    bool isSubscribed() const { return key_ != 0; }
    bool isLinked() const { return hook_.is_linked(); }
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    // Registry side: target := object, then the callback (when set).
    void rebind(EngineObjectBase* object, EngineObjectContext& context)
    {
        target_ = object;
        if (callback_) {
            callback_(context);
        }
    }

    EngineObjectLinkHook hook_;

private:
    friend class EngineObjectRegistry;
    Callback callback_;
    uint64_t key_ = 0;
    EngineObjectBase* target_ = nullptr;
};

} // namespace Qvx::PaintEngine
