#pragma once

// Flat overlay geometry in the viewport (the shadow under the material picker's preview sphere, the decal
// gizmo's shapes): a uniform colour, a texture times a colour, or a vertical two-colour gradient, blended when
// the result can be translucent. The caller owns the geometry and hands a template item.
#include "renderer/src/DrawItem.h"
#include "renderer/src/DrawList.h"

#include <QString>
#include <array>
#include <memory>

namespace Qvx {

namespace OglUtils {
class OglContextData;
}
namespace K7Renderer {
struct DrawParameters;
}

class SplatMaterial
{
public:
    enum CombineMode : int32_t
    {
        ColorOnly = 0,
        TextureTimesColor = 1,
        VerticalGradient = 2,
    };

    SplatMaterial();
    virtual ~SplatMaterial();
    SplatMaterial(const SplatMaterial&) = delete;
    SplatMaterial& operator=(const SplatMaterial&) = delete;

    // sRGB colours, kept linear; the alpha passes unchanged.
    void setColor(const std::array<float, 4>& color);
    void setAltColor(const std::array<float, 4>& color);
    void setCombineMode(int32_t mode);
    void setDepthTest(bool on);
    void setCullFace(bool on);
    void setTextureView(bool on);
    // The image is loaded at the next preparation; the same path again loads nothing.
    void setTextureImage(const QString& path, bool hasAlpha, bool srgb);
    void setTexture(const QString& path, bool hasAlpha, bool srgb) { setTextureImage(path, hasAlpha, srgb); }

    bool isTranslucent() const;

    // Shading technique only: the program, the uniforms of this frame and the render states; the primitive,
    // geometry, bounds and sharing key stay the template's.
    bool prepare(K7Renderer::RenderItem& item, const K7Renderer::DrawParameters& parameters,
        K7Renderer::RenderTechnique technique, OglUtils::OglContextData& context);
    // A prepared copy of `item` in `layer` of `list`.
    void addItem(K7Renderer::DrawList& list, int layer, const K7Renderer::DrawParameters& parameters,
        const K7Renderer::RenderItem& item, OglUtils::OglContextData& context);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
