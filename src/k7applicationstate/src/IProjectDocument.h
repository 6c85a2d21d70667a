#pragma once

#include "k7applicationstate/src/ProjectEntry.h"

#include <QString>

namespace Qvx {

class AbstractArchive;
class Object;
class ResourceList;

// What a module keeps of its state in the project file. The project saves, relocates and asks for
// modifications only through this interface, in registration order; it keeps plain pointers, so a
// document unregisters itself (K7PaintProject::removeDocument) before it is destroyed.
//
// Every call comes from the main thread.
class IProjectDocument
{
public:
    enum ModificationState : int
    {
        NotModified = 0,
        Modified = 1,
        // Written by an incremental save, but not a change the user is asked about.
        ModifiedSilently = 2,
    };

    IProjectDocument();
    virtual ~IProjectDocument();

    // Translated display name, listed in the unsaved-changes question and in error messages.
    virtual QString documentName() const = 0;
    // A ModificationState; any other value counts as NotModified.
    virtual int isModified() const = 0;
    // Writes the document's entries into `destination`; may read from `source`, the current archive.
    virtual void save(const AbstractArchive* source, AbstractArchive* destination) = 0;
    // The template form of the document; nothing by default.
    virtual void saveAsTemplate(AbstractArchive* destination, ResourceList* resources, const Object& material);
    // Re-binds the document to the archive that now holds the saved project and records the saved state.
    virtual void markSaved(AbstractArchive* archive) = 0;

    // Entry helpers: `name` is relative to the archive's root. The first and last throw
    // save_document_error, findEntry throws relocate_document_error.
    static ProjectEntry createEntry(AbstractArchive* archive, const QString& name);
    static void findEntry(const AbstractArchive* archive, const QString& name);
    static ProjectEntry openEntry(const AbstractArchive* archive, const QString& name);

    IProjectDocument(const IProjectDocument&) = delete;
    IProjectDocument& operator=(const IProjectDocument&) = delete;
};

} // namespace Qvx
