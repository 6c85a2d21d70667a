#pragma once

#include "ptsdk/ITransaction.h"

namespace ptsdk {

// A scope of the database: the global scope (privacy level 0) or a child of another scope.
class IScope : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Uuid IID() { return makeIid(0x51, 0x44424100u); }

    // A text unique in the database; "0" for the global scope.
    virtual const char* get_id() const = 0;
    virtual Uint8 get_privacy_level() const = 0;
    // The parent with a new reference; null for the global scope.
    virtual IScope* get_parent() const = 0;
    // A new open transaction, or null when the scope has been removed.
    virtual ITransaction* create_transaction() = 0;
};

} // namespace ptsdk
