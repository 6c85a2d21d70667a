#pragma once

#include "oglutils/src/OglTexture.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Qvx {

namespace ecs {
struct World;
}

namespace K7Renderer {

// A predicate on an entity's mask bits; empty accepts every entity.
using RenderFilter = std::function<bool(uint32_t maskBits)>;

// What every pass of a chain receives: the GL context and the world of the run, pooled textures by key inside
// nested scopes, the render lists of the run's camera and remembered render-queue capacities. Scope 0 lives as
// long as the chain (kept depth, the shadow mask), scope 1 for one run, and each pass runs in a further scope.
// Integer key 0 holds the shadow mask, key 1 the shared depth texture. GL thread only.
class CompositorContext
{
public:
    using TextureKey = std::variant<std::string, int32_t>;
    // The integer keys the chain's passes share.
    enum SharedTexture : int32_t
    {
        ShadowMaskKey = 0,
        DepthKey = 1,
    };

    CompositorContext();
    ~CompositorContext();
    CompositorContext(const CompositorContext&) = delete;
    CompositorContext& operator=(const CompositorContext&) = delete;

    // Stores the three (borrowed for the run; the filter may be null) and pushes the run's scope.
    void beginFrame(ecs::World* world, OglUtils::OglContextData* glContext, const RenderFilter* renderFilter);
    // Pops the run's scope and forgets world, GL context and filter.
    void endFrame();
    void pushScope();
    // Deletes the textures of the innermost scope and removes it.
    void popScope();
    // Deletes every scope's textures and leaves one empty scope 0.
    void reset();
    // Deletes every scope's textures and removes all scopes (a chain is not run after this).
    void removeScopes();
    size_t scopeCount() const;

    // The texture of the key in the scope, (re)created with the description when it has no name or another
    // description. A scope index past the stack throws std::out_of_range ("vector::at out of range").
    OglTextureRef acquireTexture(const TextureKey& key, size_t scopeIndex, const OglUtils::OglTextureDesc& desc);
    // The same in the innermost scope.
    OglTextureRef acquireTexture(const TextureKey& key, const OglUtils::OglTextureDesc& desc);
    // From the innermost scope outwards; name 0 when no scope has the key.
    OglTextureRef findTexture(const TextureKey& key) const;
    // Removes the key from scope 0 (its texture is deleted); whether it was there.
    bool removeTexture(const TextureKey& key);

    // Fills the queues for the camera from the run's world, filter and GL context.
    void gatherRenderLists(RenderQueues& queues, const Camera& camera, const FrameDescription& frame);

    OglUtils::OglContextData* glContext() const;
    ecs::World* world() const;
    RenderQueues::CapacityHints& queueCapacityHints();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The ordered passes that turn the scene of one camera into one image: a component of camera entities. A run
// decides which passes take part, the format each writes, the region to redraw and where each draws (the
// target, a texture kept between frames, or a temporary one), then calls the passes in order. Movable (it lives
// in the registry's pool); GL thread only.
class CompositorChain
{
public:
    // Where a step draws.
    enum TargetMode
    {
        FinalTarget = 0,
        KeptTexture = 1,
        TemporaryTexture = 2,
    };
    struct Step
    {
        const Compositor* pass = nullptr;
        Region region;
        int mode = FinalTarget;
        GLenum format = 0;
    };

    CompositorChain();
    ~CompositorChain();
    CompositorChain(CompositorChain&&) noexcept;
    CompositorChain& operator=(CompositorChain&&) noexcept;

    // Appends a pass that runs when `mask` shares a bit with the active mask; the chain owns it.
    void addCompositor(uint32_t mask, std::unique_ptr<Compositor> compositor);
    // The same for a pass whose output lives from frame to frame.
    void addKeptCompositor(uint32_t mask, std::unique_ptr<Compositor> compositor);
    void setActiveMask(uint32_t mask);
    uint32_t activeMask() const;

    // Runs the chain once for the camera into `target`; pixelRatio is used for both axes.
    void render(ecs::World& world, const Camera& camera, const RenderFilter& renderFilter, float pixelRatio,
        const OglTextureRef& target, OglUtils::OglContextData& glContext);
    // Deletes the kept textures, lets every pass drop what it can rebuild and empties the texture pool.
    void releaseResources(OglUtils::OglContextData& glContext);
    // Destroys and deletes every pass and removes all texture scopes.
    void clear(OglUtils::OglContextData& glContext);

    CompositorContext& context();
    size_t size() const;
    Compositor* compositor(size_t index) const;
    // The steps drawn by the last run, in chain order (empty when it drew nothing); the blit step's pass is the
    // chain's own blit.
    const std::vector<Step>& lastSteps() const;
    // The kept texture of a pass added with addKeptCompositor (name 0 while it has none).
    OglTextureRef keptTexture(const Compositor* pass) const;

    // A process-wide bit for a set of passes: 2, then 4, 8, ... Bit 1 is the active mask of a new chain. Called
    // from static initialisation only; not synchronised.
    static uint32_t newPassBit();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace K7Renderer
} // namespace Qvx
