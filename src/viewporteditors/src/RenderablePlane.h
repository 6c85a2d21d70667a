#pragma once

// The symmetry plane: the square [-1, 1]² of its entity's frame, a translucent fill (when the fill switch is 1)
// under an opaque outline, drawn after the scene with the scene's depth tested but not written. GL objects are
// made on the first draw that can make them. Owned by its handle; used on the GUI thread, drawn with the
// viewer's GL context current.

#include "data/src/DataType.h"
#include "renderer/src/SimpleRenderable.h"

#include <Eigen/Core>
#include <memory>

namespace Qvx {

class RenderablePlane : public K7Renderer::SimpleRenderable
{
public:
    static constexpr int kBucket = 6;

    RenderablePlane();
    ~RenderablePlane() override;

    // Fill (rgb, 0.1), outline (rgb, 1).
    void setColor(const PaintData::Float3& rgb);
    void setFilled(int filled);
    int isFilled() const;
    Eigen::Vector4f fillColor() const;
    Eigen::Vector4f outlineColor() const;

    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
