#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

namespace Qvx {

// Writes a minimal ZIP archive (deflate, single disk) onto an open output device: each file is read in
// blocks and deflated as it is read, so its size is bounded by the format, not by memory; the central
// directory follows in finish(), or at destruction. Past the classic limits (sizes or offsets of 4 GiB
// and more, 65535 entries and more) the ZIP64 records are written. Names over 65535 bytes are refused,
// and so is everything after a failed write or read; each refusal is logged on "ZipWriter". On a
// device that can seek, sizes and CRC are patched into the local header; otherwise a data descriptor
// follows each file. The device is neither closed nor deleted.
class ZipWriter
{
public:
    explicit ZipWriter(QIODevice* output);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Reads `source` to its end and stores it under `name` ("/" separates folders).
    bool addFile(const QString& name, QIODevice* source);
    bool addFile(const QString& name, const QByteArray& data);

    // zlib's level for the files added from now on: 0 (stored) to 9, -1 for zlib's default (the default).
    void setCompressionLevel(int level);

    // Writes the central directory; true when the whole archive was written. Later calls do nothing.
    bool finish();
    // No write has failed so far.
    bool isOk() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
