#pragma once

// The small 3D scene a preview draws after its paint engine has rendered the preview document: a mesh with a
// material, the document's channel textures in a group of their own, and a fixed camera. A preview computation
// (or an editor preview) fills the channel group, asks the renderer to enqueue its scene into render lists,
// draws them into its target, and empties the group again.
//
// A renderer has no lock: one thread at a time uses it, with its GL context current for `render` and
// `clearTextures`.
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/RendererCamera.h"

#include <QByteArray>
#include <cstdint>
#include <map>

namespace Qvx {

class AbstractResource;
class ResourceScene;
class TexturesGroup;
namespace OglUtils {
class OglContextData;
}

class IPreviewRenderer
{
public:
    virtual ~IPreviewRenderer();

    // The scene whose meshes are drawn; null when it is gone.
    virtual ResourceScene* mesh() const = 0;
    // Where the rendered channel textures go (document channel keys with an empty name).
    virtual TexturesGroup& texturesGroup() = 0;
    // Mesh-map usage to the resource holding that map.
    virtual std::map<int, AbstractResource*> meshMaps() const = 0;
    // The camera the scene is drawn with, as the last `render` set it.
    virtual const K7Renderer::DrawParameters& renderParameters() const = 0;
    // Updates the scene for a target whose viewport is `viewport` and enqueues its renderables into `lists`.
    virtual void render(
        K7Renderer::DrawList& lists, const K7Renderer::Camera::Viewport& viewport, OglUtils::OglContextData& gl)
        = 0;
    virtual void clearTextures() = 0;
    // The version bytes of the shader the preview is drawn with; empty when none.
    virtual QByteArray shaderVersion() const = 0;
};

// The cache version of every preview drawn with `renderer`.
int32_t previewRendererVersion(const IPreviewRenderer& renderer);
// The same from the shader version bytes alone.
int32_t previewRendererVersion(const QByteArray& shaderVersion);

} // namespace Qvx
