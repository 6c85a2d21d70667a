#pragma once

// A node of the render graph: it produces one channel image as a grid of tiles, and its own pin is its output.
// Invalidations travel downstream as preserve masks (-1 nothing changed, 0 everything, 2 items only appended,
// 4 an input changed in part), combined by AND; a node whose mask leaves -1 joins its document's pending list
// and is evaluated in the next update, upstream nodes first. Engine thread only; nothing here allocates except
// inputs beyond the fourth.

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineDagDirtyBase.h"
#include "paintengine/src/core/EngineDagNodeInput.h"
#include "paintengine/src/core/EngineDagWalks.h"
#include "paintengine/src/core/EngineDirtyTileGrid.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/core/MemberChange.h"

#include <array>
#include <boost/intrusive/list.hpp>
#include <boost/optional.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {

class EngineCompositingBase;
class EngineRenderContext;
class EngineSurfacePool;
class EngineTileRendererQueue;
class EngineTextureSetContext;
class EngineDagNodeContext;
using EngineRenderJob = EngineDagNodeContext;

using EngineDagOwnerHook
    = boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;
using EngineDagPendingHook
    = boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

// What a node hands its tile renderers for one frame.
struct EngineNodeRenderContext
{
    EngineRenderContext* renderContext = nullptr;
    EngineTileRendererQueue* queue = nullptr;
    EngineRenderJob* job = nullptr;
    EngineSurfacePool* surfacePool = nullptr; // where renderers take the tiles of a node without output
    EngineTextureSetContext* textureSet = nullptr; // the frame's context of the node's texture set, when known
};

// One channel of a texture set as the output format rule reads it: the channel bit and its format value.
struct EngineChannelFormat
{
    uint32_t channel = 0;
    int32_t format = 0;
};

// On a cache line of its own: what a frame reads of a node then spans as few lines as the layout below allows.
class alignas(64) EngineDagNodeBase : public EngineDagPinBase
{
public:
    // Job trait bits read here: the cache survives a partial input change (8) or appended items (64).
    static constexpr uint32_t TraitKeepsCacheOnPartial = 8;
    static constexpr uint32_t TraitKeepsCacheOnAppend = 64;

    EngineDagNodeBase(EngineCompositingBase* owner, uint32_t channel);
    ~EngineDagNodeBase() override;

    virtual void evaluate(uint64_t update);
    virtual void adjustOutputFormat(OglUtils::OglFormatInfo& format);
    virtual bool usesInput(uint32_t index) const;
    virtual int32_t retainedInputCount() const;
    virtual uint32_t jobTraits() const = 0;
    virtual boost::optional<int32_t> flattenKey() const;
    virtual void createTileRenderer(EngineNodeRenderContext& renderContext) = 0;

    // Input number i, made on first use; its address never changes. Inputs 0 to 3 never allocate.
    EngineDagNodeInput& input(uint32_t index);
    // The input when it was made, else null. Here, so that making a frame's jobs reads inputs without a call.
    EngineDagNodeInput* existingInput(uint32_t index) const
    {
        if (index >= inputCount_) {
            return nullptr;
        }
        InputSlot& s = slot(index);
        return s ? &*s : nullptr;
    }
    std::size_t inputCount() const { return inputCount_; }
    // The pin input i reads, null when it reads nothing or was never made. The first inputs answer from a copy
    // beside the node's other hot fields, so that making a frame's job does not read the inputs themselves.
    EngineDagPinBase* inputPin(uint32_t index) const
    {
        if (index < PinnedInputs) {
            return inputPins_[index];
        }
        EngineDagNodeInput* in = existingInput(index);
        return in ? in->pin() : nullptr;
    }
    void truncateInputs(std::size_t count);
    bool hasInput2Node();

    int32_t setFlags(int32_t mask);
    void invalidateChannels(const EngineChannelChange& change);
    bool markLinkChanged(EngineDagLink& link) { return PaintEngine::markLinkChanged(link); }
    void propagateChange(EngineDagLink& link) { PaintEngine::propagateChange(link); }

    uint64_t cachedBytes() const;
    bool hasCache() const { return hasCache_; }
    EngineTiledSurface* cache() { return hasCache_ ? &*cache_ : nullptr; }
    // Gives the node its flattened output (the render job's writer does); the owner counts one cached node more.
    void setCache(const EngineTiledSurface& surface);
    void dropCache();
    void outputFormat(
        OglUtils::OglFormatInfo& format, const EngineChannelFormat* sortedChannels, std::size_t count) const
    {
        format.type = GL_UNSIGNED_SHORT;
        format.count = 2;
        format.flags &= uint8_t(~0x7u);
        if (channel_ != 0 && sortedChannels) {
            channelOutputFormat(format, sortedChannels, count);
        }
    }
    // Creates the node's renderers for its job; `surfacePool` gives the tiles of a node that has no output yet.
    void enqueueRenderers(EngineRenderContext& renderContext, EngineTileRendererQueue& queue,
        EngineSurfacePool* surfacePool = nullptr, EngineTextureSetContext* textureSet = nullptr);
    // The node's flatten rank and that of every node upstream of it whose rank was computed become -1.
    void resetRank();

    EngineCompositingBase* owner() const { return owner_; }
    uint32_t channel() const { return channel_; }
    int32_t invalidation() const { return invalidation_; }
    bool isPending() const { return pendingHook.is_linked(); }
    int32_t contentMask() const { return contentMask_; }
    void setContentMask(int32_t mask) { contentMask_ = mask; }
    uint64_t lastUpdate() const { return lastUpdate_; }
    uint64_t frameStamp() const { return frameStamp_; }
    void setFrameStamp(uint64_t frame) { frameStamp_ = frame; }
    const void* stampCursor() const { return stampCursor_; }
    void setStampCursor(const void* cursor) { stampCursor_ = cursor; }
    EngineDirtyTileGrid& dirtyTiles() { return dirtyTiles_; }
    int64_t orderMark() const { return orderMark_; }
    void setOrderMark(int64_t mark) { orderMark_ = mark; }
    EngineRenderJob* job() const { return job_; }
    void setJob(EngineRenderJob* job) { job_ = job; }
    int32_t flattenGroup() const { return flattenGroup_; }
    int32_t flattenDepth() const { return flattenDepth_; }
    void setFlattenRank(int32_t group, int32_t depth)
    {
        flattenGroup_ = group;
        flattenDepth_ = depth;
    }
    // Back end: the pending list is emptied after an evaluation pass; a discarded node comes back clean.
    void leavePendingList() { pendingHook.unlink(); }
    void discardPending()
    {
        pendingHook.unlink();
        invalidation_ = -1;
    }

private:
    // The format of the node's channel in the texture set, when the set lists it (outputFormat).
    void channelOutputFormat(
        OglUtils::OglFormatInfo& format, const EngineChannelFormat* sortedChannels, std::size_t count) const;

    friend class EngineDagNodeInput;
    // Input `index` now reads `pin`: the copy follows (EngineDagNodeInput tells on every change).
    void noteInputPin(uint32_t index, EngineDagPinBase* pin)
    {
        if (index < PinnedInputs) {
            inputPins_[index] = pin;
        }
    }

    using InputSlot = boost::optional<EngineDagNodeInput>;
    InputSlot& slot(std::size_t index) const
    {
        return index < inlineInputs_.size() ? inlineInputs_[index] : *extraInputs_[index - inlineInputs_.size()];
    }

    // What a frame's job creation and scheduling read of every node, in its first two cache lines and in this
    // order: the fields (the first ones in the pin's padding), the pins of the first inputs, then the start of
    // the dirty tiles (whether they are laid out). The owner's list hook and the inputs themselves lie beyond.
    bool hasCache_ = false; // cache_ holds a surface, kept here beside the rest
    int32_t contentMask_ = 0;
    EngineRenderJob* job_ = nullptr;
    uint64_t frameStamp_ = 0;
    uint32_t inputCount_ = 0;
    uint32_t channel_;
    int32_t flattenGroup_ = 0;
    int32_t flattenDepth_ = -1;
    uint64_t lastUpdate_ = 0;
    // A compositing node reads at most three inputs (background, content, mask): their pins fill the line.
    static constexpr uint32_t PinnedInputs = 3;
    std::array<EngineDagPinBase*, PinnedInputs> inputPins_ {};
    EngineDirtyTileGrid dirtyTiles_;
    int32_t invalidation_ = -1;

public:
    // The node's place in its owner's list of nodes.
    EngineDagOwnerHook ownerHook;

private:
    mutable std::array<InputSlot, 4> inlineInputs_ {};

public:
    EngineDagPendingHook pendingHook;

private:
    int64_t orderMark_ = -1;
    EngineCompositingBase* owner_;
    boost::optional<EngineTiledSurface> cache_;
    std::vector<std::unique_ptr<InputSlot>> extraInputs_; // one block each, so inputs never move
    const void* stampCursor_ = nullptr;
};

using EngineDagPendingList = boost::intrusive::list<EngineDagNodeBase,
    boost::intrusive::member_hook<EngineDagNodeBase, EngineDagPendingHook, &EngineDagNodeBase::pendingHook>,
    boost::intrusive::constant_time_size<false>>;
using EngineDagNodeList = boost::intrusive::list<EngineDagNodeBase,
    boost::intrusive::member_hook<EngineDagNodeBase, EngineDagOwnerHook, &EngineDagNodeBase::ownerHook>,
    boost::intrusive::constant_time_size<false>>;

} // namespace Qvx::PaintEngine
