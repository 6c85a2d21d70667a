#pragma once

#include "oglutils/src/OglProgram.h"

#include <Eigen/Geometry>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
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

// A function held once and shared by every copy: a renderable that appends one copy of an item per mesh copies
// a pointer, not the function's captures.
template <typename Signature> class SharedFunction;

template <typename R, typename... Args> class SharedFunction<R(Args...)>
{
public:
    SharedFunction() = default;
    template <typename F, typename = std::enable_if_t<!std::is_same<std::decay_t<F>, SharedFunction>::value>>
    SharedFunction(F&& function)
    {
        *this = std::forward<F>(function);
    }
    template <typename F, typename = std::enable_if_t<!std::is_same<std::decay_t<F>, SharedFunction>::value>>
    SharedFunction& operator=(F&& function)
    {
        std::function<R(Args...)> f(std::forward<F>(function));
        function_ = f ? std::make_shared<const std::function<R(Args...)>>(std::move(f)) : nullptr;
        return *this;
    }
    SharedFunction& operator=(std::nullptr_t)
    {
        function_.reset();
        return *this;
    }

    R operator()(Args... args) const { return (*function_)(std::forward<Args>(args)...); }
    explicit operator bool() const { return function_ != nullptr; }
    // Copies of one function share it.
    const void* identity() const { return function_.get(); }

private:
    std::shared_ptr<const std::function<R(Args...)>> function_;
};

// One draw a renderable asks of a pass (a render item). Copies share the two functions; a move leaves the
// source without them. Everything it points to is owned elsewhere (the program by the context's program cache).
struct DrawItem
{
    using Geometry = std::variant<const OglUtils::VertexBuffer*, const OglUtils::OglMesh*>;
    using Bounds = Eigen::AlignedBox3f;
    using UniformSetter = SharedFunction<void(
        OglUtils::OglProgram::Binder& binder, TexturesBinder& textures, const RendererParameters& parameters)>;
    using StateSetter = SharedFunction<void(OglUtils::OglStates* states)>;

    // A vertex buffer is drawn as arrays, a mesh with its 32-bit index buffer.
    Geometry geometry { static_cast<const OglUtils::VertexBuffer*>(nullptr) };
    uint32_t primitive = 4; // GL_TRIANGLES
    // With useCount, `count` vertices or indices from the first; else the geometry's own count.
    bool useCount = false;
    int32_t count = 0;
    // World space; empty by default (min above max).
    Bounds bounds;
    const OglUtils::OglProgram* program = nullptr;
    UniformSetter setUniforms;
    // The pass calls setUniforms when the change bits of the draw share a bit with this mask (1 face sign, 2 flag,
    // 4 only with a new uniform key); bit 0 also asks for two-sided drawing when culling is off.
    uint32_t refreshMask = 4;
    // Consecutive items with the same non-zero key (a texture set's id, a material's address) share uniform state.
    uint64_t uniformKey = 0;
    // The item changes every frame.
    bool gatherFlag = false;
    StateSetter setStates;
};

using RenderItem = DrawItem;

} // namespace K7Renderer
} // namespace Qvx
