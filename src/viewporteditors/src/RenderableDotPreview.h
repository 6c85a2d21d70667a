#pragma once

// Where one duplicate of the brush lands: a dot of constant pixel size at its entity's origin, never hidden by
// the scene. Mode 1 is an 8-pixel ring with a transparent centre; any other mode a filled 6-pixel disc (the
// mode starts at 0). Owned by its handle; GUI thread, drawn with the viewer's GL context current.

#include "data/src/DataType.h"
#include "renderer/src/SimpleRenderable.h"

#include <Eigen/Core>
#include <memory>

namespace Qvx {

class RenderableDotPreview : public K7Renderer::SimpleRenderable
{
public:
    static constexpr int kBucket = 7;

    RenderableDotPreview();
    ~RenderableDotPreview() override;

    void setColors(const PaintData::Float3& main, const PaintData::Float3& contrast);
    void setMode(int mode);
    int mode() const;

    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
