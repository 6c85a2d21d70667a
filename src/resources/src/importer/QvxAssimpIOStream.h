#pragma once

#include <QIODevice>
#include <assimp/IOStream.hpp>

namespace Qvx {

class AbstractArchive;

// A device an archive opened, as the importer reads and writes it; closing gives it back to the archive
// (an HDF5 archive stores what was written only then).
class QvxAssimpIOStream : public Assimp::IOStream
{
public:
    QvxAssimpIOStream(QIODevice* device, const AbstractArchive* archive);
    ~QvxAssimpIOStream() override;

    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    aiReturn Seek(size_t offset, aiOrigin origin) override;
    size_t Tell() const override;
    size_t FileSize() const override;
    void Flush() override;

private:
    QIODevice* device_;
    const AbstractArchive* archive_;
};

} // namespace Qvx
