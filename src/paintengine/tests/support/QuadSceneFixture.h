#pragma once

// quad.obj, one UV square whose positions are its UVs (z = 0), loaded as a scene resource with its collision
// mesh: the scene of the tests that render a texture set through the front end.

#include "archive/src/FileSystemArchive.h"
#include "paintengine/src/core/EngineFrontEnd.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine::Test {

inline const char* const kQuadObj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                    "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n";

// quad.obj (one UV square) in a folder archive, loaded as a scene resource with its collision mesh.
struct QuadScene
{
    // False when the scene did not load or has no material. `objText`: another OBJ to load in its place.
    bool load(const char* objText = kQuadObj)
    {
        QFile obj(dir.filePath(QStringLiteral("quad.obj")));
        if (!obj.open(QIODevice::WriteOnly))
            return false;
        obj.write(objText);
        obj.close();
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        if (!folder->mount())
            return false;
        ResourceContext* context = registry.createContext(QStringLiteral("meshes"), folder.get());
        scene = ownResource(new ResourceScene(
            QStringLiteral("quad.obj"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("quad.obj"))), context));
        collision = ownCollisionMesh(scene.get());
        const ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
        if (!scene->isLoaded() || scene->materialUids().isEmpty())
            return false;
        materialUid = *scene->materialUids().begin();
        return true;
    }
    // The scene and its collision mesh, as the front end takes them.
    EngineSceneResources resources() const
    {
        EngineSceneResources r;
        r.meshScene = scene.get();
        r.collisionMesh = collision.get();
        return r;
    }
    // Resources go before their registry.
    void reset()
    {
        collision = Owner<ResourceCollisionMesh>();
        scene = Owner<ResourceScene>();
    }

    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    Owner<ResourceScene> scene;
    Owner<ResourceCollisionMesh> collision;
    uint64_t materialUid = 0;
};

} // namespace Qvx::PaintEngine::Test
