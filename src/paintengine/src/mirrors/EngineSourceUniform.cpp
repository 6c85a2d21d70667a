/*
 * Turns a plain-colour source into renderers and reports edits of its colour through
 * CommitPushDirty. createRenderer reads the current snapshot and hands the renderer its own
 * colour, layout and channel mask, so a later edit does not reach a renderer that already exists.
 */
#include "paintengine/src/mirrors/EngineSourceUniform.h"

namespace Qvx::PaintEngine {

namespace {
const EngineSourceUniform::Members kMembers;
}

EngineSourceUniform::Members::Members()
    : MembersBase(PaintData::DataSourceUniform::staticDescriptor(), &EngineSourceBase::Members::instance())
{
    entry(Color).onChange = [](EngineSourceUniform& s, const MemberNotification& n) { CommitPushDirty(s, n); };
}

const EngineSourceUniform::Members& EngineSourceUniform::Members::instance()
{
    return kMembers;
}

EngineSourceUniform::EngineSourceUniform(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineSourceBase(owner, copy)
{
}

const EngineObjectBase::Members* EngineSourceUniform::members() const
{
    return &Members::instance();
}

const PaintData::DataSourceUniform& EngineSourceUniform::copy() const
{
    // The cast is unchecked: the snapshot must be a DataSourceUniform or a class derived from it.
    // The jitter source relies on this too, since its inherited colorFor reads the colour through
    // this method.
    return *static_cast<const PaintData::DataSourceUniform*>(snapshot());
}

std::array<float, 4> EngineSourceUniform::colorFor(const EngineSourceRequest& request) const
{
    const PaintData::DataSourceUniform& d = copy();
    return uniformSourceColor(d.color.x(), d.color.y(), d.color.z(), d.opacity, request);
}

std::unique_ptr<EngineSourceRendererBase> EngineSourceUniform::createRenderer(const EngineSourceRequest& request)
{
    return std::make_unique<EngineSourceRendererUniform>(colorFor(request), request.layout, copy().channelTypes);
}

} // namespace Qvx::PaintEngine
