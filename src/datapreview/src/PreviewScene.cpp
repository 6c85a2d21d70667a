/*
 * Holds the renderables, textures and camera of a preview and feeds them to a draw list. The
 * constructor links the texture groups and places the camera, rebuild replaces the renderables,
 * and enqueue passes them the camera as setCamera last left it.
 */
#include "datapreview/src/PreviewScene.h"

#include "oglutils/src/OpenGlManager.h"
#include "renderer/src/CameraSetup.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ViewportMeshes.h"

#include <Eigen/Geometry>

namespace Qvx {

namespace {
// Preview cameras draw the preview layers only.
constexpr int32_t kPreviewLayerMask = 132;
constexpr float kCameraDistance = 5.5f;
} // namespace

PreviewScene::PreviewScene()
{
    // Renderables are given only channelGroup, through textureSet; this link is how they reach the
    // mesh maps in baseGroup.
    channelGroup.setParent(&baseGroup);
    parameters.camera.visibilityMask = kPreviewLayerMask;
    parameters.camera.is3d = 1;
    parameters.camera.view = (Eigen::Affine3f::Identity() * Eigen::Translation3f(0.f, 0.f, -kCameraDistance)).matrix();
}

void PreviewScene::rebuild(ResourceScene* scene, RenderableMeshesMaterial* material)
{
    ++rebuilds;
    std::vector<RenderableMeshes::MeshEntry> entries;
    if (scene) {
        const ResourceLockGuard guard(ResourceLockGuard::Read, scene);
        if (guard.isLocked() && scene->scene()) {
            for (ViewportMaterialMeshes& group : buildViewportMeshes(*scene))
                for (ViewportMeshPart& part : group.parts)
                    entries.push_back(std::move(part));
        }
    }
    // The old renderables go even when the new scene gave no entries.
    meshes.reset();
    if (entries.empty())
        return;
    meshes = std::make_unique<RenderableMeshes>(std::move(entries), &textureSet);
    meshes->setMaterial(material);
}

void PreviewScene::setCamera(float fovY, float aspect, float zNear, float zFar)
{
    // Replaces only the projection part, so the view from the constructor stays.
    static_cast<ecs::CameraProjection&>(parameters.camera) = K7Renderer::makePerspective(fovY, aspect, zNear, zFar);
}

float PreviewScene::aspectOf(const K7Renderer::Camera::Viewport& viewport)
{
    // Also keeps the division below from a zero height; 256 by 128 gives 2.
    if (viewport.isEmpty() || viewport.sizes().y() <= 0)
        return 1.f;
    return float(viewport.sizes().x()) / float(viewport.sizes().y());
}

void PreviewScene::enqueue(K7Renderer::DrawList& lists, OglUtils::OglContextData& gl)
{
    if (meshes)
        meshes->render(lists, parameters, gl);
}

void PreviewScene::releaseGl()
{
    OpenGlManager::runInContext([this] {
        // Renderables go first, as they were built with a pointer to textureSet, which points at
        // channelGroup.
        meshes.reset();
        channelGroup.clear();
        baseGroup.clear();
    });
}

} // namespace Qvx
