#include "k7applicationstate/src/ProjectEntry.h"

#include "k7applicationstate/src/ProjectDocumentErrors.h"

#include <atomic>
#include <utility>

namespace Qvx {

namespace {
std::atomic<int> g_refusedWrites { 0 };
} // namespace

int detail::refusedEntryWrites()
{
    return g_refusedWrites.load();
}

void detail::recordRefusedEntryWrite()
{
    ++g_refusedWrites;
}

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
        closeAndRecord();
        device_ = std::move(other.device_);
        entryName_ = std::move(other.entryName_);
        writing_ = std::exchange(other.writing_, false);
    }
    return *this;
}

ProjectEntry::~ProjectEntry()
{
    closeAndRecord();
}

bool ProjectEntry::closeAndRecord()
{
    if (!device_.device())
        return true;
    const bool stored = device_.close();
    if (!stored && writing_)
        detail::recordRefusedEntryWrite();
    return stored || !writing_;
}

void ProjectEntry::commit()
{
    if (!closeAndRecord())
        throw save_document_error(QStringLiteral("Failed to store '%1'").arg(entryName_));
}

} // namespace Qvx
