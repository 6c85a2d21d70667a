#pragma once

#include "data/src/Object.h"
#include "oglutils/src/OglTexture.h"
#include "renderer/src/EntityRef.h"
#include "renderer/src/SimpleRenderable.h"

#include <QPoint>
#include <array>
#include <memory>

namespace Qvx {

struct MeshHit;
namespace ecs {
struct World;
}

// Everything the footprint program reads, copied into each draw item.
struct ToolPreviewParameters
{
    std::array<float, 2> screenSizeInv { { 1.f, 1.f } };
    std::array<float, 2> screenScale { { 1.f, 1.f } };
    std::array<float, 9> stencilMatrix { { 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f } };
    Eigen::Matrix4f mvpMatrix = Eigen::Matrix4f::Identity();
    int toolType = 14;
    float opacity = 1.f;
    float rotation = 0.f; // not a uniform: it turns the footprint matrix
    bool isLinearColor = false;
    bool isGrayscale = false;
    bool useStencil = false;
    int stencilTiling = 0;
    bool isMonoChannel = false;
    bool invertY = false;
    OglUtils::OglTexture sourceColor;
    OglUtils::OglTexture sourceTransparent;
    OglUtils::OglTexture sourceStencil;
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// The brush footprint overlay: at the cursor, the footprint quad shows the current brush's shape tinted as the
// tool paints (the eraser as a grey checker, tools that paint no colour as orange stripes) and cut by the
// stencil, and a dashed circle outlines it at the brush radius. The viewer calls setVisible on every refresh
// and, while visible, setTool, updateFootprint and setTextures in that order; each draw copies the parameters
// into its items. Its entity (mask 48) is drawn by the viewers' interface passes. Main thread only; it draws
// with the viewer's GL context current and must be destroyed with it current once it has drawn. Data errors
// are logged on "Tool Preview" and leave the previous values.
class ToolPreview : public K7Renderer::SimpleRenderable
{
public:
    explicit ToolPreview(ecs::World& world);
    ~ToolPreview() override;

    void setVisible(bool visible);
    // `stencilMatrix` is the stencil preview's matrix (column by column); without `footprintShown` only the
    // circle is drawn.
    void setTool(const Object& tool, const std::array<float, 9>& stencilMatrix, bool footprintShown);
    void updateFootprint(const ecs::EntityRef& camera, const MeshHit& hit, const QPoint& cursor, bool is2D);
    // `normalChannel`: the colour texture is the normal channel's (flipped in green for left-handed normal maps).
    void setTextures(const OglUtils::OglTexture& color, const OglUtils::OglTexture& alpha,
        const OglUtils::OglTexture& stencil, bool maskChannel, bool normalChannel);

    const ToolPreviewParameters& parameters() const;
    bool footprintShown() const;

protected:
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
