#pragma once

// The mirror of a levels filter: per channel one node remapping the image below through the action's levels
// record (input range, gamma, output range, optional clamp) under its selection. The record is mirrored by a
// hollow object whose every edit redoes the filter. Engine thread only.

#include "paintdata/src/DataActions.h"
#include "paintengine/src/mirrors/EngineActionFilter.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/tiles/EngineFilterLevelsRenderer.h"

namespace Qvx::PaintEngine {

class EngineActionFilterLevels : public EngineActionFilter<EngineFilterLevelsRenderer>
{
public:
    enum MemberIndices : uint32_t
    {
        Levels = 0,
    };
    class Members;

    EngineActionFilterLevels(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The levels mirror goes first, then the branches with the base.
    ~EngineActionFilterLevels() override;

    // Its one field has an entry; what reaches here changes nothing.
    void onUnhandledChange(const EngineChangeSet*) override { }
    const EngineObjectBase::Members* members() const override;

    const PaintData::DataActionFilterLevels& copy() const;
    EngineObjectBase* levelsMirror() const { return levelsMirror_.get(); }

private:
    friend class Members;
    EngineChildSlot<EngineObjectBase> levelsMirror_;
};

class EngineActionFilterLevels::Members : public EngineObjectBase::MembersBase<EngineActionFilterLevels, 1>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
