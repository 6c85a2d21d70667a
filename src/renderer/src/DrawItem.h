#pragma once

#include "oglutils/src/OglProgram.h"

#include <Eigen/Geometry>
#include <cstdint>
#include <functional>
#include <limits>
#include <variant>

namespace Qvx {

namespace OglUtils {
class OglMesh;
class VertexBuffer;
struct OglStates;
} // namespace OglUtils

namespace K7Renderer {

// Both are the renderer core's: the texture units of a pass and the values every draw may read.
class TexturesBinder;
struct RendererParameters;

// One draw a renderable asks of a pass. Moved into a draw list, never copied: its two functions move with it
// and the source is left without them. Everything it points to is owned elsewhere (the program by the
// context's program cache).
struct DrawItem
{
    using Geometry = std::variant<const OglUtils::VertexBuffer*, const OglUtils::OglMesh*>;
    using Bounds = Eigen::AlignedBox3f;
    using UniformSetter = std::function<void(
        OglUtils::OglProgram::Binder& binder, TexturesBinder& textures, const RendererParameters& parameters)>;
    using StateSetter = std::function<void(OglUtils::OglStates* states)>;

    DrawItem() = default;
    DrawItem(DrawItem&& other) noexcept;
    DrawItem& operator=(DrawItem&& other) noexcept;
    DrawItem(const DrawItem&) = delete;
    DrawItem& operator=(const DrawItem&) = delete;

    // A vertex buffer is drawn as arrays, a mesh with its 32-bit index buffer.
    Geometry geometry { static_cast<const OglUtils::VertexBuffer*>(nullptr) };
    uint32_t primitive = 4; // GL_TRIANGLES
    // With useCount, `count` vertices or indices from the first; else the geometry's own count.
    bool useCount = false;
    int32_t count = 0;
    // Empty by default (min above max).
    Bounds bounds;
    const OglUtils::OglProgram* program = nullptr;
    UniformSetter setUniforms;
    // The pass calls setUniforms when its change flags share a bit with this mask; bit 0 also asks for
    // two-sided drawing when culling is off.
    uint32_t refreshMask = 4;
    // Consecutive items with the same non-null key share uniform state.
    const void* uniformKey = nullptr;
    bool gatherFlag = false;
    StateSetter setStates;
};

} // namespace K7Renderer
} // namespace Qvx
