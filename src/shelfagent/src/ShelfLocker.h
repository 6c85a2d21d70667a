#pragma once

// The scoped guard of every write into a shelf: it takes the shelf's lock, keeps the reason when the lock is
// refused, and releases the lock when it goes. Main thread only.

#include <QString>

namespace Qvx {

class AbstractResource;
class ShelfStorage;

class ShelfLocker
{
public:
    explicit ShelfLocker(ShelfStorage* storage);
    // The shelf of the resource, locked for writing its file; "Impossible to retrieve the resource in the
    // shelves." when it is in no shelf.
    explicit ShelfLocker(AbstractResource* resource);
    ~ShelfLocker();
    ShelfLocker(const ShelfLocker&) = delete;
    ShelfLocker& operator=(const ShelfLocker&) = delete;

    bool isLocked() const;
    // Empty when the lock was taken.
    QString errorString() const;
    // "<context>: <error>" on "Shelf agent".
    void logError(const QString& context) const;
    ShelfStorage* storage() const { return storage_; }

private:
    void lockForWrite();

    ShelfStorage* storage_ = nullptr;
    QString error_;
};

// The resource's archive accepts a write of the resource's file (a preset's archive root, any other resource's
// URL in its context).
bool isResourceWritable(const AbstractResource* resource);
// The guarded storage's lock is held, or the resource is in no shelf and its file is writable.
// The local path of the resource's file (a preset's archive, any other resource's URL in its context).
QString resourceFilePath(const AbstractResource* resource);
bool canWriteResource(const AbstractResource* resource, const ShelfLocker& locker);

} // namespace Qvx
