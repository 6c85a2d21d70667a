#pragma once

// The store behind a shelf folder and the application's session: one resource context of the resources manager
// together with the resources registered in it, owned here and handed out as weak references. A resource that
// is already stored (same version bytes, name and class) is given back instead of being kept twice; the index
// follows the renames and updates of its resources.
//
// Threads: `add` may run on any thread (the shelf's crawler adds from its worker) while the manager's rename
// and update signals reach the slot on the container's thread. The mutex guards the index only: `add` calls
// out to the resource (usage, context, saving) without it, and `forEach` copies the references under it and
// calls the function after releasing it, so a function may add or rename. `context` takes no lock.

#include "resources/src/Owner.h"
#include "resources/src/WeakRef.h"

#include <QString>
#include <functional>
#include <memory>

namespace Qvx {

class AbstractResource;
class FileSystemArchive;
class ResourceContext;

class ResourcesContainer
{
public:
    enum AddFlag
    {
        // Writes the resource into the container's archive and moves it there.
        SaveIntoContainer = 0x1,
    };

    // The context `name` of `kind` over `archive` (not owned), or without one over an archive of its own in a
    // new temporary folder "resource-container…". std::runtime_error "Failed to create a temp dir for
    // ResourceContainer <name>" when no such folder can be made.
    ResourcesContainer(const QString& name, int kind, FileSystemArchive* archive);
    ~ResourcesContainer();
    ResourcesContainer(const ResourcesContainer&) = delete;
    ResourcesContainer& operator=(const ResourcesContainer&) = delete;

    // Stores the resource and answers a reference to it, or answers the equal one already stored (the
    // duplicate stays with the caller, whose dropping releases it).
    WeakRef<AbstractResource> add(Owner<AbstractResource> owner, int flags = 0);
    ResourceContext* context() const;
    // Calls `function` for every stored resource still alive, in key order (version bytes, then name). An
    // empty function raises std::bad_function_call when the first resource is reached.
    void forEach(const std::function<void(AbstractResource*)>& function) const;

    // The names the shelf uses.
    ResourceContext* rootContext() const { return context(); }
    void forEachResource(const std::function<void(AbstractResource*)>& function) const { forEach(function); }
    WeakRef<AbstractResource> addResource(Owner<AbstractResource> owner, int flags = 0)
    {
        return add(std::move(owner), flags);
    }

    // The folder of a container's own archive; empty when it was given one.
    QString temporaryFolderPath() const;
    // The number of stored entries.
    int size() const;

    class Impl_;

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
