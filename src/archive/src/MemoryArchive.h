#pragma once

#include "archive/src/AbstractArchive.h"

#include <QByteArray>
#include <QString>

namespace Qvx {

// Entries held as byte arrays in memory ("memory:/<name>" roots). Devices write straight into the stored
// bytes; each device keeps the storage of its entry alive, so clearing or destroying the archive while a
// device is open is safe (that device's writes are then simply dropped).
class MemoryArchive : public AbstractArchive
{
public:
    explicit MemoryArchive(const QString& name);
    ~MemoryArchive() override;

    QByteArray data(const QString& path) const;
    void setData(const QString& path, const QByteArray& bytes);

protected:
    bool exists_(const QUrl& url) const override;
    QIODevice* open_(const QUrl& url, QIODevice::OpenMode mode) const override;
    bool close_(QIODevice* device) const override;
    void clear_() override;
    bool isReadOnly_(const QUrl& url) const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
