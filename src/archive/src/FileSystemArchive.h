#pragma once

#include "archive/src/AbstractArchive.h"

namespace Qvx {

// A folder of the local file system ("file:///..." roots). Files opened write-only (without Append or
// ReadWrite) are written to a temporary file that replaces the old one only when the device is closed,
// so an interrupted write leaves the previous file intact. In a folder that takes no new file (no
// permission, or marked immutable) an existing writable file is rewritten in place instead, so that
// `isWritable` and `open` agree.
class FileSystemArchive : public AbstractArchive
{
public:
    FileSystemArchive(const QUrl& root, AccessMode mode);
    ~FileSystemArchive() override;

protected:
    bool initialize_() override;
    bool exists_(const QUrl& url) const override;
    QIODevice* open_(const QUrl& url, QIODevice::OpenMode mode) const override;
    bool close_(QIODevice* device) const override;
    void clear_() override;
    bool isReadOnly_(const QUrl& url) const override;
};

} // namespace Qvx
