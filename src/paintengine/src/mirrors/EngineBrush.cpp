/*
 * Binds brush members to callbacks through one table shared by the brush mirrors: a changed member
 * pushes dirtiness, and the emitter member also has a setter that brings the owned child mirror in
 * line with the copy.
 */
#include "paintengine/src/mirrors/EngineBrush.h"

namespace Qvx::PaintEngine {

namespace {
const EngineBrush::Members kMembers;
}

EngineBrush::Members::Members()
    : MembersBase(PaintData::DataBrush::staticDescriptor(), nullptr)
{
    // Relies on the indices running without gaps from Flow to StampsEmitter; a member numbered
    // after StampsEmitter would get no change callback.
    for (uint32_t i = Flow; i <= StampsEmitter; ++i)
        entry(i).onChange = [](EngineBrush& b, const MemberNotification& n) { CommitPushDirty(b, n); };
    entry(StampsEmitter).setter = [](EngineBrush& b, EngineObjectContext& c) { b.syncStampsEmitter(c); };
}

const EngineBrush::Members& EngineBrush::Members::instance()
{
    return kMembers;
}

EngineBrush::EngineBrush(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
    : EngineObjectBase(owner, copy)
{
}

EngineBrush::~EngineBrush()
{
    emitter_.reset();
}

void EngineBrush::onUnhandledChange(const EngineChangeSet*) { }

const EngineObjectBase::Members* EngineBrush::members() const
{
    return &Members::instance();
}

const PaintData::DataBrush& EngineBrush::copy() const
{
    return *static_cast<const PaintData::DataBrush*>(snapshot());
}

void EngineBrush::syncStampsEmitter(EngineObjectContext& context)
{
    // A null pointer empties the slot, and a clone with the same uid still gets a new mirror.
    syncChildObject(emitter_, copy().stampsEmitter, context, this);
}

} // namespace Qvx::PaintEngine
