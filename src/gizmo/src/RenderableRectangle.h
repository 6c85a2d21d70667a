#pragma once

// The outline of the square [-1, 1]² of its entity's frame, solid or dashed, in its normal or its highlight
// colour: what the 2D transform gizmo's square handles draw. The program, the mesh and the dash texture are
// made on the first draw that can make them and asked for again after a failure. The colours and the dash
// are read when the draw runs. Owned by its handle; used on the GUI thread, drawn with the viewer's GL
// context current, destroyed where a GL context can be made current.

#include "renderer/src/SimpleRenderable.h"

#include <Eigen/Core>
#include <memory>

namespace Qvx {

class RenderableRectangle : public K7Renderer::SimpleRenderable
{
public:
    // Drawn after the scene, with the UV-tile overlay.
    static constexpr int kBucket = 7;

    RenderableRectangle();
    ~RenderableRectangle() override;

    void setColor(const Eigen::Vector4f& rgba);
    void setHighlightColor(const Eigen::Vector4f& rgba);
    void setHighlighted(bool highlighted);
    void setDashed(bool dashed);

    Eigen::Vector4f color() const;
    Eigen::Vector4f highlightColor() const;
    bool isHighlighted() const;
    bool isDashed() const;

    // Appends the one line loop (nothing while the program, mesh or texture cannot be made). Public so that
    // the draw can be inspected; the passes call render.
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
