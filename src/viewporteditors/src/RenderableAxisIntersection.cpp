/*
 * Supplies the axis's position and direction as uniforms to the surface intersection drawing of
 * the base class.
 */
#include "viewporteditors/src/RenderableAxisIntersection.h"

namespace Qvx {

RenderableAxisIntersection::RenderableAxisIntersection(ecs::World& world)
    : RenderableSurfaceIntersection(world, "axisIntersection")
{
}

void RenderableAxisIntersection::setLine(const PaintData::Float3& position, const PaintData::Float3& direction)
{
    position_ = position;
    direction_ = direction;
}

std::function<void(OglUtils::OglProgram::Binder&)> RenderableAxisIntersection::guideUniforms() const
{
    // Local copies let the returned setter run later without reading this object, so a new setLine
    // affects only setters made afterwards.
    const PaintData::Float3 position = position_;
    const PaintData::Float3 direction = direction_;
    return [position, direction](OglUtils::OglProgram::Binder& binder) {
        OglUtils::setVec3(binder.uniform("linePosition"), position.data());
        OglUtils::setVec3(binder.uniform("lineDirection"), direction.data());
    };
}

} // namespace Qvx
