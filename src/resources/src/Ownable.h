#pragma once

#include "resources/src/WeakRef.h"

#include <optional>

namespace Qvx {

// The base of an owned class: holds the object's own weak reference, installed by the owner that takes it.
// Until then it is empty, and the object hands out no references to itself.
template <typename T> class Ownable
{
public:
    Ownable() = default;
    Ownable(const Ownable&) = delete;
    Ownable& operator=(const Ownable&) = delete;
    virtual ~Ownable() = default;

    bool hasSelfReference() const { return selfReference_.has_value(); }
    // Throws std::bad_optional_access while no owner has taken the object.
    const WeakRef<T>& selfReference() const { return selfReference_.value(); }
    // Replaces an earlier reference (and the block reference it held).
    void installSelfReference(WeakRef<T> reference) { selfReference_ = std::move(reference); }

private:
    std::optional<WeakRef<T>> selfReference_;
};

} // namespace Qvx
