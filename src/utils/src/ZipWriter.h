#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

namespace Qvx {

// Writes a minimal ZIP archive (deflate, single disk, no ZIP64) onto an open output device: each file
// is compressed and written at once; the central directory follows in finish(), or at destruction.
// What the format cannot hold (more than 65535 entries, names over 65535 bytes, sizes or offsets of
// 4 GiB and more) is refused, and so is everything after a failed write; each refusal is logged on
// "ZipWriter". The device is neither closed nor deleted.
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

    // Writes the central directory; true when the whole archive was written. Later calls do nothing.
    bool finish();
    // No write has failed so far.
    bool isOk() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
