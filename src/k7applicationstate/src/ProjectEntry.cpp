/*
 * Returns an archive entry through closeDevice, shared by commit, move assignment and the
 * destructor. Of these, commit alone turns a refused write into an exception.
 */
#include "k7applicationstate/src/ProjectEntry.h"

#include "k7applicationstate/src/ProjectDocumentErrors.h"

#include <utility>

namespace Qvx {

ProjectEntry::ProjectEntry(ArchiveDevice device, const QString& entryName, bool writing)
    : device_(std::move(device))
    , entryName_(entryName)
    , writing_(writing)
{
}

ProjectEntry::ProjectEntry(ProjectEntry&& other) noexcept
    : device_(std::move(other.device_))
    , entryName_(std::move(other.entryName_))
    , writing_(std::exchange(other.writing_, false))
{
}

ProjectEntry& ProjectEntry::operator=(ProjectEntry&& other) noexcept
{
    if (this != &other) {
        // The entry held so far is closed before its device is overwritten; its result is dropped,
        // since this operator cannot throw.
        closeDevice();
        device_ = std::move(other.device_);
        entryName_ = std::move(other.entryName_);
        writing_ = std::exchange(other.writing_, false);
    }
    return *this;
}

ProjectEntry::~ProjectEntry()
{
    closeDevice();
}

bool ProjectEntry::closeDevice()
{
    if (!device_.device())
        return true;
    const bool stored = device_.close();
    // A failed close matters for written entries only: a read entry gives true regardless.
    return stored || !writing_;
}

void ProjectEntry::commit()
{
    if (!closeDevice())
        throw save_document_error(QStringLiteral("Failed to store '%1'").arg(entryName_));
}

} // namespace Qvx
