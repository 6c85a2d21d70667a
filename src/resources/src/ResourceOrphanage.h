#pragma once

#include "resources/src/Owner.h"

#include <QMetaObject>
#include <functional>
#include <memory>
#include <utility>

class QByteArray;
class QString;
class QUrl;

namespace Qvx {

class AbstractArchive;
class AbstractResource;
class ResourceContext;
class ResourceUrl;

// The holder of resources rebuilt from the version data a project carries when the resource it names is
// missing here. It owns a temporary folder ("resources-orphanage…"), a file-system archive over it and the
// context "restored_from_cache<N>" the rebuilt resources live in, and keeps them until the project closes.
//
// Threads: any thread may restore. Restores share the read side of a lock that `reset` takes for writing, so
// the folder, archive and context never change under a running restore; restores are serialised among
// themselves so that one versioned URL is rebuilt once. `add` and the clearing take the orphans mutex.
// `context` reads without a lock and is meant for the thread that resets.
class ResourceOrphanage
{
public:
    // Makes the kind's resource from the stored version data at `location`; an empty owner when it cannot.
    using Factory = std::function<Owner<AbstractResource>(
        const QString& name, const QUrl& location, ResourceContext* context, const QByteArray& version)>;
    // Makes the resource that holds the kind's resource (kept as the orphan) and the kind's resource inside it
    // (what the restore returns); an empty owner when it cannot, a null result when the holder lacks it.
    using PartFactory = std::function<std::pair<Owner<AbstractResource>, AbstractResource*>(
        const QString& name, const QUrl& location, ResourceContext* context, const QByteArray& version)>;

    // Initialised; throws std::runtime_error "Failed to create a temp dir for ResourceOrphanage" when no
    // temporary folder can be made. The first orphanage alive is the process-wide instance.
    static std::unique_ptr<ResourceOrphanage> create();
    static ResourceOrphanage* instance();

    ResourceOrphanage();
    ~ResourceOrphanage();
    ResourceOrphanage(const ResourceOrphanage&) = delete;
    ResourceOrphanage& operator=(const ResourceOrphanage&) = delete;

    void initialize();
    ResourceContext* context() const;
    // The archive over the temporary folder; null when it could not be mounted.
    AbstractArchive* archive() const;
    // The temporary folder's path (empty before initialisation).
    QString folderPath() const;
    void add(Owner<AbstractResource> orphan);
    // Deletes every orphan, the context, the archive and the folder, then initialises anew.
    void reset();
    void clear();
    int orphanCount() const;

    // The orphan of `kind` standing for the versioned URL, rebuilt from version data found in the orphanage's
    // own archive or in any mounted archive (a project's); null without version or data. Saved into the
    // orphanage's archive, relocated there and marked outdated.
    AbstractResource* restore(const ResourceUrl& url, const QMetaObject& kind, const Factory& make);
    // The same for a resource stored inside another one (a graph in its package): the holder is saved and kept.
    AbstractResource* restore(const ResourceUrl& url, const QMetaObject& kind, const PartFactory& make);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
