#pragma once

// The band where the painted meshes meet the radial axis (a point and a direction; default the x axis).

#include "viewporteditors/src/RenderableSurfaceIntersection.h"

namespace Qvx {

class RenderableAxisIntersection : public detail::RenderableSurfaceIntersection
{
public:
    explicit RenderableAxisIntersection(ecs::World& world);

    void setLine(const PaintData::Float3& position, const PaintData::Float3& direction);

private:
    std::function<void(OglUtils::OglProgram::Binder&)> guideUniforms() const override;

    PaintData::Float3 position_ { 0.f, 0.f, 0.f };
    PaintData::Float3 direction_ { 1.f, 0.f, 0.f };
};

} // namespace Qvx
