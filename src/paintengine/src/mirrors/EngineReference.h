#pragma once

// The engine mirror of a document reference: a source inside a stack reads, through it, the output of another
// compositing object channel by channel. It finds the source through a registry link, refuses a source whose
// output depends on the reference's own owner, and logs what fails on "EngineReference". Engine thread only.

#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineDagBridge.h"
#include "paintengine/src/core/EngineObjectBase.h"
#include "paintengine/src/core/EngineObjectLink.h"

#include <array>
#include <boost/optional.hpp>
#include <cstdint>

namespace Qvx::PaintData {
class DataReference;
} // namespace Qvx::PaintData

namespace Qvx::PaintEngine {

class EngineReference : public EngineObjectBase, public EngineReferenceReaderHook
{
public:
    class Members;

    EngineReference(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot);
    ~EngineReference() override;

    void onUnhandledChange(const EngineChangeSet* changeSet) override;
    void pushChange(const MemberChange& change) override;
    void onChannelsChanged(EngineObjectContext& context, uint32_t bits) override;
    const EngineObjectBase::Members* members() const override;

    bool hasSource() const;
    bool isConnected() const { return connectMode_ != 0; }
    void connectReference(uint32_t channelMask);
    // Forgets every connection and the resolution, so that the next connectReference resolves anew.
    void resetConnections();
    EngineDagBridge* bridgeFor(uint32_t channel);
    EngineDagNodeBase* nodeFor(uint32_t channel);
    bool canConnectTo(EngineCompositingBase* source) const
    {
        return EngineCompositingBase::loopFree(source, ownerCompositing_);
    }

    EngineCompositingBase* ownerCompositing() const { return ownerCompositing_; }
    EngineObjectBase* sourceObject() const { return sourceWatcher_.target(); }
    const EngineObjectLink& sourceWatcher() const { return sourceWatcher_; }
    int32_t sourceMode() const { return sourceMode_; }
    int32_t connectMode() const { return connectMode_; }
    bool connectAttempted() const { return connectAttempted_; }
    bool hasBridge(uint32_t slot) const { return slot < 32 && channelBridges_[slot].has_value(); }
    const PaintData::DataReference* reference() const;

    // Member table callbacks.
    static void applySource(EngineReference& reference, EngineObjectContext& context);

private:
    void onSourceChanged(EngineObjectContext& context);
    void connectChannel(uint32_t slot, uint32_t channel);
    void resetBridges();
    void logFailure(const char* what) const;

    EngineCompositingBase* ownerCompositing_ = nullptr;
    EngineObjectLink sourceWatcher_;
    int32_t sourceMode_ = 0;
    int32_t connectMode_ = 0;
    std::array<boost::optional<EngineDagBridge>, 32> channelBridges_ {};
    bool connectAttempted_ = false;
};

class EngineReference::Members : public EngineObjectBase::MembersBase<EngineReference, 3>
{
public:
    Members();
    static const Members& instance();
};

} // namespace Qvx::PaintEngine
