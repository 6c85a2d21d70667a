#pragma once

// The radial symmetry axis: the segment from -1 to 1 on the x axis of its entity's frame, opaque, drawn after
// the scene with the scene's depth tested but not written. Owned by its handle; GUI thread, drawn with the
// viewer's GL context current.

#include "data/src/DataType.h"
#include "renderer/src/SimpleRenderable.h"

#include <Eigen/Core>
#include <memory>

namespace Qvx {

class RenderableAxis : public K7Renderer::SimpleRenderable
{
public:
    static constexpr int kBucket = 6;

    RenderableAxis();
    ~RenderableAxis() override;

    void setColor(const PaintData::Float3& rgb);
    Eigen::Vector4f color() const;

    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
