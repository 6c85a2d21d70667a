#pragma once

#include "ptsdk/IScope.h"

namespace ptsdk {

// The database component, offered while the library is started.
class IDatabase : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x52, 0x44424100u); }

    virtual IScope* get_global_scope() const = 0;
    // A child of `parent` (the global scope when null). Its privacy level must be above the parent's; null
    // otherwise. A temporary scope is not kept beyond the library's run (none is).
    virtual IScope* create_scope(IScope* parent, Uint8 privacy_level, bool temp = false) = 0;
    // The scope of that id with a new reference, or null.
    virtual IScope* get_scope(const char* id) const = 0;
    // Removes the scope with its children and their elements; 0 on success, -1 for an unknown id or the global
    // scope. Transactions still open in a removed scope can no longer commit.
    virtual Sint32 remove_scope(const char* id) = 0;
};

} // namespace ptsdk
