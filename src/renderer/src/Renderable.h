#pragma once

#include <Eigen/Geometry>
#include <optional>

namespace Qvx {

namespace OglUtils {
class OglContextData;
}

namespace K7Renderer {

struct DrawList;
struct DrawParameters;

// Anything the viewport renderer draws. When a pass visits its entity it adds draw items to the pass's list; it
// issues no GL draw itself. Not copyable. Called on the thread that renders the viewer, its GL context current.
class Renderable
{
public:
    Renderable() = default;
    virtual ~Renderable();
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;

    virtual void render(DrawList& list, const DrawParameters& parameters, OglUtils::OglContextData& context) = 0;
    // The box the viewer fits its camera to; none by default, so the renderable leaves the scene bounds alone.
    virtual std::optional<Eigen::AlignedBox3f> boundingBox() const;
};

} // namespace K7Renderer
} // namespace Qvx
