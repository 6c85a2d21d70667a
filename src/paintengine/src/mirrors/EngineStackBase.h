#pragma once

// A stack of compositing elements applied one after the other: layers of a material stack or group, actions of
// a layer's content or mask. Its branch of a channel is wiring only: stack input -> item 0 -> ... -> item n-1
// -> stack output, so an empty stack passes its input through. Reorders keep the item mirrors and their
// branches and only relink them; branches of a channel exist once something asks the stack for that channel.
// An item whose document class has no compositing mirror (the hollow mirror) is kept and not chained.
//
// Engine thread only; nothing here locks.

#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/mirrors/EngineChildSync.h"

#include <cstdint>

namespace Qvx::PaintEngine {

template <typename DataStack, typename Element> class EngineStackBase : public EngineCompositingBase
{
public:
    // The per-channel wiring: two bridges and no node of its own.
    class DagBranch : public EngineCompositingBase::DagBranch
    {
    public:
        DagBranch(EngineStackBase& owner, uint32_t channel)
            : EngineCompositingBase::DagBranch(owner, channel)
        {
        }
        // The items' nodes take the change themselves; the wiring has nothing to redo.
        void update(EngineChannelChange&) override { }
    };

    EngineStackBase(EngineObjectBase* owner, PaintData::DataObjectBase* copy)
        : EngineCompositingBase(owner, copy)
    {
    }
    // Items in list order, then the branches and the rest of the base.
    ~EngineStackBase() override
    {
        for (auto& item : items_)
            item.reset();
        items_.clear();
    }

    // Enters the registry and builds the items with their subtrees, then numbers them.
    void registerInto(EngineObjectContext& context) override
    {
        EngineCompositingBase::registerInto(context);
        reindexItems();
    }
    // Items at positions first <= i < end (unsigned, so end -1 has no upper bound), in list order.
    void visitItems(EngineItemVisitor visitor, uint32_t first, uint32_t end) override
    {
        for (uint32_t i = 0; i < items_.size() && i < end; ++i) {
            if (i < first)
                continue;
            if (Element* element = item(i))
                visitor(*element);
        }
    }
    EngineCompositingBase::DagBranch* createBranch(uint32_t channel) override
    {
        auto* branch = new DagBranch(*this, channel); // entered into the branch map, which owns it
        wireBranch(*branch);
        return branch;
    }

    // Member callbacks of `items`.
    void syncItems(EngineObjectContext& context) { syncChildList(items_, copy().items, this, context); }
    void onItemsChanged()
    {
        reindexItems();
        for (const auto& branch : branches())
            wireBranch(*branch.second);
    }

    // Chains the items' branches of the branch's channel between the stack's bridges, creating item branches
    // that do not exist yet.
    void wireBranch(EngineCompositingBase::DagBranch& branch)
    {
        EngineDagPinBase* pin = &branch.inputBridge;
        for (uint32_t i = 0; i < items_.size(); ++i) {
            Element* element = item(i);
            if (!element)
                continue;
            const BridgePair pins = element->channelPin(branch.channel);
            pins.first->connect(pin);
            pin = pins.second;
        }
        branch.outputBridge.connect(pin);
    }
    void reindexItems()
    {
        for (uint32_t i = 0; i < items_.size(); ++i) {
            if (Element* element = item(i))
                element->setIndexInStack(int32_t(i));
        }
    }

    const EngineChildList<EngineObjectBase>& items() const { return items_; }
    // The item at i as a stack element, null for one that is not.
    Element* item(uint32_t i) const { return dynamic_cast<Element*>(items_[i].get()); }
    const DataStack& copy() const { return *static_cast<const DataStack*>(snapshot()); }

private:
    EngineChildList<EngineObjectBase> items_;
};

} // namespace Qvx::PaintEngine
