#pragma once

#include "k7applicationstate/src/IProjectDocument.h"
#include "resources/src/Owner.h"
#include "resources/src/WeakRef.h"

#include <QList>
#include <memory>

namespace Qvx {

class AbstractResource;
class ResourceContext;
class ResourceList;

// The resources a project embeds: those listed in its "resources.toc" when it opens and those imported
// since. It writes them (their data under their version paths) and their list on save, re-points them at
// the new file afterwards and releases them when the project closes. Always the project's first document,
// so the resources are stored before the documents that reference them. Main thread only.
class ResourcesDoc : public IProjectDocument
{
public:
    static const QString& entryName(); // "resources.toc"

    explicit ResourcesDoc(ResourceContext* context);
    ~ResourcesDoc() override;

    QString documentName() const override;
    int isModified() const override;
    void save(const AbstractArchive* source, AbstractArchive* destination) override;
    void markSaved(AbstractArchive* archive) override;

    // Takes the resources listed in the archive's "resources.toc" (none without one).
    void load(AbstractArchive* archive);
    // Keeps the resource; the document is modified until the next save.
    WeakRef<AbstractResource> addResource(Owner<AbstractResource> owner);
    QList<AbstractResource*> resources() const;
    // Releases every resource held and forgets the pending ones.
    void clear();
    // Writes `list` as the archive's "resources.toc".
    static void saveResourceList(const ResourceList& list, AbstractArchive* archive);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
