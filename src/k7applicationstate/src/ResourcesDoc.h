#pragma once

#include "k7applicationstate/src/IProjectDocument.h"
#include "resources/src/Owner.h"

#include <QList>
#include <memory>

namespace Qvx {

class AbstractResource;
class ResourceContext;

// The document that holds the project's resources: it owns the resources imported into the project and
// keeps the project's resource list. Always the project's first document, so the resources are saved
// and re-bound before the documents that reference them.
class ResourcesDoc : public IProjectDocument
{
public:
    explicit ResourcesDoc(ResourceContext* context);
    ~ResourcesDoc() override;

    QString documentName() const override;
    int isModified() const override;
    void save(const AbstractArchive* source, AbstractArchive* destination) override;
    void markSaved(AbstractArchive* archive) override;

    // Reads the project's resource list from `archive`.
    void load(AbstractArchive* archive);
    // Keeps the resource; it counts as added since the last save.
    void addResource(Owner<AbstractResource> owner);
    QList<AbstractResource*> resources() const;
    // Releases every owner held: the resources are unregistered and deleted.
    void releaseResources();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
