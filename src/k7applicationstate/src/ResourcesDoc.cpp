/*
 * Keeps a project's embedded resources alive while it is open and carries them through each save.
 * Resources come in from the archive's table or one by one through `addResource`; only the latter
 * are noted as pending, and a non-empty pending list is what makes the document modified. A save
 * writes each stored resource and then the table; `markSaved` afterwards moves the live resources
 * over to the new archive and empties the pending list. Resources marked outdated stay held but
 * are left out of both steps.
 */
#include "k7applicationstate/src/ResourcesDoc.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceList.h"
#include "resources/src/ResourceSaveOptions.h"

#include <QCoreApplication>
#include <QUrl>
#include <vector>

namespace Qvx {

struct ResourcesDoc::Impl_
{
    ResourceContext* context = nullptr;
    std::vector<Owner<AbstractResource>> held;
    // Raw pointers to resources owned by `held`, so they must be dropped no later than their
    // owners.
    QList<AbstractResource*> pending;

    // Held resources that the project stores: those not marked outdated (cleaned away).
    QList<AbstractResource*> stored() const
    {
        QList<AbstractResource*> list;
        for (const Owner<AbstractResource>& owner : held)
            if (owner && !owner->isOutdated())
                list.append(owner.get());
        return list;
    }
};

const QString& ResourcesDoc::entryName()
{
    static const QString name = QStringLiteral("resources.toc");
    return name;
}

ResourcesDoc::ResourcesDoc(ResourceContext* context)
    : impl_(std::make_unique<Impl_>())
{
    impl_->context = context;
}

ResourcesDoc::~ResourcesDoc()
{
    // Called explicitly because a vector promises no order when it destroys its elements, while
    // `clear` releases from the back.
    clear();
}

QString ResourcesDoc::documentName() const
{
    return QCoreApplication::translate("ResourcesDoc", "Resources");
}

int ResourcesDoc::isModified() const
{
    return impl_->pending.isEmpty() ? NotModified : Modified;
}

void ResourcesDoc::load(AbstractArchive* archive)
{
    ResourceList list(impl_->context);
    if (archive && archive->exists(QUrl(entryName()))) {
        ArchiveDevice device(archive, QUrl(entryName()), QIODevice::ReadOnly);
        list.readResourceList(device.device());
    }
    // Restored resources are added to those already held and, coming from the file, do not count
    // as changes.
    for (Owner<AbstractResource>& owner : list.restoreResources())
        if (owner)
            impl_->held.push_back(std::move(owner));
    impl_->pending.clear();
}

void ResourcesDoc::save(const AbstractArchive*, AbstractArchive* destination)
{
    const QList<AbstractResource*> stored = impl_->stored();
    for (AbstractResource* resource : stored)
        resource->saveCopyToArchive(destination, ResourceSaveOptions());
    ResourceList list(impl_->context);
    list.addAll(stored, 1);
    saveResourceList(list, destination);
}

void ResourcesDoc::markSaved(AbstractArchive* archive)
{
    const QList<AbstractResource*> stored = impl_->stored();
    // A project that embeds nothing may have no table (an older file saved incrementally).
    if (!stored.isEmpty() || (archive && archive->exists(QUrl(entryName()))))
        findEntry(archive, entryName());
    for (AbstractResource* resource : stored)
        resource->relocateToArchive(archive);
    impl_->pending.clear();
}

WeakRef<AbstractResource> ResourcesDoc::addResource(Owner<AbstractResource> owner)
{
    if (!owner)
        return {};
    // The weak reference and the raw pointer are both taken before the move hands the resource
    // over to `held`.
    WeakRef<AbstractResource> added = owner.weakRef();
    impl_->pending.append(owner.get());
    impl_->held.push_back(std::move(owner));
    return added;
}

// Outdated resources are included here, unlike in what a save writes.
QList<AbstractResource*> ResourcesDoc::resources() const
{
    QList<AbstractResource*> list;
    for (const Owner<AbstractResource>& owner : impl_->held)
        list.append(owner.get());
    return list;
}

void ResourcesDoc::clear()
{
    impl_->pending.clear();
    // Newest first: a later resource may stand on an earlier one.
    while (!impl_->held.empty())
        impl_->held.pop_back();
}

void ResourcesDoc::saveResourceList(const ResourceList& list, AbstractArchive* archive)
{
    ProjectEntry entry = createEntry(archive, entryName());
    list.writeResourceList(entry.device());
    // Reached only once the whole list is written, so an exception on the way leaves the entry
    // uncommitted.
    entry.commit();
}

} // namespace Qvx
