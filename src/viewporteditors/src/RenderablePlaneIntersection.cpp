/*
 * Supplies the mirror plane's four coefficients as a uniform to the surface intersection drawing
 * of the base class.
 */
#include "viewporteditors/src/RenderablePlaneIntersection.h"

namespace Qvx {

RenderablePlaneIntersection::RenderablePlaneIntersection(ecs::World& world)
    : RenderableSurfaceIntersection(world, "planeIntersection")
{
}

std::function<void(OglUtils::OglProgram::Binder&)> RenderablePlaneIntersection::guideUniforms() const
{
    // Copied so that the setter does not read this object later. As an example, (1, 0, 0, -2)
    // describes the plane x = 2.
    const PaintData::Float4 plane = plane_;
    return [plane](OglUtils::OglProgram::Binder& binder) {
        OglUtils::setVec4(binder.uniform("planeEquation"), plane.data());
    };
}

} // namespace Qvx
