#pragma once

#include "renderer/src/RendererCamera.h"
#include "renderer/src/SimpleRenderable.h"

#include <Eigen/Core>
#include <array>
#include <memory>

namespace Qvx {

namespace ecs {
struct World;
}

namespace K7Renderer {
struct DrawItem;
struct FrameDescription;
} // namespace K7Renderer

// Draws one part of the orientation axes in one flat colour: the draw parameters' projection and view times
// the part's model matrix.
class AxisMaterial
{
public:
    AxisMaterial();
    virtual ~AxisMaterial();
    AxisMaterial(const AxisMaterial&) = delete;
    AxisMaterial& operator=(const AxisMaterial&) = delete;

    void setTransform(const Eigen::Matrix4f& model);
    void setColor(const std::array<float, 4>& rgba);
    // Appends a copy of `item` (its geometry and primitive set) to `bucket`, drawn into the parameters'
    // viewport converted to pixels by `frame` (scale 1 without one). Lines are blended and smoothed.
    virtual void draw(K7Renderer::DrawList& list, int bucket, const K7Renderer::DrawParameters& parameters,
        const K7Renderer::FrameDescription* frame, const K7Renderer::DrawItem& item, OglUtils::OglContextData& context);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The orientation axes in the viewport's bottom-right corner: red X, green Y and blue Z shafts that turn with
// the camera, each with its upright letter beyond the tip, in a 72 x 72 square of logical pixels. The texture
// view shows only the X and Y shafts, lettered U and V. The paint viewer owns one in its viewport world
// (mask 12: both views) and sets its visibility on every refresh. Main thread, with the GL context current.
class OrientationWidget : public K7Renderer::SimpleRenderable
{
public:
    static constexpr int kSize = 72;

    explicit OrientationWidget(ecs::World& world);
    ~OrientationWidget() override;
    OrientationWidget(const OrientationWidget&) = delete;
    OrientationWidget& operator=(const OrientationWidget&) = delete;

    void setVisible(bool visible);

    // The widget's projection: the transpose of the 7.2 degree perspective from 2 to 4, which at the axes'
    // depth of 3 views about 53 degrees and keeps their depths in a thin slab.
    static Eigen::Matrix4f projection();

protected:
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
