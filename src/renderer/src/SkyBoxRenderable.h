#pragma once

// The environment panorama drawn behind the scene: one full-screen item in bucket 1 of the colour technique,
// blended over the background with the sky's opacity, each pixel's view direction looked up in the
// latitude-longitude panorama ("qt:///cubeMap"). Called on the thread that renders the viewer, its GL context
// current, like every renderable.

#include "renderer/src/SimpleRenderable.h"

namespace Qvx {

namespace OglUtils {
class OglProgram;
}

struct SkyBoxData;

class SkyBoxRenderable : public K7Renderer::SimpleRenderable
{
public:
    // The bucket of the sky's item: after the background (0), before the meshes (2).
    static constexpr int kBucket = 1;
    // The vertical field of view (15 degrees) through which an orthographic camera sees the sky.
    static constexpr float kOrthographicFovY = 0.2618f;

    // `data` is not owned; null draws nothing.
    explicit SkyBoxRenderable(const SkyBoxData* data = nullptr);
    ~SkyBoxRenderable() override;

    void setData(const SkyBoxData* data) { data_ = data; }
    const SkyBoxData* data() const { return data_; }
    // Null until the first frame that has data built it (the context's program cache owns it).
    const OglUtils::OglProgram* program() const { return program_; }

protected:
    // Adds the sky's item when the data has an environment texture and the program builds; a program that
    // fails is tried again at the next frame.
    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    const SkyBoxData* data_ = nullptr;
    const OglUtils::OglProgram* program_ = nullptr;
};

} // namespace Qvx
