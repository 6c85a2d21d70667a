/*
 * Ties an open device to its archive, so that the device goes back through AbstractArchive::close
 * once, whether by close(), by assignment or by the destructor.
 */
#include "archive/src/ArchiveDevice.h"

#include "archive/src/AbstractArchive.h"

namespace Qvx {

ArchiveDevice::ArchiveDevice(AbstractArchive* archive, const QUrl& url, QIODevice::OpenMode mode)
    : archive_(archive)
{
    if (archive)
        device_ = archive->open(url, mode);
}

ArchiveDevice::ArchiveDevice(const AbstractArchive* archive, const QUrl& url, QIODevice::OpenMode mode)
    : archive_(archive)
{
    // ReadWrite contains the WriteOnly bit and is refused too; device_ then stays null.
    if (archive && !(mode & QIODevice::WriteOnly))
        device_ = archive->open(url, mode);
}

ArchiveDevice::ArchiveDevice(ArchiveDevice&& other) noexcept
    : device_(std::exchange(other.device_, nullptr))
    , archive_(std::exchange(other.archive_, nullptr))
{
}

ArchiveDevice& ArchiveDevice::operator=(ArchiveDevice&& other) noexcept
{
    if (this != &other) {
        // The device held so far goes back before its pointer is overwritten; whether it was
        // stored is not reported here.
        close();
        device_ = std::exchange(other.device_, nullptr);
        archive_ = std::exchange(other.archive_, nullptr);
    }
    return *this;
}

ArchiveDevice::~ArchiveDevice()
{
    close();
}

bool ArchiveDevice::close()
{
    // Both pointers are cleared afterwards, so a second call answers false: the result must be
    // taken from the first.
    const bool stored = archive_ && device_ ? archive_->close(device_) : false;
    device_ = nullptr;
    archive_ = nullptr;
    return stored;
}

} // namespace Qvx
