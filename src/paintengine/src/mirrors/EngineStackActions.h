#pragma once

// The stack of actions that fills a layer's content or mask, an action group or a selection: the stack template
// over the document's action stack. It answers no channel question itself: the owner tells its actions whether
// they work in the mask channel (1) or per material channel (2), through the compositing base's forwarding.
// An empty stack hands its input through; each item works on the result of the items below it. Engine thread
// only.

#include "paintdata/src/DataActions.h"
#include "paintengine/src/mirrors/EngineActionBase.h"
#include "paintengine/src/mirrors/EngineStackBase.h"

#include <cstdint>

namespace Qvx::PaintEngine {

// Items are the action mirrors; a mirror of another kind (an action class without a mirror of its own) is kept
// and not chained.
class EngineStackActions : public EngineStackBase<PaintData::DataStackActions, EngineActionBase>
{
public:
    enum MemberIndices : uint32_t
    {
        Items = 0,
    };
    class Members;

    EngineStackActions(EngineObjectBase* owner, PaintData::DataObjectBase* copy);

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    const EngineObjectBase::Members* members() const override;

    // The input bridge of the channel's branch (made on demand): what lies below the whole stack.
    EngineDagBridge* stackInput(uint32_t channel) { return channelPin(channel).first; }
};

class EngineStackActions::Members : public EngineObjectBase::MembersBase<EngineStackActions, 1>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
