#pragma once

// The band where the painted meshes meet a guide of the symmetry editor, drawn by those meshes again with a
// program of the guide's own, for the cameras that show the 3D scene. The band is `width` pixels wide at any
// zoom. The two guides are the mirror plane (a x + b y + c z + d = 0) and the radial axis (a point and a
// direction). Owned by its handle; GUI thread, drawn with the viewer's GL context current.

#include "data/src/DataType.h"
#include "oglutils/src/OglProgram.h"
#include "renderer/src/SimpleRenderable.h"

#include <functional>
#include <memory>

namespace Qvx {

namespace ecs {
struct World;
}

namespace detail {

class RenderableSurfaceIntersection : public K7Renderer::SimpleRenderable
{
public:
    static constexpr int kBucket = 6;

    ~RenderableSurfaceIntersection() override;

    void setWidth(float pixels);
    float width() const;
    void setColors(const PaintData::Float3& inner, const PaintData::Float3& outer);

    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

protected:
    RenderableSurfaceIntersection(ecs::World& world, const char* program);
    // Uploads the guide's own uniforms from copies taken when the draw is recorded.
    virtual std::function<void(OglUtils::OglProgram::Binder&)> guideUniforms() const = 0;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace detail

} // namespace Qvx
