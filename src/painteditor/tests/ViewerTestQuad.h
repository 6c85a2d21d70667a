#pragma once

// A flat-coloured quad over the middle half of any view (its corners at (-0.5, -0.5) and (0.5, 0.5) in clip
// space, whatever the camera), drawn as a renderable of the viewport world, and a read-back of a GL texture.
// The GL side of the viewer tests, whose files include the viewer widget and so no GL header (nor the engine's).
#include "renderer/src/ScopedEntity.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <vector>
#include <cstdint>
#include <memory>
#include <vector>
#include <string>

namespace Qvx {
class EngineIntegration;
}

namespace Qvx::test {

class ViewerTestQuad
{
public:
    // In the calling thread's GL context (the OpenGL manager's).
    ViewerTestQuad(ecs::World& world, uint32_t maskBits, const std::array<float, 4>& rgba);
    ~ViewerTestQuad();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The name of the paint engine behind an integration ("" when it is not the real engine).
std::string engineName(EngineIntegration* integration);
// The real engine's own budgets (empty when it is not the real engine).
std::vector<uint64_t> engineBudgets(EngineIntegration* integration);

// The texture's RGBA8 pixels, first row at the top, through the OpenGL manager's context of this thread.
QImage readTexture(unsigned texture, int width, int height);

} // namespace Qvx::test
