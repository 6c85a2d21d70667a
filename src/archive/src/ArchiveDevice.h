#pragma once

#include <QIODevice>
#include <QUrl>

namespace Qvx {

class AbstractArchive;

// A device opened by an archive, closed through that archive when the handle goes.
class ArchiveDevice
{
public:
    ArchiveDevice() = default;
    ArchiveDevice(AbstractArchive* archive, const QUrl& url, QIODevice::OpenMode mode);
    // Read-only use: a mode with the WriteOnly bit opens nothing.
    ArchiveDevice(const AbstractArchive* archive, const QUrl& url, QIODevice::OpenMode mode);
    ArchiveDevice(ArchiveDevice&& other) noexcept;
    ArchiveDevice& operator=(ArchiveDevice&& other) noexcept;
    ArchiveDevice(const ArchiveDevice&) = delete;
    ArchiveDevice& operator=(const ArchiveDevice&) = delete;
    ~ArchiveDevice();

    QIODevice* device() const { return device_; }
    bool isOpen() const { return device_ && device_->isOpen(); }
    // Hands the device back to its archive: true when what was written is stored (see AbstractArchive::close).
    bool close();

private:
    QIODevice* device_ = nullptr;
    const AbstractArchive* archive_ = nullptr;
};

} // namespace Qvx
