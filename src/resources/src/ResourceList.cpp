/*
 * Records resources as context-relative URL texts grouped by class name, streams that map to and
 * from a device, and makes resources from the texts again. add fills the map and contains looks
 * texts up in it; both restoring entry points go through restore, which finds a procedure per
 * class in a table shared by all lists and guarded by its own mutex. The list itself takes no lock
 * for its entries, so calls on one list must not overlap when one of them changes it.
 */
#include "resources/src/ResourceList.h"

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QDataStream>
#include <QIODevice>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <map>

namespace Qvx {

namespace {

const QString kImageClass = QStringLiteral("Qvx::ResourceImage");

// The content of a version lives in the context's archive at its version-data path.
Owner<AbstractResource> restoreImage(const QString& urlText, ResourceContext* context)
{
    const ResourceUrl url(urlText, context);
    if (!context || !url.isValid() || url.version().isEmpty())
        return {};
    const ResourceUrl location = url.versionDataUrl(context->archive());
    if (location.isNull())
        return {};
    return ResourceImage::create(url.relativePath(), location.toArchiveUrl(), context, url.version());
}

struct RestoreTable
{
    QMutex mutex;
    std::map<QString, ResourceList::RestoreProcedure> procedures { { kImageClass, restoreImage } };
};

RestoreTable& restoreTable()
{
    // The local static is built once, on first use, even with several threads; after that each
    // access must hold the table's mutex.
    static RestoreTable table;
    return table;
}

// The text `add` records: the resource's name and version under the list's context, made relative to it.
QString recordedText(AbstractResource* self, const ResourceContext* context)
{
    const QString authority = context ? context->fullName() : QString();
    const ResourceUrl url = ResourceUrl::fromParts(authority, self->name(), self->version());
    return url.toContextRelative(context).toString();
}

} // namespace

ResourceList::ResourceList(ResourceContext* context)
    : context_(context)
{
}

void ResourceList::add(AbstractResource* resource, int mode)
{
    if (!resource)
        return;
    // Mode 0 records the resource whatever its state or context, mode 1 leaves out one that is
    // outdated or belongs to another context, and other modes record nothing.
    if (mode == 1) {
        if (resource->isOutdated() || resource->context() != context_)
            return;
    } else if (mode != 0) {
        return;
    }
    AbstractResource* self = resource->self();
    if (!self)
        return;
    entries_[QString::fromLatin1(self->metaObject()->className())].insert(recordedText(self, context_));
}

void ResourceList::addAll(const QList<AbstractResource*>& resources, int mode)
{
    for (AbstractResource* resource : resources)
        add(resource, mode);
}

bool ResourceList::contains(AbstractResource* resource) const
{
    AbstractResource* self = resource ? resource->self() : nullptr;
    if (!self)
        return false;
    const auto found = entries_.constFind(QString::fromLatin1(self->metaObject()->className()));
    if (found == entries_.constEnd())
        return false;
    return found->contains(self->resourceUrl().toContextRelative(context_).toString());
}

bool ResourceList::isEmpty() const
{
    return entries_.isEmpty();
}

void ResourceList::clear()
{
    entries_.clear();
}

void ResourceList::readResourceList(QIODevice* device)
{
    // Emptied before the checks and refilled only after a complete read, so a null device or a
    // damaged stream leaves an empty list rather than the old entries.
    entries_.clear();
    if (!device)
        return;
    QDataStream stream(device);
    Entries read;
    stream >> read; // Qt empties the map itself on a damaged stream
    if (stream.status() != QDataStream::Ok)
        return;
    entries_ = read;
}

void ResourceList::writeResourceList(QIODevice* device) const
{
    if (!device)
        throw save_resource_error("can't save resource list to null device");
    // No stream version is set here or in readResourceList, so both use Qt's default; setting one
    // means setting it in both.
    QDataStream stream(device);
    stream << entries_;
}

std::vector<Owner<AbstractResource>> ResourceList::restoreResources() const
{
    std::vector<Owner<AbstractResource>> restored;
    // Unlike instantiate, this does not look for resources that are already registered before
    // making them.
    restore(restorableClassNames(), false, restored);
    return restored;
}

void ResourceList::instantiate(std::vector<Owner<AbstractResource>>& created) const
{
    static const QStringList embeddable { kImageClass, QStringLiteral("Qvx::ResourceParticles"),
        QStringLiteral("Qvx::ResourceTavrelPackage") };
    restore(embeddable, true, created);
}

void ResourceList::restore(
    const QStringList& classNames, bool skipRegistered, std::vector<Owner<AbstractResource>>& restored) const
{
    for (auto it = entries_.constBegin(); it != entries_.constEnd(); ++it) {
        if (!classNames.contains(it.key()))
            continue;
        RestoreProcedure procedure;
        {
            // The procedure is copied under the mutex and called after its release: QMutex is not
            // recursive by default, so a procedure that calls setRestoreProcedure would otherwise
            // block itself.
            RestoreTable& table = restoreTable();
            QMutexLocker locker(&table.mutex);
            const auto found = table.procedures.find(it.key());
            if (found != table.procedures.end())
                procedure = found->second;
        }
        if (!procedure)
            continue;
        for (const QString& text : it.value()) {
            if (skipRegistered) {
                const ResourceUrl url = ResourceUrl::fromString(text, context_);
                if (!url.hasPlainVersion() || findResourceByUrl(url))
                    continue;
            }
            // An empty owner means the text could not be restored; it is dropped without a report,
            // so the result may be shorter than the list.
            if (Owner<AbstractResource> owner = procedure(text, context_))
                restored.push_back(std::move(owner));
        }
    }
}

const QStringList& ResourceList::restorableClassNames()
{
    static const QStringList names { QStringLiteral("Qvx::ResourceTavrelPackage"),
        QStringLiteral("Qvx::ResourceParticles"), kImageClass, QStringLiteral("Qvx::ResourceShader"),
        QStringLiteral("Qvx::ResourcePreset"), QStringLiteral("Qvx::SmartMask"),
        QStringLiteral("Qvx::ResourceLayersPreset") };
    return names;
}

// The new procedure replaces the one in the table, including the built-in one for images. An empty
// procedure switches its class off, since restore skips it; a class outside restorableClassNames
// is refused, because restoreResources would not ask for it.
bool ResourceList::setRestoreProcedure(const QString& className, RestoreProcedure procedure)
{
    if (!restorableClassNames().contains(className))
        return false;
    RestoreTable& table = restoreTable();
    QMutexLocker locker(&table.mutex);
    table.procedures[className] = std::move(procedure);
    return true;
}

} // namespace Qvx
