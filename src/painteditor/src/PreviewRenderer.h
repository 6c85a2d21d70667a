#pragma once

// What the editor's material and stroke previews need of the scene they draw: the preview mesh and its baked
// maps, the newest channel textures of the preview's own engine, and the drawing itself (a sphere lit by the
// display settings' environment, or a plane seen by a fixed camera). The renderers are installed by the preview
// module; until then the factory answers null and a preview draws its background only.
//
// GUI thread only; `initializeResources` and `draw` run with the GL layer's context current.
#include "data/src/DataType.h"
#include "data/src/Object.h"
#include "engineintegration/src/EngineIntegration.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace Qvx {

class AbstractResource;
class ResourceScene;
namespace OglUtils {
class OglContextData;
struct OglTexture;
} // namespace OglUtils

class PreviewRenderer
{
public:
    enum Kind : int
    {
        MaterialSphere = 0,
        BrushPlane = 1,
    };

    virtual ~PreviewRenderer() = default;

    // The preview mesh; null when the renderer has none.
    virtual ResourceScene* meshScene() const = 0;
    // The mesh's baked maps by mesh-map usage.
    virtual std::map<int, AbstractResource*> meshMaps() const = 0;
    // The preview engine's newest results: the textures the drawn material samples.
    virtual void setResults(const RenderResults& results) = 0;
    virtual void initializeResources(OglUtils::OglContextData& data) = 0;
    // Draws into the framebuffer the caller has bound and cleared (`color` and `depth` attached).
    virtual void draw(OglUtils::OglContextData& data, const OglUtils::OglTexture& color,
        const OglUtils::OglTexture& depth, float pixelRatio)
        = 0;

    // The material sphere's shading and environment.
    virtual void setShader(AbstractResource* shader, const Object& instance);
    virtual void setExposure(float exposure);
    virtual void setEnvironmentUrl(const QString& url);
    virtual void addEnvironmentRotation(float rotation);

    // The brush plane's channel and camera.
    virtual uint32_t channelType() const;
    virtual PaintData::Matrix4 projection() const;
    virtual PaintData::Matrix4 view() const;
};

using PreviewRendererFactory = std::function<std::unique_ptr<PreviewRenderer>(PreviewRenderer::Kind)>;
// An empty function restores the factory answering null.
void setPreviewRendererFactory(PreviewRendererFactory factory);
std::unique_ptr<PreviewRenderer> createPreviewRenderer(PreviewRenderer::Kind kind);

} // namespace Qvx
