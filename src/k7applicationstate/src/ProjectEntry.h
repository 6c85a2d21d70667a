#pragma once

#include "archive/src/ArchiveDevice.h"

#include <QString>

namespace Qvx {

class AbstractArchive;

// An entry of a project archive opened by a document, handed back to its archive when the handle goes.
// A write that the archive refuses to store must not count as saved, so `commit` reports it by throwing
// save_document_error; a handle that only goes out of scope leaves the refusal to its archive, which counts
// it where the running save looks (AbstractArchive::refusedWrites).
class ProjectEntry
{
public:
    ProjectEntry() = default;
    ProjectEntry(ArchiveDevice device, const QString& entryName, bool writing);
    ProjectEntry(ProjectEntry&& other) noexcept;
    ProjectEntry& operator=(ProjectEntry&& other) noexcept;
    ProjectEntry(const ProjectEntry&) = delete;
    ProjectEntry& operator=(const ProjectEntry&) = delete;
    ~ProjectEntry();

    QIODevice* device() const { return device_.device(); }
    QIODevice* operator->() const { return device_.device(); }
    bool isOpen() const { return device_.isOpen(); }
    // Hands the entry back to its archive; throws save_document_error when a written entry was not stored.
    void commit();

private:
    bool closeDevice();

    ArchiveDevice device_;
    QString entryName_;
    bool writing_ = false;
};

} // namespace Qvx
