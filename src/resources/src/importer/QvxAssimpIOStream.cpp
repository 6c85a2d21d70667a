/*
 * Adapts a Qt device to the stream calls Assimp makes, turning item counts into bytes and device
 * failures into 0 or aiReturn_FAILURE. Reading, writing and seeking go through the one device and
 * its position. Destruction hands the device back to the archive, so the archive must outlive the
 * stream.
 */
#include "resources/src/importer/QvxAssimpIOStream.h"

#include "archive/src/AbstractArchive.h"

namespace Qvx {

QvxAssimpIOStream::QvxAssimpIOStream(QIODevice* device, const AbstractArchive* archive)
    : device_(device)
    , archive_(archive)
{
}

QvxAssimpIOStream::~QvxAssimpIOStream()
{
    if (device_ && archive_)
        archive_->close(device_);
    device_ = nullptr;
}

size_t QvxAssimpIOStream::Read(void* buffer, size_t size, size_t count)
{
    // Guards the division below, which counts whole items only: 10 bytes read with size 4 return
    // 2.
    if (size == 0)
        return 0;
    const qint64 read = device_->read(static_cast<char*>(buffer), qint64(size * count));
    return read <= 0 ? 0 : size_t(read) / size;
}

size_t QvxAssimpIOStream::Write(const void* buffer, size_t size, size_t count)
{
    if (size == 0)
        return 0;
    const qint64 written = device_->write(static_cast<const char*>(buffer), qint64(size * count));
    return written <= 0 ? 0 : size_t(written) / size;
}

aiReturn QvxAssimpIOStream::Seek(size_t offset, aiOrigin origin)
{
    qint64 target = 0;
    switch (origin) {
    case aiOrigin_SET:
        target = qint64(offset);
        break;
    case aiOrigin_CUR:
        // With a 64-bit size_t a wrapped negative offset steps back here too: from position 10,
        // size_t(-4) leads to 6.
        target = device_->pos() + qint64(offset);
        break;
    case aiOrigin_END:
        // As Assimp's own file stream does (fseek with SEEK_END): a wrapped negative offset counts back.
        target = device_->size() + qint64(offset);
        break;
    default:
        return aiReturn_FAILURE;
    }
    return device_->seek(target) ? aiReturn_SUCCESS : aiReturn_FAILURE;
}

size_t QvxAssimpIOStream::Tell() const
{
    return size_t(device_->pos());
}

size_t QvxAssimpIOStream::FileSize() const
{
    return size_t(device_->size());
}

void QvxAssimpIOStream::Flush() { }

} // namespace Qvx
