#pragma once

// The consumers of the clone and smudge brushes. They differ in three decisions only:
// - the source of a destination stamp: for clone the stamp just before it (the clone evaluation writes each
//   destination right after its displaced source, so odd positions of a page are destinations), for smudge
//   the previous stamp of the same stroke and symmetry copy;
// - where the copies come from: clone reads a premultiplied copy of the content below over the source
//   region, which the stamps never draw into; smudge reads the draw target as it is when the stamp is drawn,
//   so each stamp carries what the previous ones deposited;
// - how the output region opens: clone first prepares its clone surface, smudge widens the region by the
//   blocks its sources touch.
// A smudge evaluator is rewound at every begin so that the first new stamp of each copy finds its
// predecessor; the stamps read again only re-establish the last stamps and draw nothing.
//
// Engine thread only; one consumer per render of a copy stamps node.

#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/strokes/EngineStampsConsumerCopyBase.h"
#include "paintengine/src/strokes/EngineStampsConsumerCopyBase3D.h"

#include <cstdint>

namespace Qvx::PaintEngine {

template <typename Page> class EngineStampsConsumerClone;
template <typename Page> class EngineStampsConsumerSmudge;

template <> class EngineStampsConsumerClone<EngineStampPageUV> : public EngineStampsConsumerCopyBaseUV
{
public:
    explicit EngineStampsConsumerClone(const EngineCopyConsumerParams& params);
    ~EngineStampsConsumerClone() override;

    // Source and destination pairs: the stamp at an odd position copies from the one before it.
    void consumeStamps(EngineStampPageUV* page, uint64_t first, uint64_t last) override;
    // The clone surface takes the premultiplied content below over the source region first.
    void openOutput() override;
    // Sources mark the source region, destinations the output region.
    void endEvaluator() override;
    EngineTiledSurface* sourceSurface() override { return &cloneSurface; }

    EngineTiledSurface cloneSurface;
};

template <> class EngineStampsConsumerSmudge<EngineStampPageUV> : public EngineStampsConsumerCopyBaseUV
{
public:
    static constexpr uint64_t kNoLookBack = 4294967295u;

    explicit EngineStampsConsumerSmudge(const EngineCopyConsumerParams& params);

    // Rewinds the evaluator so that every copy finds its predecessor; counts the stamps read again.
    void beginEvaluator(
        EngineStampsFlattenCache& holder, EngineEmitterEvalBase* evaluator, const Request& request) override;
    void consumeStamps(EngineStampPageUV* page, uint64_t first, uint64_t last) override;
    // The output region covers where the pixels come from.
    void openOutput() override;
    EngineTiledSurface* sourceSurface() override { return &stampsRenderer->drawTarget(); }

    uint64_t lookBack = kNoLookBack;
};

template <> class EngineStampsConsumerClone<EngineStampPage3D> : public EngineStampsConsumerCopyBase3D
{
public:
    explicit EngineStampsConsumerClone(const EngineCopyConsumerParams& params);
    ~EngineStampsConsumerClone() override;

    // Source and destination pairs, as for UV stamps.
    void consumeStamps(EngineStampPage3D* page, uint64_t first, uint64_t last) override;
    void openOutput() override;
    EngineTiledSurface* sourceSurface() override { return &cloneSurface; }

    EngineTiledSurface cloneSurface;
};

template <> class EngineStampsConsumerSmudge<EngineStampPage3D> : public EngineStampsConsumerCopyBase3D
{
public:
    static constexpr uint64_t kNoLookBack = 4294967295u;

    explicit EngineStampsConsumerSmudge(const EngineCopyConsumerParams& params);

    void beginEvaluator(
        EngineStampsFlattenCache& holder, EngineEmitterEvalBase* evaluator, const Request& request) override;
    void consumeStamps(EngineStampPage3D* page, uint64_t first, uint64_t last) override;
    void openOutput() override;
    EngineTiledSurface* sourceSurface() override { return &stampsRenderer->drawTarget(); }

    uint64_t lookBack = kNoLookBack;
};

} // namespace Qvx::PaintEngine
