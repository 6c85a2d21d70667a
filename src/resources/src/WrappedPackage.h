#pragma once

#include <QByteArray>
#include <QStringList>

class QIODevice;

namespace Qvx {

// A package file may come wrapped in a small header written with QDataStream (default version, big-endian):
// the 32-bit magic B1 4A FA 79, the 8-bit wrapper version 1, a string list, then the package bytes as a
// QByteArray. Anything else is a bare package.
//
// Both readers answer false for a bare package and leave the device at position 0 so that the caller reads
// it whole. They answer true once magic and version matched; when the stream then ends short (a truncated
// file), `damaged` is set and the output is left empty, so that a partial package is never taken for a
// whole one. One thread at a time per device.
bool readWrappedPackage(QIODevice* device, QByteArray& bytes, bool* damaged = nullptr);
bool readWrappedPackageNames(QIODevice* device, QStringList& names, bool* damaged = nullptr);

} // namespace Qvx
