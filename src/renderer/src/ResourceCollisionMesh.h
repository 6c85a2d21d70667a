#pragma once

#include "renderer/src/CollisionMesh.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/Owner.h"

#include <QPointer>
#include <QReadWriteLock>
#include <memory>

namespace Qvx {

class ResourceScene;

// The collision trees of a scene resource, as a resource of their own: named "CollisionMesh|<scene name>",
// with the scene's version bytes, in the scene's context. Loading builds them from the scene (loading the
// scene first), unloading drops them, and their memory counts in the budget. Owners make it right after the
// scene and keep both through owners (CancellableTask); readers lock it with ResourceLockGuard, usually
// together with the scene, and read `collisionMesh`.
//
// Threads: as every resource. Load and unload run under its own write lock; a load takes the scene's read
// lock inside it (the order is always collision mesh, then scene).
class ResourceCollisionMesh : public AbstractResource
{
    Q_OBJECT

public:
    explicit ResourceCollisionMesh(ResourceScene* scene);
    ~ResourceCollisionMesh() override;

    // Null until loaded and after unloading; readers hold the read lock.
    const CollisionMesh* collisionMesh() const { return collisionMesh_.get(); }

    void doLoad() override;
    void doUnload() override;
    uint64_t computeMemorySize() const override;
    QReadWriteLock* readWriteLock() const override;
    // Nothing is stored: no meta data and no source.
    ResourceMetaData* metaDataStore() override;
    ResourceUrl fileUrl(const ResourceUrl& hint) const override;
    Usages allowedUsages() const override;

private:
    // The scene's own reference once an owner has taken it; the object pointer only while it has none.
    WeakRef<AbstractResource> sceneReference() const;

    QPointer<ResourceScene> sceneObject_;
    mutable WeakRef<AbstractResource> scene_;
    std::unique_ptr<CollisionMesh> collisionMesh_;
    mutable QReadWriteLock lock_;
};

// A new collision resource of `scene`, owned and registered (empty for a null scene).
Owner<ResourceCollisionMesh> ownCollisionMesh(ResourceScene* scene);

} // namespace Qvx
