#pragma once

#include "renderer/src/Renderable.h"

namespace Qvx {
namespace K7Renderer {

// A renderable that draws in the default technique only (the overlays, gizmo shapes, backgrounds).
class SimpleRenderable : public Renderable
{
public:
    ~SimpleRenderable() override;

    // Calls draw for technique 0; adds nothing for any other.
    void render(DrawList& list, const DrawParameters& parameters, OglUtils::OglContextData& context) override;

protected:
    virtual void draw(DrawList& list, const DrawParameters& parameters, OglUtils::OglContextData& context) = 0;
};

} // namespace K7Renderer
} // namespace Qvx
