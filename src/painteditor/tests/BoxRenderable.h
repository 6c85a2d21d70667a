#pragma once

// A renderable that draws nothing and answers a fixed bounding box, for the scene-bounds tests and benchmark.

#include "renderer/src/Renderable.h"

#include <Eigen/Geometry>
#include <optional>

namespace Qvx::test {

class BoxRenderable : public K7Renderer::Renderable
{
public:
    explicit BoxRenderable(const Eigen::AlignedBox3f& box)
        : box_(box)
    {
    }
    void render(K7Renderer::DrawList&, const K7Renderer::DrawParameters&, OglUtils::OglContextData&) override { }
    std::optional<Eigen::AlignedBox3f> boundingBox() const override { return box_; }

private:
    Eigen::AlignedBox3f box_;
};

} // namespace Qvx::test
