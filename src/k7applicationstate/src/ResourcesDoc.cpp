#include "k7applicationstate/src/ResourcesDoc.h"

#include "resources/src/AbstractResource.h"

#include <QCoreApplication>
#include <vector>

namespace Qvx {

struct ResourcesDoc::Impl_
{
    ResourceContext* context = nullptr;
    std::vector<Owner<AbstractResource>> owners;
    int addedSinceSave = 0;
};

ResourcesDoc::ResourcesDoc(ResourceContext* context)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
}

ResourcesDoc::~ResourcesDoc()
{
    releaseResources();
}

QString ResourcesDoc::documentName() const
{
    return QCoreApplication::translate("Qvx::ResourcesDoc", "Resources");
}

int ResourcesDoc::isModified() const
{
    return impl_->addedSinceSave > 0 ? Modified : NotModified;
}

void ResourcesDoc::save(const AbstractArchive*, AbstractArchive*) { }

void ResourcesDoc::markSaved(AbstractArchive*)
{
    impl_->addedSinceSave = 0;
}

void ResourcesDoc::load(AbstractArchive*) { }

void ResourcesDoc::addResource(Owner<AbstractResource> owner)
{
    if (!owner)
        return;
    impl_->owners.push_back(std::move(owner));
    ++impl_->addedSinceSave;
}

QList<AbstractResource*> ResourcesDoc::resources() const
{
    QList<AbstractResource*> list;
    for (const Owner<AbstractResource>& owner : impl_->owners)
        list.append(owner.get());
    return list;
}

void ResourcesDoc::releaseResources()
{
    // Newest first: a later resource may stand on an earlier one.
    while (!impl_->owners.empty())
        impl_->owners.pop_back();
}

} // namespace Qvx
