/*
 * Keeps an open project's archive, lock and resource context in step. The other constructors mount
 * an archive and delegate to the main one, which accepts null and leaves it to load() to report
 * the failure. setArchive installs an archive, points the resource context at it and takes the
 * lock, or turns the archive read only. Damage found while loading is collected so that
 * keepDamagedFile can freeze the file, and clean() asks for a full save after trimming. Registered
 * documents and data contexts are plain pointers, to be removed before they are deleted.
 */
#include "k7applicationstate/src/K7PaintProject.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "archive/src/MemoryArchive.h"
#include "data/src/DataContext.h"
#include "datautils/src/ResourcesTrimmer.h"
#include "k7applicationstate/src/IProjectDocument.h"
#include "k7applicationstate/src/ProjectFileNames.h"
#include "k7applicationstate/src/ProjectLog.h"
#include "k7applicationstate/src/ResourcesDoc.h"
#include "log/src/LogManager.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourcesManager.h"

#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QUrl>
#include <atomic>

namespace Qvx {

namespace {
std::atomic<int> g_projectCounter { 0 };

// Mounts only when needed: an archive that came through mounted() is tested again by the main
// constructor and is not mounted twice.
bool isMountedOrMounts(AbstractArchive* archive)
{
    return archive && (archive->isMounted() || archive->mount());
}

std::unique_ptr<AbstractArchive> mounted(std::unique_ptr<AbstractArchive> archive)
{
    if (!isMountedOrMounts(archive.get()))
        return nullptr;
    return archive;
}
} // namespace

// The folder test comes first, so a folder named "a.toc" is opened itself, while a file
// "/work/set/a.toc" opens "/work/set/".
std::unique_ptr<AbstractArchive> openArchive(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return mounted(std::make_unique<FileSystemArchive>(
            QUrl::fromLocalFile(info.absoluteFilePath() + QLatin1Char('/')), AbstractArchive::ReadOnly));
    if (info.suffix() == QLatin1String("toc"))
        return mounted(std::make_unique<FileSystemArchive>(
            QUrl::fromLocalFile(info.absolutePath() + QLatin1Char('/')), AbstractArchive::ReadOnly));
    return mounted(std::make_unique<Hdf5Archive>(
        QUrl::fromLocalFile(info.absoluteFilePath()), AbstractArchive::ReadWriteSuspended));
}

struct K7PaintProject::Impl_
{
    // Replaced together: the lock guards the file the archive reads.
    std::unique_ptr<AbstractArchive> archive;
    std::unique_ptr<QLockFile> lock;
    // Made by the resources manager and given back to it in the destructor; null without a
    // manager.
    ResourceContext* resourceContext = nullptr;
    std::unique_ptr<ResourcesDoc> resourcesDoc;
    QList<IProjectDocument*> documents;
    QList<DataContext*> dataContexts;
    QStringList damagedEntries; // required ones
    QString readOnlyReason;
    QString loadFailure;
    QString lastSaveError;
    ProjectSettings* settings = nullptr;
    bool forceFullSave = false;
};

// The order is fixed: setArchive hands the archive to the context, so the context must exist by
// then, and ResourcesDoc is built on it. Being registered here, the resources document comes first
// in documents().
K7PaintProject::K7PaintProject(std::unique_ptr<AbstractArchive> archive, ProjectSettings* settings)
    : impl_(std::make_unique<Impl_>())
{
    setObjectName(QStringLiteral("project"));
    impl_->settings = settings;
    if (!isMountedOrMounts(archive.get()))
        archive.reset();
    if (ResourcesManager_* manager = ResourcesManager_::instance())
        impl_->resourceContext
            = manager->createContext(QStringLiteral("project%1").arg(g_projectCounter++), archive.get(), 1);
    setArchive(std::move(archive));
    impl_->resourcesDoc = std::make_unique<ResourcesDoc>(impl_->resourceContext);
    addDocument(impl_->resourcesDoc.get());
}

K7PaintProject::K7PaintProject(const QString& templatePath, ProjectSettings* settings, FromTemplate)
    : K7PaintProject(mounted(std::make_unique<Hdf5Archive>(
                         QUrl::fromLocalFile(QFileInfo(templatePath).absoluteFilePath()), AbstractArchive::ReadOnly)),
        settings)
{
}

K7PaintProject::K7PaintProject(const QString& name, ProjectSettings* settings, NewProject)
    : K7PaintProject(
        [&name] {
            auto archive = std::make_unique<MemoryArchive>(name);
            archive->setAccessMode(AbstractArchive::ReadOnly);
            return mounted(std::move(archive));
        }(),
        settings)
{
}

// The cause is looked up at once, since load() sees only that there is no archive.
K7PaintProject::K7PaintProject(const QString& path, ProjectSettings* settings, FromPath)
    : K7PaintProject(openArchive(path), settings)
{
    if (!impl_->archive)
        impl_->loadFailure = Hdf5Archive::openFailure(path);
}

// The resources document goes before the context it was built on, and the context before the
// archive it points to.
K7PaintProject::~K7PaintProject()
{
    impl_->dataContexts.clear();
    impl_->documents.clear();
    impl_->resourcesDoc.reset();
    if (impl_->resourceContext)
        if (ResourcesManager_* manager = ResourcesManager_::instance())
            manager->removeContext(impl_->resourceContext);
    impl_->resourceContext = nullptr;
    impl_->lock.reset();
    impl_->archive.reset();
}

// The context is detached before the archive is destroyed, so that it does not point to a dead
// one. The lock is moved out still held; passing it to setArchive keeps the file reserved in
// between.
std::unique_ptr<QLockFile> K7PaintProject::releaseArchive()
{
    if (impl_->resourceContext)
        impl_->resourceContext->setArchive(nullptr);
    std::unique_ptr<QLockFile> lock = std::move(impl_->lock);
    impl_->archive.reset();
    return lock;
}

void K7PaintProject::setArchive(std::unique_ptr<AbstractArchive> archive, std::unique_ptr<QLockFile> heldLock)
{
    // The old lock goes first: if the new archive is the same file, tryLock below would otherwise
    // fail against the project's own lock.
    impl_->lock.reset();
    impl_->archive = std::move(archive);
    if (impl_->resourceContext)
        impl_->resourceContext->setArchive(impl_->archive.get());
    AbstractArchive* held = impl_->archive.get();
    if (!held || !held->isWritable() || !held->url().isLocalFile())
        return;
    if (heldLock) {
        impl_->lock = std::move(heldLock);
        return;
    }
    const QString file = held->url().toLocalFile();
    auto lock = std::make_unique<QLockFile>(ProjectFileNames::lockFilePath(file));
    lock->setStaleLockTime(0); // a live owner keeps its lock however old; a dead one is seen by its pid
    if (lock->tryLock(0)) {
        impl_->lock = std::move(lock);
        return;
    }
    // Without the lock the project stays open but cannot be saved in place. LockFailedError means
    // that another process holds the lock; other errors, such as a folder without write
    // permission, go to the debug log.
    held->setAccessMode(AbstractArchive::ReadOnly);
    if (lock->error() == QLockFile::LockFailedError)
        logError(ProjectLog::projectChannel(),
            ProjectLog::tr("The project is only available in read only because it's locked by another process."));
    else
        ProjectLog::debugError(ProjectLog::projectChannel(),
            QStringLiteral("Can't create the lock file of '%1': the project is opened read only").arg(file));
}

// A damaged resources table still returns true, so a caller has to look at
// requiredDamagedEntries() as well as at the result.
bool K7PaintProject::load()
{
    if (!impl_->archive) {
        if (impl_->loadFailure.isEmpty())
            impl_->loadFailure = ProjectLog::tr("the project file cannot be opened");
        return false;
    }
    // Damage found only when an entry is first read would come too late: the project would already be open
    // for writing, and a save would store the damaged bytes under a checksum that holds.
    impl_->archive->checkEntries();
    if (impl_->archive->damagedEntries().contains(ResourcesDoc::entryName())) {
        // No resource is made from a damaged table.
        markDamagedEntry(ResourcesDoc::entryName());
        return true;
    }
    impl_->resourcesDoc->load(impl_->archive.get());
    return true;
}

void K7PaintProject::markDamagedEntry(const QString& entry)
{
    if (!impl_->damagedEntries.contains(entry))
        impl_->damagedEntries << entry;
}

QStringList K7PaintProject::requiredDamagedEntries() const
{
    return impl_->damagedEntries;
}

// Joins both lists without duplicates, required entries first: required "a" and archive "a", "b"
// give "a", "b".
QStringList K7PaintProject::damagedEntries() const
{
    QStringList all = impl_->damagedEntries;
    if (impl_->archive)
        for (const QString& entry : impl_->archive->damagedEntries())
            if (!all.contains(entry))
                all << entry;
    return all;
}

bool K7PaintProject::keepDamagedFile()
{
    const QStringList damaged = damagedEntries();
    if (damaged.isEmpty())
        return false;
    impl_->readOnlyReason
        = ProjectLog::tr("'%1' is damaged ('%2' cannot be read) and is kept as it is: save the project under "
                         "another name")
              .arg(filePath(), damaged.join(QStringLiteral("', '")));
    // The archive turns read only before the lock is dropped, so the project does not hold a
    // writable archive on a file it no longer guards.
    if (impl_->archive)
        impl_->archive->setAccessMode(AbstractArchive::ReadOnly);
    impl_->lock.reset();
    return true;
}

QString K7PaintProject::loadFailure() const
{
    return impl_->loadFailure;
}

QString K7PaintProject::lastSaveError() const
{
    return impl_->lastSaveError;
}

void K7PaintProject::setLastSaveError(const QString& cause)
{
    impl_->lastSaveError = cause;
}

QString K7PaintProject::damagedFileRefusal() const
{
    return impl_->readOnlyReason;
}

AbstractArchive* K7PaintProject::archive() const
{
    return impl_->archive.get();
}

ResourceContext* K7PaintProject::resourceContext() const
{
    return impl_->resourceContext;
}

ResourcesDoc* K7PaintProject::resourcesDocument() const
{
    return impl_->resourcesDoc.get();
}

QString K7PaintProject::filePath() const
{
    if (!impl_->archive || !impl_->archive->url().isLocalFile())
        return QString();
    return impl_->archive->url().toLocalFile();
}

// baseName() stops at the first dot, so "/p/car.v2.ext" gives "car". Without a local file the path
// is empty and the fallback is used.
QString K7PaintProject::name() const
{
    const QString base = QFileInfo(filePath()).baseName();
    return base.isEmpty() ? QStringLiteral("Untitled") : base;
}

bool K7PaintProject::hasFile() const
{
    return impl_->archive && impl_->archive->isWritable() && !filePath().isEmpty();
}

ProjectSettings* K7PaintProject::settings() const
{
    return impl_->settings;
}

// Appends to names, which may be null, without clearing it. The loop goes on after the first
// modified document so that the list is complete.
bool K7PaintProject::modifiedDocuments(QStringList* names) const
{
    bool any = false;
    for (IProjectDocument* document : impl_->documents) {
        if (document->isModified() != IProjectDocument::Modified)
            continue;
        any = true;
        if (names)
            names->append(document->documentName());
    }
    return any;
}

// Searches the project's context for resources with the same name and exact class. One with the
// same version is used instead of the new resource, which then does not reach the resources
// document; if several match, the last one found is returned. Those with another version get their
// usage changed. A null owner gives an empty reference.
WeakRef<AbstractResource> K7PaintProject::importResource(Owner<AbstractResource> owner)
{
    AbstractResource* resource = owner.get();
    if (!resource)
        return {};
    ResourcesManager_* manager = ResourcesManager_::instance();
    if (resource->setContext(impl_->resourceContext) && manager)
        manager->notifyContextChanged(resource);
    AbstractResource* reused = nullptr;
    if (manager) {
        const QByteArray version = resource->version();
        for (AbstractResource* other :
            manager->findResources(impl_->resourceContext, resource->name(), QByteArray(), 0)) {
            // setContext may have put the new resource into the context being searched, so it must
            // not match itself.
            if (other == resource || other->metaObject() != resource->metaObject())
                continue;
            if (other->version() == version) {
                other->inheritMetaData(resource);
                if (resource->usage() == AbstractResource::NO_USAGE && other->usage() != AbstractResource::NO_USAGE)
                    other->setUsage(AbstractResource::NO_USAGE);
                reused = other;
            } else {
                other->setUsage(AbstractResource::Usages(1));
            }
        }
    }
    if (reused)
        return manager->weakPointer(reused);
    return impl_->resourcesDoc->addResource(std::move(owner));
}

void K7PaintProject::addDocument(IProjectDocument* document)
{
    if (document && !impl_->documents.contains(document))
        impl_->documents.append(document);
}

void K7PaintProject::removeDocument(IProjectDocument* document)
{
    impl_->documents.removeOne(document);
}

// Fills in the resource context only when userData is empty, so a context that brings its own
// keeps it. Null and repeated registrations change nothing.
void K7PaintProject::registerDataContext(DataContext* context)
{
    if (!context)
        return;
    if (!context->userData())
        context->setUserData(impl_->resourceContext);
    if (!impl_->dataContexts.contains(context))
        impl_->dataContexts.append(context);
}

void K7PaintProject::unregisterDataContext(DataContext* context)
{
    impl_->dataContexts.removeAll(context);
}

QList<DataContext*> K7PaintProject::dataContexts() const
{
    return impl_->dataContexts;
}

QList<IProjectDocument*> K7PaintProject::documents() const
{
    return impl_->documents;
}

// The roots of the registered data contexts decide what stays, so a context in use must be
// registered before this runs, or resources that only it references are dropped. When nothing is
// trimmed the flag keeps its value.
void K7PaintProject::clean()
{
    ResourcesTrimmer trimmer(impl_->resourceContext);
    for (DataContext* context : impl_->dataContexts)
        trimmer.addRoot(context->root());
    // What was trimmed leaves the file only when the whole file is written again.
    if (trimmer.trim() > 0 && hasFile())
        impl_->forceFullSave = true;
}

bool K7PaintProject::forceFullSave() const
{
    return impl_->forceFullSave;
}

void K7PaintProject::setForceFullSave(bool force)
{
    impl_->forceFullSave = force;
}

} // namespace Qvx
