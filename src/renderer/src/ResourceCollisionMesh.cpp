/*
 * Builds collision trees from a scene resource and holds them as a resource of its own.
 * Construction only remembers the scene; doLoad finds it again, pins it, read-locks it and builds
 * the trees, and doUnload drops them. The scene is reached through its owner's reference when
 * there is one, and through a guarded plain pointer otherwise.
 */
#include "renderer/src/ResourceCollisionMesh.h"

#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"

namespace Qvx {

ResourceCollisionMesh::ResourceCollisionMesh(ResourceScene* scene)
    : AbstractResource(QStringLiteral("CollisionMesh|%1").arg(scene ? scene->name() : QString()),
        scene ? scene->version() : QByteArray())
    , sceneObject_(scene)
{
    // With a null scene no context is set here, and doLoad later returns without building.
    if (!scene)
        return;
    if (scene->hasSelfReference())
        scene_ = scene->selfReference();
    setContext(scene->context());
}

ResourceCollisionMesh::~ResourceCollisionMesh() = default;

// Looks the reference up on demand and caches it in the mutable scene_, so this const call may
// write a member.
WeakRef<AbstractResource> ResourceCollisionMesh::sceneReference() const
{
    // The scene may be taken by its owner after this resource was made from it.
    if (scene_.isNull() && sceneObject_ && sceneObject_->hasSelfReference())
        scene_ = sceneObject_->selfReference();
    return scene_;
}

void ResourceCollisionMesh::doLoad()
{
    const WeakRef<AbstractResource> reference = sceneReference();
    LockedRef<AbstractResource> pinned;
    ResourceScene* scene = nullptr;
    if (!reference.isNull()) {
        // Held to the end of the function: it keeps an owned scene alive while the raw pointer is
        // in use.
        pinned = reference.lock();
        scene = static_cast<ResourceScene*>(pinned.get()); // null once its owner has released it
    } else {
        scene = sceneObject_.data(); // never owned: lives as long as its maker keeps it
    }
    if (!scene)
        return;
    const ResourceLockGuard sceneLock(ResourceLockGuard::Read, scene);
    // A scene that cannot be locked or has no content leaves collisionMesh_ untouched, so it stays
    // null on a first load.
    if (!sceneLock.isLocked() || !scene->scene())
        return;
    collisionMesh_ = std::make_unique<CollisionMesh>(materialInfos(scene->scene()));
}

void ResourceCollisionMesh::doUnload()
{
    collisionMesh_.reset();
}

uint64_t ResourceCollisionMesh::computeMemorySize() const
{
    return collisionMesh_ ? collisionMesh_->memorySize() : 0;
}

QReadWriteLock* ResourceCollisionMesh::readWriteLock() const
{
    return &lock_;
}

ResourceMetaData* ResourceCollisionMesh::metaDataStore()
{
    return nullptr;
}

ResourceUrl ResourceCollisionMesh::fileUrl(const ResourceUrl&) const
{
    return ResourceUrl();
}

AbstractResource::Usages ResourceCollisionMesh::allowedUsages() const
{
    return NO_USAGE;
}

Owner<ResourceCollisionMesh> ownCollisionMesh(ResourceScene* scene)
{
    return scene ? ownResource(validOrDelete(new ResourceCollisionMesh(scene))) : Owner<ResourceCollisionMesh>();
}

} // namespace Qvx
