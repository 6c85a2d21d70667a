/*
 * Unwraps package files that carry a small header and recognizes bare ones. Both readers share the
 * header check, which consumes magic and version on success, and then read on from there in stream
 * order.
 */
#include "resources/src/WrappedPackage.h"

#include <QDataStream>
#include <QIODevice>

namespace Qvx {
namespace {

constexpr qint32 kWrapperMagic = qint32(0xB14AFA79u);
constexpr qint8 kWrapperVersion = 1;

// Reads magic and version; on a bare package seeks back to 0.
bool readHeader(QIODevice* device, QDataStream& stream)
{
    // Five bytes are the 4-byte magic plus the 1-byte version. Nothing has been read yet at this
    // point, so the device stays where it was.
    if (!device || device->size() - device->pos() < 5)
        return false;
    qint32 magic = 0;
    qint8 version = 0;
    stream >> magic >> version;
    if (stream.status() != QDataStream::Ok || magic != kWrapperMagic || version != kWrapperVersion) {
        device->seek(0);
        return false;
    }
    return true;
}

void setDamaged(bool* damaged, bool value)
{
    if (damaged)
        *damaged = value;
}

} // namespace

bool readWrappedPackage(QIODevice* device, QByteArray& bytes, bool* damaged)
{
    setDamaged(damaged, false);
    QDataStream stream(device);
    if (!readHeader(device, stream))
        return false;
    QStringList names;
    // The names come first in the stream and have to be read to reach the bytes, even though they
    // are dropped here.
    stream >> names >> bytes;
    if (stream.status() != QDataStream::Ok) {
        bytes.clear();
        setDamaged(damaged, true);
    }
    return true;
}

bool readWrappedPackageNames(QIODevice* device, QStringList& names, bool* damaged)
{
    setDamaged(damaged, false);
    QDataStream stream(device);
    if (!readHeader(device, stream))
        return false;
    stream >> names;
    if (stream.status() != QDataStream::Ok) {
        names.clear();
        setDamaged(damaged, true);
    }
    return true;
}

} // namespace Qvx
