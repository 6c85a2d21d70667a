/*
 * Loads the drawn and the picked geometry of a handle into one pair and takes it apart again. A
 * scene is opened, then read under a lock to build the GPU mesh with its bounds, or the collision
 * trees with the shape that refers to them. Any step that fails leads to reset, so callers never
 * see a half-filled pair. GPU objects are created and destroyed inside inGlContext.
 */
#include "gizmo/src/GizmoMeshPair.h"

#include "gizmo/src/GlContextTask.h"
#include "resources/src/ResourceLockGuard.h"

#include <QFileInfo>
#include <array>
#include <assimp/scene.h>
#include <cfloat>
#include <functional>

namespace Qvx {

namespace {

Owner<ResourceScene> openScene(const QString& prefix, const QUrl& url)
{
    Owner<ResourceScene> scene = ownScene(prefix + QFileInfo(url.path()).fileName(), url);
    if (scene)
        scene->setLoadOptions(ResourceScene::LOAD_AS_STORED, ResourceScene::NO_TANGENT_SPACE, {});
    return scene;
}

// The first mesh of the scene on the GPU, growing the pair's bounds; false without one.
bool convertFirstMesh(GizmoMeshPair& pair, const Owner<ResourceScene>& scene)
{
    // The lock is held to the end of the function because the imported mesh is read from the
    // scene's own data during the upload.
    const ResourceLockGuard guard(ResourceLockGuard::Read, scene.get());
    const aiScene* imported = scene->scene();
    if (!guard.isLocked() || !imported || imported->mNumMeshes == 0)
        return false;
    // Starts inverted, minimum above maximum, so that the first vertex folded in replaces both
    // ends.
    std::array<float, 6> box = { FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX };
    std::unique_ptr<OGLHelpers::MeshWithLayout> mesh;
    inGlContext([&] { mesh = OGLHelpers::createImportedMesh(imported->mMeshes[0], box); });
    if (!mesh)
        return false;
    // The assignment also destroys a GPU mesh the pair already held, which needs the GL context as
    // much as creating one does.
    inGlContext([&] { pair.gpuMesh = std::move(mesh); });
    pair.bounds = Eigen::AlignedBox3f(Eigen::Vector3f(box[0], box[1], box[2]), Eigen::Vector3f(box[3], box[4], box[5]));
    return true;
}

// The collision resource of `scene` and the shape of its first material; false when either is missing.
bool buildCollision(GizmoMeshPair& pair, ResourceScene* scene)
{
    pair.collisionMesh = ownCollisionMesh(scene);
    if (!pair.collisionMesh || !pair.collisionMesh->isValid())
        return false;
    // Always the collision mesh first, then its scene.
    const ResourceLockGuard collisionGuard(ResourceLockGuard::Read, pair.collisionMesh.get());
    const ResourceLockGuard sceneGuard(ResourceLockGuard::Read, scene);
    if (!collisionGuard.isLocked() || !sceneGuard.isLocked())
        return false;
    const CollisionMesh* trees = pair.collisionMesh->collisionMesh();
    const QList<MaterialInfo> infos = materialInfos(scene->scene());
    // The size check keeps the material list and the trees in step, and entry 0 must exist because
    // it is dereferenced just below.
    if (!trees || infos.isEmpty() || trees->materials().size() < size_t(infos.size()) || !trees->materials()[0])
        return false;
    // The shape gets a raw pointer to trees owned by collisionMesh, so it must not be used after
    // that resource is released; reset therefore drops the shape first.
    pair.collisionShape = std::make_unique<CollisionShapeMesh>(infos.first(), trees->materials()[0].get());
    return true;
}

bool failed(GizmoMeshPair& pair)
{
    reset(pair);
    return false;
}

} // namespace

GizmoMeshPair::~GizmoMeshPair()
{
    reset(*this);
}

bool loadGizmoMeshPair(GizmoMeshPair& pair, const QUrl& renderUrl, const QUrl& collisionUrl)
{
    pair.renderScene = openScene(QStringLiteral("handle-rendering-"), renderUrl);
    if (!pair.renderScene || !convertFirstMesh(pair, pair.renderScene))
        return failed(pair);
    pair.collisionScene = openScene(QStringLiteral("handle-collision-"), collisionUrl);
    if (!pair.collisionScene || !buildCollision(pair, pair.collisionScene.get()))
        return failed(pair);
    return true;
}

bool loadGizmoMesh(GizmoMeshPair& pair, const QUrl& url)
{
    pair.renderScene = openScene(QStringLiteral("handle-"), url);
    // Both steps read the same scene, and collisionScene stays unset. If the conversion fails
    // after the collision was built, the reset drops that too.
    if (!pair.renderScene || !buildCollision(pair, pair.renderScene.get()) || !convertFirstMesh(pair, pair.renderScene))
        return failed(pair);
    return true;
}

void reset(GizmoMeshPair& pair)
{
    // An empty pair skips the GL context altogether, so resetting twice, or destroying a pair
    // after a failed load, is harmless.
    if (pair.gpuMesh)
        inGlContext([&] { pair.gpuMesh.reset(); });
    pair.collisionShape.reset();
    // The collision trees before the scenes they were built from.
    pair.collisionMesh = Owner<ResourceCollisionMesh>();
    pair.collisionScene = Owner<ResourceScene>();
    pair.renderScene = Owner<ResourceScene>();
    // A default-constructed box is empty, the same state as before any load.
    pair.bounds = Eigen::AlignedBox3f();
}

Eigen::AlignedBox3f bounds(const GizmoMeshPair& pair)
{
    return pair.bounds;
}

} // namespace Qvx
