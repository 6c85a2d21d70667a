#pragma once

// The GL side of the viewer orbit benchmark (its main file includes the viewer widget, on Qt's GL headers): a
// field of lit quads in the viewport world, a plain RGBA8 texture and glFinish, all in the OpenGL manager's
// context of the calling thread.
#include <memory>

namespace Qvx {
namespace ecs {
struct World;
}

class OrbitScene
{
public:
    explicit OrbitScene(ecs::World& world);
    ~OrbitScene();

    // A texture of the size, made on first use, deleted with the scene.
    unsigned texture(int width, int height);
    static void finish();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
