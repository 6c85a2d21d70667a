/*
 * Keeps one reflected data object in memory and in step with a preset archive. A preset starts
 * from a factory or from a mounted archive; `validate` checks or decodes the data and settles the
 * version, then `doLoad` registers a resource context if there is none yet and instantiates the
 * resources listed in the archive. Saving runs as `enterReadWriteMode`, `save`,
 * `leaveReadWriteMode`, and `relocate` then moves the live preset over to the new archive. In
 * memory the resource URLs are absolute, while the encoded copy carries relative ones. The
 * resource context holds a raw pointer to the archive, so the two have to be changed together.
 */
#include "datapreset/src/DataPreset.h"

#include "archive/src/Hdf5Archive.h"
#include "archive/src/SubArchive.h"
#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/TranslatedValue.h"
#include "log/src/LogChannels.h"
#include "log/src/LogManager.h"
#include "paintdata/src/PaintDataResourceUrls.h"
#include "resources/src/DataUrlConverter.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceList.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/ResourcesManager.h"

#include <QBuffer>
#include <QIODevice>
#include <QUuid>
#include <atomic>
#include <sstream>
#include <vector>

namespace Qvx {

namespace {

const LogChannel& kChannel = LogChannels::dataPreset();

// A preset's own archive is read-only until a save switches it: a mode that can still become writable.
AbstractArchive::AccessMode presetMode(AbstractArchive::AccessMode asked)
{
    return asked == AbstractArchive::ReadWrite ? AbstractArchive::ReadWrite : AbstractArchive::ReadWriteSuspended;
}

QUrl archiveRootOf(const ResourceUrl& url)
{
    return url.toArchiveUrl();
}

// Every resource URL below the root's preset object through one converter; the object's context is the
// converter's source.
void convertMember(const Object& root, const QString& memberName, DataUrlConverter& converter)
{
    // A member that is absent or null is skipped, so callers may pass a root that has no preset
    // object yet.
    const Object member = root.getObject(memberName.toStdString());
    if (member.isValid())
        PaintData::convertResourceUrls(member, converter);
}

// The archive's table already lists exactly these resources: writing it again would change the file for
// nothing.
bool holdsResourceList(const AbstractArchive& archive, const ResourceList& list)
{
    // Compares encoded bytes rather than entries, so the same resources written in another order
    // count as different and the table is written again. A missing table also answers false.
    QIODevice* stored = archive.open(QUrl(PresetEntries::resourcesToc), QIODevice::ReadOnly);
    if (!stored)
        return false;
    const QByteArray bytes = stored->readAll();
    archive.close(stored);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    list.writeResourceList(&buffer);
    return buffer.data() == bytes;
}

QByteArray bytesOf(const std::ostringstream& out)
{
    const std::string bytes = out.str();
    // The length is passed explicitly because encoded data may contain zero bytes, at which a
    // plain C string conversion would stop.
    return QByteArray(bytes.data(), int(bytes.size()));
}

} // namespace

namespace {
// With its terminating zero: the bare 40 characters are a different version.
constexpr char kComputePresetVersionText[] = "compute_preset_version_at_initialization";
} // namespace

// `sizeof` counts the terminator: 40 characters plus 1 gives 41. `fromRawData` does not copy, so
// the text must have static lifetime.
const QByteArray kComputePresetVersionAtLoad
    = QByteArray::fromRawData(kComputePresetVersionText, int(sizeof kComputePresetVersionText));
// A reference to the same object, so the marker is one value under either name when `validate`
// compares it with `version()`.
const QByteArray& DataPreset::computeVersionMarker = kComputePresetVersionAtLoad;

// State shared by the methods above the archive. Members that point at each other are tied by raw
// pointers, which is why the destructor releases them by hand in a fixed order.
struct DataPreset::Impl_
{
    explicit Impl_(DataPreset* self_, int creationKind_)
        : self(self_)
        , creationKind(creationKind_)
    {
    }

    // Gives a stored preset its context and its embedded resources. When there is no registry, no
    // root or no readable uuid it returns early and `resourceContext` stays null; `save` then
    // throws.
    void createResourceContext(ResourceContext* parent);
    // The listed resources not registered yet, made children of the preset and kept.
    void instantiateListed(const ResourceList& list);
    // Closes the archive of the resource context along with the preset's.
    void replaceArchive(std::unique_ptr<AbstractArchive> next);

    DataPreset* self;
    // Mutable because `readWriteLock` is const yet hands out a lock that callers modify.
    mutable QReadWriteLock lock;
    std::unique_ptr<AbstractArchive> archive;
    // Set only when a save goes to a place other than the preset's own archive. Its presence tells
    // `save` to leave the live data alone.
    std::unique_ptr<AbstractArchive> writeArchive;
    // Not owned here: the registry creates it, and the destructor asks the registry to remove it.
    ResourceContext* resourceContext = nullptr;
    std::unique_ptr<DataContext> data = std::make_unique<DataContext>();
    std::vector<Owner<AbstractResource>> embedded;
    std::atomic<bool> upgraded { false };
    uint64_t memorySize = 0;
    std::unique_ptr<ResourceMetaData> metaData;
    // Made anew by `validate`, and by `save` if still missing. It carries what reading learned
    // about the stored entries over to the next write.
    std::unique_ptr<PresetWriteCache> writeCache;
    // 1 for data made by a factory, 0 for data read from an archive. `validate` branches on it.
    const int creationKind;
};

void DataPreset::Impl_::createResourceContext(ResourceContext* parent)
{
    ResourcesManager_* registry = ResourcesManager_::instance();
    // Read straight from the context, since `data()` answers a null object until the resource
    // counts as loaded.
    Object root = data->root();
    if (!registry || !root.isValid())
        return;
    QByteArray uuid;
    try {
        const PaintData::ByteArray stored = root.getByteArray("uuid");
        uuid = QByteArray(stored.data(), int(stored.size()));
    } catch (const DataException& error) {
        logDebugError(kChannel) << __FILE__ << __LINE__ << error.what();
        return;
    }
    // The uuid names the context, so two presets with the same stored uuid, such as a file and its
    // copy loaded together, would claim one name. The later one gets a new uuid.
    if (!uuid.isEmpty() && registry->hasContext(QString::fromLatin1(uuid), true)) {
        logDebugWarning(kChannel) << QStringLiteral("UUID collision detected! %1").arg(QString::fromLatin1(uuid));
        uuid.clear();
    }
    if (uuid.isEmpty()) {
        uuid = newUuid();
        root.setPrimitive("uuid", Primitive(PaintData::ByteArray(uuid.begin(), uuid.end())));
        // A new identity is no change of the content: the stored entry still stands for the data, so a save
        // that changes nothing else writes no new main entry.
        if (archive && writeCache) {
            const auto record = writeCache->records.find(PresetWriteCache::keyOf(*archive));
            if (record != writeCache->records.end())
                record->hash = self->hash(root);
        }
    }
    // The context must exist and be the user data before the URL conversion below, because the
    // converter resolves against it.
    resourceContext = registry->createContext(QString::fromLatin1(uuid), archive.get(), 0, parent);
    data->setUserData(resourceContext);

    DataUrlConverter absolute(DataUrlConverter::ABSOLUTE_URLS);
    convertMember(root, self->memberName(), absolute);

    if (!archive)
        return;
    QIODevice* toc = archive->open(QUrl(PresetEntries::resourcesToc), QIODevice::ReadOnly);
    if (!toc)
        return;
    ResourceList list(resourceContext);
    list.readResourceList(toc);
    // The table is closed before any listed resource is instantiated, so the entry is not held
    // open while resources are created.
    archive->close(toc);
    instantiateListed(list);
}

void DataPreset::Impl_::instantiateListed(const ResourceList& list)
{
    std::vector<Owner<AbstractResource>> created;
    list.instantiate(created);
    for (Owner<AbstractResource>& resource : created) {
        resource->setParent(self);
        embedded.push_back(std::move(resource));
    }
}

void DataPreset::Impl_::replaceArchive(std::unique_ptr<AbstractArchive> next)
{
    // The context is redirected first: the assignment below destroys the old archive, and the
    // context would otherwise keep a dangling pointer.
    if (resourceContext)
        resourceContext->setArchive(next.get());
    archive = std::move(next);
}

DataPreset::DataPreset(const QString& name, const DataFactory& factory, ResourceContext* parent)
    : AbstractResource(name, computeVersionMarker)
    , impl_(std::make_unique<Impl_>(this, 1))
{
    setContext(parent);
    if (ResourcesManager_* registry = ResourcesManager_::instance()) {
        // Created before the factory runs, so that the factory already builds its data in a
        // context tied to the preset's resource context.
        impl_->resourceContext = registry->createContext(QString::fromLatin1(newUuid()), nullptr, 0, parent);
        impl_->data->setUserData(impl_->resourceContext);
    }
    // The root's uuid has to match the name of the resource context, so it is taken from there. A
    // fresh one is used only when no registry exists.
    const QByteArray uuid = impl_->resourceContext ? impl_->resourceContext->fullName(true).toLatin1() : newUuid();
    Object root = factory(*impl_->data); // an empty factory is the caller's fault: bad_function_call
    try {
        if (root.isValid()) {
            root.setPrimitive("uuid", Primitive(PaintData::ByteArray(uuid.begin(), uuid.end())));
            impl_->data->setRoot(root);
        }
    } catch (const DataException& error) {
        logDebugError(kChannel) << __FILE__ << __LINE__ << error.what();
    }
}

DataPreset::DataPreset(const QString& name, const ResourceUrl& url, ResourceContext* parent, const QByteArray& version)
    : AbstractResource(name, version)
    , impl_(std::make_unique<Impl_>(this, 0))
{
    setContext(parent);
    // A failed mount leaves the archive null without an error here; `validate` then answers false.
    impl_->archive = openArchive(url, AbstractArchive::ReadOnly);
}

DataPreset::~DataPreset()
{
    // Order matters: the embedded resources go while their context and archive still exist, then
    // the context that points at the archive, then the data whose user data was that context, and
    // the archives last.
    impl_->embedded.clear();
    if (impl_->resourceContext) {
        if (ResourcesManager_* registry = ResourcesManager_::instance())
            registry->removeContext(impl_->resourceContext);
    }
    impl_->writeCache.reset();
    impl_->metaData.reset();
    impl_->data.reset();
    impl_->writeArchive.reset();
    impl_->archive.reset();
}

Object DataPreset::data() const
{
    return isLoaded() ? impl_->data->root() : Object();
}

QUrl DataPreset::archiveUrl() const
{
    return impl_->archive ? impl_->archive->url() : QUrl();
}

bool DataPreset::isUpgraded() const
{
    return impl_->upgraded.load();
}

ResourceContext* DataPreset::presetResourceContext() const
{
    return impl_->resourceContext;
}

Object DataPreset::instantiate(DataContext* target)
{
    const Object root = data();
    if (!root.isValid())
        return Object();
    try {
        Object copy = root.getObject(memberName().toStdString()).clone(target);
        prepareInstance(copy);
        return copy;
    } catch (const DataException& error) {
        logDebugError(kChannel) << __FILE__ << __LINE__ << error.what();
        return Object();
    }
}

// With a null `target` the returned object lives in `created`, so the caller must keep that
// context as long as it uses the object. `created` is filled even when the copy fails, and is left
// untouched when a target is given.
Object DataPreset::instantiate(DataPreset& preset, DataContext* target, std::unique_ptr<DataContext>& created)
{
    if (target)
        return preset.instantiate(target);
    created = std::make_unique<DataContext>();
    const Object copy = preset.instantiate(created.get());
    if (copy.isValid())
        created->setRoot(copy);
    return copy;
}

void DataPreset::setData(const Object& object)
{
    Object root = impl_->data->root();
    if (!isValidData(object, root))
        return;
    try {
        Object copy = object.clone(impl_->data.get());
        prepareData(copy);
        root.setObject(memberName().toStdString(), copy);
        // The archive is passed as null on purpose: its main entry still holds the previous data,
        // and a version taken from those bytes would not change with the new object.
        setVersion(computeVersion(nullptr, root));
        collectMetaData(
            root, [this](const ResourceMetaData::Key& key, const QVariant& value) { setMetaData(key, value); });
        if (ResourcesManager_* registry = ResourcesManager_::instance())
            registry->notifyUpdated(this);
    } catch (const DataException& error) {
        logDebugError(kChannel) << __FILE__ << __LINE__ << error.what();
    }
}

void DataPreset::saveTo(const ResourceUrl& url)
{
    saveTo({}, url);
}

void DataPreset::saveTo(const QList<QRegularExpression>& excludedMetaData, const ResourceUrl& url)
{
    // An empty URL falls back to the preset's own archive. With neither, the target stays null.
    const ResourceUrl target = url.isNull() && impl_->archive ? ResourceUrl(impl_->archive->url(), nullptr) : url;
    ResourceSaveOptions options;
    options.excludedMetaData = excludedMetaData;
    saveAs(target, options);
    relocate(target);
}

uint64_t DataPreset::contentHash(const Object& root, const QString& memberName)
{
    static const QStringList excluded { QStringLiteral("*/uid") };
    try {
        // Hashing works on a clone because the URL conversion rewrites the object in place.
        // Relative URLs and the skipped uids make two copies of a preset in different archives
        // hash alike when nothing else differs.
        const Object copy = root.getObject(memberName.toStdString()).clone();
        DataUrlConverter relative(DataUrlConverter::REBASED_RELATIVE_URLS);
        PaintData::convertResourceUrls(copy, relative);
        return copy.hash(excluded, 1);
    } catch (const DataException& error) {
        logDebugError(kChannel) << __FILE__ << __LINE__ << error.what();
        return 0;
    }
}

QByteArray DataPreset::computeVersion(const AbstractArchive* archive, const Object& root, const PresetWriter& writer,
    const QString& fileType, const QString& memberName)
{
    // Stored bytes win over the given root, so the root is encoded only when there is no archive
    // or its main entry does not open.
    if (archive) {
        if (QIODevice* entry = archive->open(QUrl(PresetEntries::mainData), QIODevice::ReadOnly)) {
            const QByteArray bytes = entry->readAll();
            archive->close(entry);
            return versionString(bytes, fileType);
        }
    }
    // The live root keeps its absolute URLs; only this copy is made relative. The copy takes over
    // the user data as the converter needs the resource context to resolve URLs.
    const std::unique_ptr<DataContext> copy = root.cloneAsContext();
    copy->setUserData(root.context() ? root.context()->userData() : nullptr);
    DataUrlConverter relative(DataUrlConverter::REBASED_RELATIVE_URLS);
    convertMember(copy->root(), memberName, relative);
    std::ostringstream out;
    writer(out, copy->root());
    return versionString(bytesOf(out), fileType);
}

QByteArray DataPreset::versionString(const QByteArray& bytes, const QString& fileType)
{
    return contentVersion(bytes) + '.' + fileType.toUtf8();
}

std::unique_ptr<AbstractArchive> DataPreset::openArchive(const ResourceUrl& url, AbstractArchive::AccessMode mode)
{
    const QUrl root = archiveRootOf(url);
    if (root.isEmpty())
        return nullptr;
    AbstractArchive* enclosing = AbstractArchive::archiveForUrl(root);
    if (auto* project = dynamic_cast<Hdf5Archive*>(enclosing)) {
        // A preset kept inside a project writes through the project, and shares its resource copies.
        auto view = std::make_unique<SubArchive>(root, project, AbstractArchive::ReadWrite);
        if (!view->mount())
            return nullptr;
        view->addLink(QStringLiteral("resources"));
        return view;
    }
    // A read-write request is lowered when the enclosing archive forbids writing. `presetMode`
    // then turns read-only into ReadWriteSuspended, so the archive still mounts but not in write
    // mode.
    if (mode == AbstractArchive::ReadWrite && enclosing
        && (enclosing->accessMode() == AbstractArchive::ReadOnly || !enclosing->isWritable(root)))
        mode = AbstractArchive::ReadOnly;
    auto file = std::make_unique<Hdf5Archive>(root, presetMode(mode));
    if (!file->mount())
        return nullptr;
    return file;
}

QByteArray DataPreset::newUuid()
{
    const ResourcesManager_* registry = ResourcesManager_::instance();
    while (true) {
        const QString text = QUuid::createUuid().toString();
        // `toString` gives 38 characters with braces; `mid(1, 36)` drops the first and the last.
        const QString uuid = text.mid(1, text.size() - 2);
        if (!registry || !registry->hasContext(uuid, true))
            return uuid.toLatin1();
    }
}

// Settles data first, then the version, then calls `onDataLoaded`, so the hook can rely on both.
// Any false return comes before the hook.
bool DataPreset::validate()
{
    impl_->writeCache = std::make_unique<PresetWriteCache>();
    impl_->writeCache->currentVersion = currentVersion();
    if (impl_->creationKind == 1) {
        impl_->memorySize = 100;
        const Object root = impl_->data->root();
        if (!root.isValid())
            return false;
        try {
            if (!isValidData(root.getObject(memberName().toStdString()), root))
                return false;
        } catch (const DataException& error) {
            logDebugError(kChannel) << __FILE__ << __LINE__ << error.what();
            return false;
        }
    } else {
        if (!impl_->archive)
            return false;
        // The local variable `read` hides the method of that name, hence `this->read` in the
        // lambda. The cache is filled with what was found, for use by the next save.
        PresetReadResult read = readPresetData(
            *impl_->writeCache, *impl_->archive, [this](std::istream& in) { return readVersion(in); },
            [this](std::istream& in) { return this->read(in); }, [this](const Object& o) { return hash(o); });
        if (!read.found) {
            const QUrl where = resourceUrl().absolute().adjusted(QUrl::RemoveQuery);
            logError(kChannel, tr("Invalid preset %1").arg(where.toString()));
            return false;
        }
        impl_->upgraded.store(read.updated);
        impl_->memorySize = uint64_t(read.size);
        // On a first load the resource context is still null and `createResourceContext` sets it
        // later. On a reload it already exists and `doLoad` does nothing, so the new data must be
        // tied to it here.
        read.context->setUserData(impl_->resourceContext);
        impl_->data = std::move(read.context);
    }
    const Object root = impl_->data->root();
    // Only the marker is replaced; a version given by the caller is kept as it is, without
    // comparing it to the data.
    if (version() == computeVersionMarker)
        setVersion(computeVersion(impl_->archive.get(), root));
    onDataLoaded(root);
    if (impl_->creationKind == 1) {
        collectMetaData(
            root, [this](const ResourceMetaData::Key& key, const QVariant& value) { setMetaData(key, value); });
    }
    return true;
}

void DataPreset::doLoad()
{
    // A preset made in memory usually has its context from the constructor, and a reloaded one
    // from its first load, so neither registers twice.
    if (!impl_->resourceContext)
        impl_->createResourceContext(context());
}

void DataPreset::doUnload()
{
    // The resources are unloaded but stay in the list and in the context, so a later load needs no
    // new instantiation. Each is unloaded under its own write lock.
    for (Owner<AbstractResource>& resource : impl_->embedded) {
        if (!resource->isLoaded())
            continue;
        resource->tryLockForWrite(-1);
        resource->unload();
        resource->unlock();
    }
}

uint64_t DataPreset::computeMemorySize() const
{
    return impl_->memorySize;
}

QReadWriteLock* DataPreset::readWriteLock() const
{
    return &impl_->lock;
}

// Picks the archive `save` writes to. Saving in place switches the preset's own archive to write
// mode; any other target, or a preset with no archive, opens a separate `writeArchive`.
bool DataPreset::enterReadWriteMode(const ResourceUrl& target)
{
    const QUrl own = impl_->archive ? impl_->archive->url() : QUrl();
    const QUrl where = target.isNull() ? own : archiveRootOf(target);
    if (!impl_->archive || where != own) {
        // Closed before the next is opened, so a leftover write archive cannot still hold the same
        // file.
        impl_->writeArchive.reset();
        impl_->writeArchive = openArchive(ResourceUrl(where, nullptr), AbstractArchive::ReadWrite);
        return impl_->writeArchive && impl_->writeArchive->isWritableNow();
    }
    const AbstractArchive* enclosing = AbstractArchive::archiveForUrl(where);
    if (!enclosing || enclosing->isWritable(where))
        impl_->archive->setAccessMode(AbstractArchive::ReadWrite);
    return impl_->archive->isWritableNow();
}

void DataPreset::leaveReadWriteMode(const ResourceUrl&)
{
    if (impl_->archive)
        impl_->archive->setAccessMode(AbstractArchive::ReadWriteSuspended);
    impl_->writeArchive.reset();
}

void DataPreset::save(const ResourceUrl&, const QString&)
{
    // The method's parameters are unused: the target was chosen by `enterReadWriteMode`, which
    // must have run before.
    AbstractArchive* target = impl_->writeArchive ? impl_->writeArchive.get() : impl_->archive.get();
    if (!target)
        throw save_resource_error("can't save preset to null archive");
    const Object root = data();
    const std::string member = memberName().toStdString();
    if (!root.isValid() || !root.getObject(member).isValid())
        throw save_resource_error("can't save invalid preset data");
    if (!impl_->resourceContext)
        throw save_resource_error("can't save preset with null resources context");

    // Everything is converted and encoded from a copy, so an exception on the way out leaves the
    // live data with its absolute URLs.
    std::unique_ptr<DataContext> copy = root.cloneAsContext();
    copy->setUserData(impl_->resourceContext);
    // The resources the data uses go first, so that a saved table never names a copy that is missing.
    ResourceList used(impl_->resourceContext);
    {
        DataUrlConverter relative(DataUrlConverter::REBASED_RELATIVE_URLS);
        // With an archive and a collector set, one pass both makes the URLs relative to the target
        // and gathers the resources for the table.
        relative.setArchive(target);
        relative.setCollector(&used);
        convertMember(copy->root(), memberName(), relative);
    }
    if (!used.isEmpty() && !holdsResourceList(*target, used)) {
        QIODevice* toc = target->open(QUrl(PresetEntries::resourcesToc), QIODevice::WriteOnly);
        bool stored = false;
        if (toc) {
            used.writeResourceList(toc);
            // The result of closing counts, not only that of opening: a table whose close fails is
            // treated as not saved, and the main data is not written after it.
            stored = target->close(toc);
        }
        if (!stored) {
            logError(kChannel, tr("Can't save preset %1 toc").arg(name()));
            throw save_resource_error("failed to create preset toc file");
        }
    }
    if (!impl_->writeCache) {
        impl_->writeCache = std::make_unique<PresetWriteCache>();
        impl_->writeCache->currentVersion = currentVersion();
    }
    const bool written = writePresetData(
        *impl_->writeCache, copy->root(), impl_->archive.get(), *target,
        [this](std::ostream& out, const Object& o) { write(out, o); }, [this](const Object& o) { return hash(o); });
    if (!written) {
        logError(kChannel, tr("Can't save preset %1").arg(name()));
        throw save_resource_error("failed to save preset data");
    }
    // When writing elsewhere the preset still belongs to its old archive. Moving it over is the
    // work of `relocate`, which `saveTo` calls next.
    if (impl_->writeArchive)
        return;

    impl_->upgraded.store(false);
    DataUrlConverter absolute(DataUrlConverter::ABSOLUTE_URLS);
    convertMember(copy->root(), memberName(), absolute);
    // The saved copy, made absolute again, becomes the live data. Objects obtained from `data()`
    // earlier belong to the previous context.
    impl_->data = std::move(copy);
    // Resources that the data began to use since loading are registered first, so the loop below
    // also points them at the archive.
    impl_->instantiateListed(used);
    for (Owner<AbstractResource>& resource : impl_->embedded) {
        if (used.contains(resource.get()))
            resource->relocateToArchive(impl_->archive.get());
    }
}

void DataPreset::fileType(QString& suffix, QString& typeName) const
{
    suffix = presetFileType();
    typeName = QString();
}

void DataPreset::relocate(const ResourceUrl& location)
{
    const Object root = data();
    const std::string member = memberName().toStdString();
    if (!root.isValid() || !root.getObject(member).isValid())
        throw relocate_resource_error("can't relocate invalid preset data");
    const QUrl where = archiveRootOf(location);
    // Compared by archive root, so a location naming the same archive counts as not moved even if
    // the URL differs otherwise.
    const bool moved = !impl_->archive || where != impl_->archive->url();
    impl_->upgraded.store(false);
    if (!moved || !impl_->resourceContext) {
        // The old archive is closed in a call of its own. In a single call the argument would be
        // opened while the old archive was still held, giving two open archives on one file.
        impl_->replaceArchive(nullptr);
        impl_->replaceArchive(openArchive(location, AbstractArchive::ReadOnly));
        return;
    }

    // Checked on a copy first: a relocation that fails leaves the data as it was.
    ResourceList used(impl_->resourceContext);
    {
        const std::unique_ptr<DataContext> probe = root.cloneAsContext();
        probe->setUserData(impl_->resourceContext);
        DataUrlConverter rebased(DataUrlConverter::REBASED_ABSOLUTE_URLS);
        rebased.setCollector(&used);
        convertMember(probe->root(), memberName(), rebased);
    }
    std::unique_ptr<AbstractArchive> next = openArchive(location, AbstractArchive::ReadOnly);
    // Each embedded resource must still be used by the data and have its copy in the new archive.
    // One failure throws before the live URLs, the context or the resources are touched.
    for (const Owner<AbstractResource>& resource : impl_->embedded) {
        if (!used.contains(resource.get()))
            throw relocate_resource_error("can't relocate data preset with outdated resources");
        const ResourceUrl copyUrl = resource->resourceUrl().versionDataUrl(next.get());
        if (!next || !copyUrl.exists()) {
            const QUrl missing = next ? copyUrl.toArchiveUrl() : where;
            throw relocate_resource_error(missing.toString().toStdString());
        }
    }

    // No collector this time: `used` was already filled by the pass over the probe.
    DataUrlConverter rebased(DataUrlConverter::REBASED_ABSOLUTE_URLS);
    convertMember(root, memberName(), rebased);
    // The context and the resources get the raw pointer while `next` still owns the archive.
    // Moving the unique pointer at the end keeps that address valid, and the old archive lives
    // until then.
    impl_->resourceContext->setArchive(next.get());
    for (Owner<AbstractResource>& resource : impl_->embedded)
        resource->relocateToArchive(next.get());
    impl_->instantiateListed(used);
    impl_->replaceArchive(std::move(next));
}

ResourceMetaData* DataPreset::metaDataStore()
{
    // Made on first use with the version of that moment, so the version should be settled before
    // anyone asks for the store.
    if (!impl_->metaData)
        impl_->metaData = std::make_unique<ResourceMetaData>(version());
    return impl_->metaData.get();
}

ResourceUrl DataPreset::fileUrl(const ResourceUrl& hint) const
{
    QUrl base = hint.isNull() ? (impl_->archive ? impl_->archive->url() : QUrl()) : archiveRootOf(hint);
    if (base.isEmpty())
        return ResourceUrl();
    // A path of "/a/b" becomes "/a/b/preset.bin", and "/a/b/" gives the same result because no
    // second slash is added.
    QString path = base.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    base.setPath(path + PresetEntries::mainData);
    return ResourceUrl(base, nullptr);
}

bool DataPreset::isWritable() const
{
    if (!impl_->archive)
        return false;
    const QUrl root = impl_->archive->url();
    // The enclosing archive decides when there is one; the preset's own archive is asked only when
    // it stands alone.
    if (const AbstractArchive* enclosing = AbstractArchive::archiveForUrl(root))
        return enclosing->isWritable(root);
    return impl_->archive->isWritable();
}

void DataPreset::saveSubResourcesMetaData(const QList<QRegularExpression>& excluded)
{
    // Reaches only the embedded resources; the preset's own meta data is not written here.
    for (Owner<AbstractResource>& resource : impl_->embedded)
        resource->saveMetaData(excluded);
}

} // namespace Qvx
