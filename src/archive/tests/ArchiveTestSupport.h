#pragma once

#include "archive/src/AbstractArchive.h"

#include <QByteArray>
#include <QIODevice>
#include <QUrl>

namespace Qvx {

// True when the bytes were written and the archive reports them stored.
inline bool writeEntry(const AbstractArchive& archive, const QUrl& url, const QByteArray& bytes,
    QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QIODevice* device = archive.open(url, mode);
    if (!device)
        return false;
    const bool written = device->write(bytes) == bytes.size();
    return archive.close(device) && written;
}

// The entry's bytes, or "<null>" when it cannot be opened.
inline QByteArray readEntry(const AbstractArchive& archive, const QUrl& url)
{
    QIODevice* device = archive.open(url, QIODevice::ReadOnly);
    if (!device)
        return "<null>";
    const QByteArray bytes = device->readAll();
    archive.close(device);
    return bytes;
}

} // namespace Qvx
