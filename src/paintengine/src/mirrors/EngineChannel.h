#pragma once

// The mirror of one material channel. It keeps no state of its own (its values stay in its copy, where the
// compositing objects read them); a change of its type or format redoes that channel's work below its
// material stack and tells the stack's subtree that the channel set changed. Engine thread only.

#include "paintengine/src/core/EngineObjectBase.h"

#include <cstdint>

namespace Qvx::PaintData {
class DataChannel;
}

namespace Qvx::PaintEngine {

class EngineChannel : public EngineObjectBase
{
public:
    enum MemberIndices : uint32_t
    {
        Type = 0,
        UserName = 1,
        Format = 2,
    };
    class Members;

    EngineChannel(EngineObjectBase* owner, PaintData::DataObjectBase* copy);

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    const EngineObjectBase::Members* members() const override;

    const PaintData::DataChannel& copy() const;
    // {keep 0, the (new) type bit, or every channel for type 0} down the material stack, then ChannelsChanged.
    void channelChanged(const MemberNotification& notification);
};

class EngineChannel::Members : public EngineObjectBase::MembersBase<EngineChannel, 3>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
