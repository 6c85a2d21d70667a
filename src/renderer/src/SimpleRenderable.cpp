/*
 * Lets a subclass's draw add to a draw list only when that list is being built for the default
 * technique.
 */
#include "renderer/src/SimpleRenderable.h"

#include "renderer/src/DrawList.h"

namespace Qvx {
namespace K7Renderer {

SimpleRenderable::~SimpleRenderable() = default;

void SimpleRenderable::render(DrawList& list, const DrawParameters& parameters, OglUtils::OglContextData& context)
{
    if (list.technique == DefaultTechnique)
        draw(list, parameters, context);
}

} // namespace K7Renderer
} // namespace Qvx
