/*
 * Keeps the channel branches of an action wired as the document says. Field changes arrive through
 * the Members table, whose handlers re-point the branch outputs, move the registry subscription or
 * reconnect the masks. A new branch does the same wiring for itself in its constructor, and the
 * registry listener repeats the mask part when an object registers under the followed key.
 */
#include "paintengine/src/mirrors/EngineActionBase.h"

#include "paintdata/src/DataActions.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMaterialStack.h"

namespace Qvx::PaintEngine {

EngineActionBase::Members::Members()
    : MembersBase(PaintData::DataActionBase::staticDescriptor(), nullptr)
{
    entry(Enabled).onChange = [](EngineActionBase& a, const MemberNotification&) { a.updatePassthrough(); };
    entry(ChannelTypes).onChange = [](EngineActionBase& a, const MemberNotification&) { a.updatePassthrough(); };
    // Subscribing needs the context's registry but does not run the listener's callback, so
    // reconnecting the masks takes a change handler of its own.
    entry(Selection).setter = [](EngineActionBase& a, EngineObjectContext& c) { a.listenSelection(c); };
    entry(Selection).onChange = [](EngineActionBase& a, const MemberNotification&) { a.onSelectionChanged(); };
}

const EngineActionBase::Members& EngineActionBase::Members::instance()
{
    // Built on first use, so derived tables in other files may name it as their base during static set-up.
    static const Members table;
    return table;
}

EngineActionBase::EngineActionBase(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
    : EngineCompositingBase(parent, snapshot)
    , selectionListener_([this](EngineObjectContext&) { onSelectionChanged(); })
{
}

EngineActionBase::~EngineActionBase()
{
    // The callback captures this and walks the branches, so it is emptied before the hook is
    // unlinked.
    selectionListener_.setCallback({});
    selectionListener_.hook_.unlink();
}

void EngineActionBase::onUnhandledChange(const EngineChangeSet*) { }

const EngineObjectBase::Members* EngineActionBase::members() const
{
    return &Members::instance();
}

const PaintData::DataActionBase* EngineActionBase::action() const
{
    return dynamic_cast<const PaintData::DataActionBase*>(snapshot());
}

void EngineActionBase::updatePassthrough()
{
    // The cast is unchecked: createBranch() of a derived action must return a branch derived from
    // EngineActionBase::DagBranch.
    for (const auto& branch : branches())
        static_cast<DagBranch*>(branch.second)->updatePassthrough();
}

void EngineActionBase::onSelectionChanged()
{
    for (const auto& branch : branches())
        static_cast<DagBranch*>(branch.second)->connectSelection();
}

void EngineActionBase::listenSelection(EngineObjectContext& context)
{
    if (!context.registry)
        return;
    const PaintData::DataActionBase* data = action();
    const uint64_t uid = data ? data->selection.uid : 0;
    // A uid of 0 is passed on unmixed, because 0 ^ key would follow a real key. Otherwise uid 0x12
    // under key 0x30 follows 0x22, and under key 0 it follows the plain uid.
    context.registry->subscribe(selectionListener_, uid == 0 ? 0 : uid ^ key());
}

EngineDagPinBase* EngineActionBase::selectionPin()
{
    // An object of another kind under the followed key counts as no selection, and the masks are
    // then connected to null.
    auto* node = dynamic_cast<EngineCompositingBase*>(selectionListener_.target());
    if (!node || !dynamic_cast<const PaintData::DataSelectionNode*>(node->snapshot()))
        return nullptr;
    return node->channelPin(0).second->asPin();
}

EngineMaterial* EngineActionBase::owningMaterial() const
{
    const auto* stack = dynamic_cast<const EngineMaterialStack*>(materialStack());
    return stack ? stack->material() : nullptr;
}

bool EngineActionBase::isInstanceInOtherMaterial(EngineObjectContext& context) const
{
    if (!context.registry)
        return false;
    // The lookup takes the uid without the instancing key. If it finds this very object, both
    // owners agree and the answer is false; a missing owner counts as key 0, so two actions
    // outside any material also agree.
    const auto* master = dynamic_cast<const EngineActionBase*>(context.registry->find(uid()));
    if (!master)
        return false;
    const EngineMaterial* theirs = master->owningMaterial();
    const EngineMaterial* ours = owningMaterial();
    const uint64_t theirKey = theirs ? theirs->treeKey() : 0;
    const uint64_t ourKey = ours ? ours->treeKey() : 0;
    return theirKey != ourKey;
}

EngineActionBase::DagBranch::DagBranch(EngineActionBase& owner, uint32_t branchChannel)
    : EngineCompositingBase::DagBranch(owner, branchChannel)
    , action(owner)
{
    updatePassthrough();
    connectSelection();
    owner.ensureParentBranch(branchChannel);
}

EngineActionBase::DagBranch::~DagBranch() = default;

void EngineActionBase::DagBranch::updatePassthrough()
{
    const PaintData::DataActionBase* data = action.action();
    // With channelTypes 0x6, channel 0x4 gets the result and channel 0x1 the input. A snapshot of
    // another class passes the input through.
    const bool acts = data && data->enabled && (channel == 0 || (channel & data->channelTypes) != 0);
    outputBridge.asLink()->connect(acts ? resultBridge.asPin() : inputBridge.asPin());
}

void EngineActionBase::DagBranch::connectSelection()
{
    maskBridge.asLink()->connect(action.selectionPin());
}

} // namespace Qvx::PaintEngine
