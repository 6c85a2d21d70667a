#pragma once

namespace Qvx {

// The result of taking a shelf's lock; the values are QLockFile's error codes.
enum ShelfLockResult : int
{
    Locked = 0,
    LockedElsewhere = 1,
    ReadOnly = 2,
    LockError = 3,
};

} // namespace Qvx
