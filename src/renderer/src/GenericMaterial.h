#pragma once

// The user's GLSL shader on the meshes of a texture set: the shader resource built into one technique per profile
// and render technique, the engine's automatic uniforms, the user's tweak values and the channel textures.
#include "renderer/src/RenderableMeshesMaterial.h"

#include <memory>

class QObject;

namespace Qvx {

class Object;
class ResourceShader;
struct SkyBoxData;

class GenericMaterial : public RenderableMeshesMaterial
{
public:
    struct Impl_;

    GenericMaterial();
    ~GenericMaterial() override;

    // The material's own textures, searched before the texture set's group.
    TexturesGroup* textures() const;

    // A resource other than the current one (a destroyed one counts as none) resets the twelve techniques; the
    // tweak values are refilled from `shaderData` in every case.
    void setShader(QObject* shader, const Object& shaderData);
    // Stores the resource and resets the techniques without comparing; the tweak values stay.
    void setShader(QObject* shader);
    // Refills the tweak values; the techniques stay built.
    void setShaderData(const Object& shaderData);
    // Copies "dispTess" of the shader data; the defaults (displacement inactive) when it is not enabled.
    void setDisplacementTessellation(const Object& shaderData);
    void setSelectionState(int32_t state) override;
    void setEnvironment(const SkyBoxData* environment);
    void setShadowsEnabled(bool enabled);
    void setShadowOpacity(float percent);
    void setNormalMapSyscoord(int32_t syscoord);
    int32_t normalMapSyscoord() const;
    void setTangentSpaceMode(int32_t mode);

    // Null when none is set or it was destroyed.
    ResourceShader* shader() const;
    Object shaderData() const;

    // Builds the technique of the current profile when it needs it, then fills the item with its program (or the
    // magenta fallback), the bound per-draw upload and the render states; always true.
    bool prepare(K7Renderer::RenderItem& item, int32_t& layer, const K7Renderer::DrawParameters& parameters,
        K7Renderer::RenderTechnique technique, const TexturesGroup* textures,
        const RenderableMeshesDrawContext& context, OglUtils::OglContextData& glContext) override;

    Impl_& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
