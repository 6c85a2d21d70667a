#pragma once

// What both preview renderers hold: the renderable meshes of their scene resource, a base texture group (mesh
// maps and defaults) under the channel group the computations fill, and the camera record. Internal to the
// renderers; one thread at a time, with a GL context current for `rebuild` and `enqueue`.
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/TexturesGroup.h"

#include <memory>

namespace Qvx {

class ResourceScene;

namespace OglUtils {
class OglContextData;
}

struct PreviewScene
{
    PreviewScene();
    PreviewScene(const PreviewScene&) = delete;
    PreviewScene& operator=(const PreviewScene&) = delete;

    // New renderables for every mesh of `scene`, shaded by `material`; none for a null scene or one that does not
    // load, so nothing of the mesh is drawn.
    void rebuild(ResourceScene* scene, RenderableMeshesMaterial* material);
    // A perspective camera at (0, 0, 5.5) looking down -z.
    void setCamera(float fovY, float aspect, float zNear, float zFar);
    // The aspect of the viewport (1 when it is empty).
    static float aspectOf(const K7Renderer::Camera::Viewport& viewport);
    void enqueue(K7Renderer::DrawList& lists, OglUtils::OglContextData& gl);
    // Drops the renderables and textures in the GL context they were made in.
    void releaseGl();

    TexturesGroup baseGroup;
    TexturesGroup channelGroup;
    UvTileComponent textureSet { 0, &channelGroup };
    std::unique_ptr<RenderableMeshes> meshes;
    K7Renderer::DrawParameters parameters;
    // How many times the renderables were built.
    int rebuilds = 0;
};

} // namespace Qvx
