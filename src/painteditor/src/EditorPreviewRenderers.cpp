/*
 * Adapts the sphere and plane scenes of the preview module to the PreviewRenderer interface.
 * Engine results go through storeResults into the renderer's texture group, and a draw goes
 * through drawScene, which queues the scene and issues it at the size of the colour target. The
 * sphere variant owns its mesh scene and passes on shader, exposure and environment settings; the
 * plane variant takes its mesh from its renderer, needs a one-time GL initialisation and reports
 * its channel type and camera matrices.
 */
#include "painteditor/src/EditorPreviewRenderers.h"

#include "datapreview/src/BrushRenderer.h"
#include "datapreview/src/MaterialRenderer.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglTexture.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawQueues.h"
#include "renderer/src/TexturesGroup.h"
#include "resources/src/ResourceScene.h"

namespace Qvx {

namespace {

// The newest channel textures of the preview's one texture set, under the plain document channel keys.
void storeResults(TexturesGroup& group, const RenderResults& results)
{
    // Null results are left out of the map, and only the first texture set in the results is read.
    // With empty results the group still gets setTextures, with an empty map.
    TexturesGroup::Channels channels;
    if (!results.empty())
        for (const auto& [type, result] : results.begin()->second)
            if (result)
                channels[type] = result;
    group.setTextures(QString(), channels);
}

// Enqueues the renderer's scene for the whole target and draws it into the bound framebuffer.
void drawScene(IPreviewRenderer& renderer, OglUtils::OglContextData& data, const OglUtils::OglTexture& color)
{
    // The viewport comes from the target's own description: a 256 by 128 texture gives a viewport
    // at (0, 0) of 256 by 128. A target without area draws nothing.
    const int width = int(color.desc.width);
    const int height = int(color.desc.height);
    if (width <= 0 || height <= 0)
        return;
    const K7Renderer::Camera::Viewport viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(width, height));
    K7Renderer::DrawList lists(K7Renderer::Shading);
    // Fills the lists that drawQueues then takes, with the bucket bounds 0 and kBucketCount, so it
    // has to run first.
    renderer.render(lists, viewport, data);
    const float ratio[2] = { 1.f, 1.f };
    const K7Renderer::FrameDescription frame(color.desc, ratio);
    K7Renderer::drawQueues(lists, 0, K7Renderer::DrawList::kBucketCount, renderer.renderParameters().camera, frame,
        K7Renderer::FrameRenderParameters {}, data);
}

class SpherePreviewRenderer : public PreviewRenderer
{
public:
    SpherePreviewRenderer()
        : sphere_(ownScene(QStringLiteral("preview-sphere"), QUrl(QStringLiteral("qt:///preview_sphere.fbx"))))
    {
        // The renderer gets a weak reference and ownership stays with sphere_. If ownScene gave
        // nothing, no mesh is set here and meshScene returns null.
        if (sphere_) {
            sphere_->setLoadOptions(ResourceScene::LOAD_AS_STORED, 0, {});
            renderer_.setMesh(PreviewMesh { WeakRef<ResourceScene>(sphere_->selfReference().block(), sphere_.get()), {} });
        }
    }

    ResourceScene* meshScene() const override { return sphere_.get(); }
    std::map<int, AbstractResource*> meshMaps() const override { return renderer_.meshMaps(); }
    void setResults(const RenderResults& results) override { storeResults(renderer_.texturesGroup(), results); }
    void initializeResources(OglUtils::OglContextData&) override { }
    void draw(OglUtils::OglContextData& data, const OglUtils::OglTexture& color, const OglUtils::OglTexture&,
        float) override
    {
        drawScene(renderer_, data, color);
    }
    void setShader(AbstractResource* shader, const Object& instance) override { renderer_.setShader(shader, instance); }
    void setExposure(float exposure) override { renderer_.setEnvironmentExposure(exposure); }
    void setEnvironmentUrl(const QString& url) override { renderer_.setEnvironmentUrl(url); }
    void addEnvironmentRotation(float rotation) override { renderer_.addEnvironmentRotation(rotation); }

private:
    // The scene goes after the renderer that draws it.
    Owner<ResourceScene> sphere_;
    MaterialRenderer renderer_;
};

class PlanePreviewRenderer : public PreviewRenderer
{
public:
    ResourceScene* meshScene() const override { return renderer_.mesh(); }
    std::map<int, AbstractResource*> meshMaps() const override { return renderer_.meshMaps(); }
    void setResults(const RenderResults& results) override { storeResults(renderer_.texturesGroup(), results); }
    void initializeResources(OglUtils::OglContextData&) override
    {
        // The flag keeps initializeGL to one run per renderer, however often initializeResources
        // is called.
        if (!initialized_)
            renderer_.initializeGL();
        initialized_ = true;
    }
    void draw(OglUtils::OglContextData& data, const OglUtils::OglTexture& color, const OglUtils::OglTexture&,
        float) override
    {
        drawScene(renderer_, data, color);
    }
    uint32_t channelType() const override { return renderer_.channelType(); }
    PaintData::Matrix4 projection() const override
    {
        return renderer_.renderParameters().camera.projection;
    }
    PaintData::Matrix4 view() const override
    {
        return renderer_.renderParameters().camera.view;
    }

private:
    BrushRenderer renderer_;
    bool initialized_ = false;
};

} // namespace

std::unique_ptr<PreviewRenderer> createEditorPreviewRenderer(PreviewRenderer::Kind kind)
{
    switch (kind) {
    case PreviewRenderer::MaterialSphere:
        return std::make_unique<SpherePreviewRenderer>();
    case PreviewRenderer::BrushPlane:
        return std::make_unique<PlanePreviewRenderer>();
    }
    // Reached for a value outside the two cases handled above, such as one cast from another
    // integer.
    return nullptr;
}

} // namespace Qvx
