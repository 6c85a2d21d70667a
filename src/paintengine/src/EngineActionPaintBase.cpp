#include "paintengine/src/EngineActionPaintBase.h"

#include "paintdata/src/DataStrokes.h"

namespace Qvx::PaintEngine {

namespace {
const EngineActionPaintBase::Members kMembers;
}

EngineActionPaintBase::Members::Members()
    : MembersBase(PaintData::DataActionPaintBase::staticDescriptor(), &EngineActionBase::Members::instance())
{
    entry(SourceColor).setter = [](EngineActionPaintBase& a, EngineObjectContext& c) {
        syncChildList(a.sourceColor_, a.copy().sourceColor, &a, c);
    };
    // Reordering may change which source wins a channel: every channel is redone.
    entry(SourceColor).onChange = [](EngineActionPaintBase& a, const MemberNotification& n) { CommitPushDirty(a, n); };
}

const EngineActionPaintBase::Members& EngineActionPaintBase::Members::instance()
{
    return kMembers;
}

EngineActionPaintBase::EngineActionPaintBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineActionBase(owner, copy)
{
}

EngineActionPaintBase::~EngineActionPaintBase()
{
    sourceColor_.clear();
}

void EngineActionPaintBase::onUnhandledChange(const EngineChangeSet*)
{
    commitPushDirty(*this);
}

const EngineObjectBase::Members* EngineActionPaintBase::members() const
{
    return &Members::instance();
}

const PaintData::DataActionPaintBase& EngineActionPaintBase::copy() const
{
    return *static_cast<const PaintData::DataActionPaintBase*>(snapshot());
}

EngineCompositingBase::DagBranch* EngineActionPaintBase::createBranch(uint32_t channel)
{
    return new DagBranch(*this, channel); // entered into the branch map, which owns it
}

EnginePaintChannelSettings EngineActionPaintBase::channelSettings(uint32_t channel) const
{
    const PaintData::DataActionPaintBase& d = copy();
    EnginePaintChannelSettings s;
    s.channel = channel;
    s.isProjectionPaint = isProjectionPaint();
    s.projSamplingWrap = int32_t(d.projSamplingWrap);
    s.hasStencil = bool(d.sourceStencil);
    s.stencilPostBlending = d.stencilPostBlending;
    s.strokeCount = d.strokes.size();
    s.firstStrokeDuplicateCount = d.strokes.size() ? d.strokes[0]->duplicateCount : 0;
    return s;
}

EngineActionPaintBase::DagBranch::DagBranch(EngineActionPaintBase& action, uint32_t channel)
    : EngineActionBase::DagBranch(action, channel)
{
    wire();
}

void EngineActionPaintBase::DagBranch::update(EngineChannelChange&)
{
    wire();
}

void EngineActionPaintBase::DagBranch::wire()
{
    auto& paint = static_cast<EngineActionPaintBase&>(action);
    std::vector<EngineSourceBase*> colors;
    colors.reserve(paint.sourceColor_.size());
    for (const auto& source : paint.sourceColor_)
        colors.push_back(source.get());
    plan = planPaintChannel(paint.channelSettings(channel), colors, {});
    // Without its stamp and blend nodes the branch draws nothing: its result is what lies below it.
    resultBridge.connect(&inputBridge);
}

} // namespace Qvx::PaintEngine
