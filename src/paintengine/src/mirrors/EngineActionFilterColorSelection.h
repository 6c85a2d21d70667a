#pragma once

// The mirror of a colour selection filter: per channel one node that paints the output colour over the image
// below where the texture set's source bitmap, at the same UV, is close to one of the picked colours, under
// the action's selection. The bitmap is mirrored as a child object; every edit redoes the filter in every
// channel. On the mask channel the node writes one component. Engine thread only.

#include "paintdata/src/DataActions.h"
#include "paintengine/src/mirrors/EngineActionFilter.h"
#include "paintengine/src/mirrors/EngineBitmap.h"
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/tiles/EngineRendererColorSelection.h"

namespace Qvx::PaintEngine {

class EngineActionFilterColorSelection : public EngineActionFilter<EngineRendererColorSelection>
{
public:
    enum MemberIndices : uint32_t
    {
        OutputColor = 0,
        SourceBitmap = 1,
        SelectedColors = 2,
        Tolerance = 3,
        Hardness = 4,
    };
    class Members;

    EngineActionFilterColorSelection(EngineObjectBase* owner, PaintData::DataObjectBase* copy);
    // The bitmap mirror goes first, then the branches with the base.
    ~EngineActionFilterColorSelection() override;

    // Its fields all have entries; what reaches here changes nothing.
    void onUnhandledChange(const EngineChangeSet*) override { }
    const EngineObjectBase::Members* members() const override;
    // One component on the mask channel.
    uint32_t nodeCapabilities(uint32_t channel) const override { return channel == 0 ? 0x800018u : 24u; }

    const PaintData::DataActionFilterColorSelection& copy() const;
    EngineBitmap* sourceBitmapMirror() const { return sourceBitmapMirror_.get(); }

private:
    friend class Members;
    EngineChildSlot<EngineBitmap> sourceBitmapMirror_;
};

class EngineActionFilterColorSelection::Members
    : public EngineObjectBase::MembersBase<EngineActionFilterColorSelection, 5>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
