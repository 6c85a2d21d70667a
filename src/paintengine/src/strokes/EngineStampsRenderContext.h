#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace Qvx::PaintEngine {

class EngineRenderContext;
class EngineSourceRendererBase;
class EngineTextureSetContext;
class EngineTileRendererBase;
class EngineTileWriteCursor;

// How a stamp consumer draws the stamps of the current run; owned and filled by the stamps node's tile
// renderer, read by the consumers, which write only `outputTarget`.
struct EngineStampsRenderContext
{
    enum Mode : int32_t
    {
        NoColourSource = 0,
        ColourOnFourComponents = 1,
        ColourOnOneOrTwoComponents = 2,
        NormalChannel = 3,
        NormalChannelAlternate = 4,
    };
    enum Flag : uint8_t
    {
        Projection = 1u << 0,
        NoFiltering = 1u << 1,
        Culling = 1u << 2,
        AlignmentThree = 1u << 3,
        LargeBrush = 1u << 4,
        FloatStamps = 1u << 5,
    };
    static constexpr uint64_t kMaxInstances = 16;
    using Matrix = std::array<float, 16>; // column-major 4 x 4

    int32_t mode = NoColourSource;
    uint8_t flags = 0;
    EngineRenderContext* renderContext = nullptr;
    EngineTileWriteCursor* outputTarget = nullptr;
    uint64_t position = 0;
    EngineTileRendererBase* colourRenderer = nullptr;
    EngineTileRendererBase* secondRenderer = nullptr;
    EngineTileRendererBase* stencilRenderer = nullptr;
    // 2 until the first run; then 0 for runs of view-space ("viewType" 1) strokes, else 1.
    int32_t strokeSpace = 2;
    int32_t samplingWrap = 0;
    std::array<Matrix, kMaxInstances> instances {};
    uint64_t instanceCount = 0;
    // instanceCount - 1 when the run's duplicates were expanded, else 0.
    int32_t duplicates = 0;
    float cullingAngle = 0.f;
    // The source renderers the stamps are drawn with (colour, transparency, stencil); null when absent.
    EngineSourceRendererBase* colourSource = nullptr;
    EngineSourceRendererBase* transparencySource = nullptr;
    EngineSourceRendererBase* stencilSource = nullptr;
    // The texture set painted on (its mesh cache); null when none.
    EngineTextureSetContext* textureSet = nullptr;
};

// What a node's branch keeps between the stamps nodes of one action in a frame.
class EngineFlattenCacheBase
{
public:
    virtual ~EngineFlattenCacheBase() = default;
};

// The stamp consumers' own cache of a frame (regions, tilings, saved masks), defined by each consumer.
class EngineStampsConsumerCacheBase
{
public:
    virtual ~EngineStampsConsumerCacheBase() = default;
};

// The one consumer cache shared by an action's stamps nodes; the last branch reference deletes it.
class EngineStampsFlattenCache : public EngineFlattenCacheBase
{
public:
    explicit EngineStampsFlattenCache(std::unique_ptr<EngineStampsConsumerCacheBase> cache = nullptr)
        : cache_(std::move(cache))
    {
    }
    EngineStampsConsumerCacheBase* cache() const { return cache_.get(); }
    void setCache(std::unique_ptr<EngineStampsConsumerCacheBase> cache) { cache_ = std::move(cache); }

private:
    std::unique_ptr<EngineStampsConsumerCacheBase> cache_;
};

} // namespace Qvx::PaintEngine
