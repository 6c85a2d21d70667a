#pragma once

#include <cstdint>

namespace Qvx::PaintEngine {

class EngineObjectBase;

// The record a change carries up the engine tree. Compositing objects fold it: `keepMask` is ANDed into what
// stays valid (-1: nothing to redo, 0: redo everything, 2: items only appended, 4: an input changed in part)
// and `dirtyBits` ORed into the dirty channels (-1: every channel). `object` is the pusher, `cause` the record
// pushed by the child it came from (null for a change that starts at its pusher).
struct MemberChange
{
    int32_t keepMask = -1;
    int32_t dirtyBits = 0;
    EngineObjectBase* object = nullptr;
    const MemberChange* cause = nullptr;

    MemberChange() = default;
    MemberChange(int32_t keep, int32_t dirty, EngineObjectBase* pusher)
        : keepMask(keep)
        , dirtyBits(dirty)
        , object(pusher)
    {
    }
    // Derived from the child's record, with its masks.
    MemberChange(const MemberChange& previousChange, EngineObjectBase* pusher)
        : keepMask(previousChange.keepMask)
        , dirtyBits(previousChange.dirtyBits)
        , object(pusher)
        , cause(&previousChange)
    {
    }
    MemberChange(const MemberChange& previousChange, EngineObjectBase* pusher, int32_t keep, int32_t dirty)
        : keepMask(keep)
        , dirtyBits(dirty)
        , object(pusher)
        , cause(&previousChange)
    {
    }

    // The two masks as one 64-bit value: keep mask in the low word, channel mask in the high word.
    uint64_t value() const { return uint64_t(uint32_t(keepMask)) | uint64_t(uint32_t(dirtyBits)) << 32; }
    EngineObjectBase* owner() const { return object; }
    EngineObjectBase* pusher() const { return object; }
    const MemberChange* previous() const { return cause; }
    int32_t channelMask() const { return dirtyBits; }
};

// Kept mask and channel mask without a pusher: what a compositing object accumulates and hands its branches.
struct EngineChannelChange
{
    int32_t mask = -1;
    int32_t channelMask = 0;

    int32_t keepMask() const { return mask; }
};

} // namespace Qvx::PaintEngine
