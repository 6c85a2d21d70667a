#pragma once

// The band where the painted meshes cross the mirror plane a x + b y + c z + d = 0 (default x = 0).

#include "viewporteditors/src/RenderableSurfaceIntersection.h"

namespace Qvx {

class RenderablePlaneIntersection : public detail::RenderableSurfaceIntersection
{
public:
    explicit RenderablePlaneIntersection(ecs::World& world);

    void setPlaneEquation(const PaintData::Float4& plane) { plane_ = plane; }
    const PaintData::Float4& planeEquation() const { return plane_; }

private:
    std::function<void(OglUtils::OglProgram::Binder&)> guideUniforms() const override;

    PaintData::Float4 plane_ { 1.f, 0.f, 0.f, 0.f };
};

} // namespace Qvx
