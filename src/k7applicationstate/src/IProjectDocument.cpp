/*
 * Gives documents their shared way to reach entries of a project archive, turning failures into
 * exceptions that name the entry. createEntry and openEntry wrap an opened device in a
 * ProjectEntry, while findEntry only checks that the entry exists and opens nothing.
 */
#include "k7applicationstate/src/IProjectDocument.h"

#include "archive/src/AbstractArchive.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"

#include <QUrl>

namespace Qvx {

namespace {
QString archiveText(const AbstractArchive* archive)
{
    // Lets an error message be built even when the missing archive is the error.
    return archive ? archive->url().toString() : QStringLiteral("null archive");
}
} // namespace

IProjectDocument::IProjectDocument() = default;

IProjectDocument::~IProjectDocument() = default;

void IProjectDocument::saveAsTemplate(AbstractArchive*, ResourceList*, const Object&) { }

ProjectEntry IProjectDocument::createEntry(AbstractArchive* archive, const QString& name)
{
    // Without an archive the device stays unopened, so a null archive and a failed open end in the
    // same exception.
    ArchiveDevice device;
    if (archive)
        device = ArchiveDevice(archive, QUrl(name), QIODevice::WriteOnly);
    if (!device.isOpen())
        throw save_document_error(QStringLiteral("Failed to create '%1' in '%2'").arg(name, archiveText(archive)));
    return ProjectEntry(std::move(device), name, true);
}

void IProjectDocument::findEntry(const AbstractArchive* archive, const QString& name)
{
    if (!archive || !archive->exists(QUrl(name)))
        throw relocate_document_error(QStringLiteral("Can't find '%1' in '%2'").arg(name, archiveText(archive)));
}

ProjectEntry IProjectDocument::openEntry(const AbstractArchive* archive, const QString& name)
{
    ArchiveDevice device;
    if (archive)
        device = ArchiveDevice(archive, QUrl(name), QIODevice::ReadOnly);
    if (!device.isOpen())
        throw save_document_error(QStringLiteral("Failed to open '%1'").arg(name));
    return ProjectEntry(std::move(device), name, false);
}

} // namespace Qvx
