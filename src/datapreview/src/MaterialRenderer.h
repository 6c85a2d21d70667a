#pragma once

// The material previews' scene: a preview mesh (for thumbnails and the editor's material preview, a sphere)
// shaded by a user shader with its parameters, lit by an environment map, with the mesh's baked maps bound.
#include "data/src/Object.h"
#include "datapreview/src/IPreviewRenderer.h"
#include "datapreview/src/PreviewMesh.h"

#include <QString>
#include <memory>

namespace Qvx {

class ResourceShader;

class MaterialRenderer : public IPreviewRenderer
{
public:
    MaterialRenderer();
    ~MaterialRenderer() override;

    // Draws with `shader` and a new parameters object ("ShaderTweaks", in a context of the renderer's own that
    // replaces the previous one) filled from the shader's declarations under its read lock. Data errors of the
    // fill reach the caller.
    void setShader(AbstractResource* shader);
    // Draws with `shader` and the given parameters object; null draws no shader.
    void setShader(AbstractResource* shader, const Object& parameters);
    Object shaderTweaks() const;
    void setShaderTweaks(const Object& parameters);
    // The resource's absolute URL becomes the environment loaded at the next render.
    void setEnvironmentMap(AbstractResource* environment);
    void setEnvironmentUrl(const QString& url);
    QString environmentUrl() const;
    void setEnvironmentExposure(float exposure);
    float environmentExposure() const;
    // In turns, added to the current rotation.
    void addEnvironmentRotation(float rotation);
    float environmentRotation() const;
    // The renderables are rebuilt at the next render.
    void setMesh(const PreviewMesh& mesh);
    // How many times the mesh's renderables were built (for tests).
    int meshBuilds() const;

    ResourceScene* mesh() const override;
    TexturesGroup& texturesGroup() override;
    std::map<int, AbstractResource*> meshMaps() const override;
    const K7Renderer::DrawParameters& renderParameters() const override;
    void render(K7Renderer::DrawList& lists, const K7Renderer::Camera::Viewport& viewport,
        OglUtils::OglContextData& gl) override;
    void clearTextures() override;
    QByteArray shaderVersion() const override;

    // The material slot a mesh-map usage is bound to (11 for usages no material texture reads).
    static int meshMapSlot(int usage);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
