/*
 * Links this object to another compositing object of the document and offers that object's
 * channels through a set of bridges. `applySource` subscribes a watcher to the source,
 * `connectReference` resolves it, refuses loops, chooses the modes and fills the bridges, and
 * `bridgeFor` and `nodeFor` read them. A change pushed through here clears both modes, so
 * `connectReference` must run again afterwards. In connect mode 1 a single bridge in slot 0 serves
 * every channel; otherwise a channel's bit number is its slot.
 */
#include "paintengine/src/mirrors/EngineReference.h"

#include "log/src/LogManager.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/core/EngineDagWalks.h"
#include "paintengine/src/core/EngineObjectRegistry.h"

#include <QDebug>
#include <QString>

namespace Qvx::PaintEngine {

namespace {

const QString& referenceChannel()
{
    static const QString channel = QStringLiteral("EngineReference");
    return channel;
}

// Counts shifts until nothing is left: 0x10 takes five, from -1 up to 4. Zero gives -1, so callers
// that index with the result must exclude it.
int highestBit(uint32_t v)
{
    int bit = -1;
    while (v) {
        v >>= 1;
        ++bit;
    }
    return bit;
}

} // namespace

EngineReference::Members::Members()
    : MembersBase(PaintData::DataReference::staticDescriptor(), nullptr)
{
    entry(0).setter = &EngineReference::applySource;
    entry(0).onChange = &EngineObjectBase::CommitPushDirty;
    entry(2).onChange = &EngineObjectBase::CommitPushDirty;
}

const EngineReference::Members& EngineReference::Members::instance()
{
    static const Members table;
    return table;
}

EngineReference::EngineReference(EngineObjectBase* parent, PaintData::DataObjectBase* snapshot)
    : EngineObjectBase(parent, snapshot)
    , sourceWatcher_([this](EngineObjectContext& context) { onSourceChanged(context); })
{
    // The nearest compositing ancestor is kept for the loop check in `connectReference`.
    for (EngineObjectBase* p = parent; p; p = p->parent()) {
        if (auto* c = dynamic_cast<EngineCompositingBase*>(p)) {
            ownerCompositing_ = c;
            break;
        }
    }
}

EngineReference::~EngineReference()
{
    resetBridges();
    // Clearing the callback drops the lambda that captured `this` before the watcher is unhooked.
    sourceWatcher_.setCallback({});
    sourceWatcher_.hook_.unlink();
    EngineReferenceReaderHook::unlink();
}

const PaintData::DataReference* EngineReference::reference() const
{
    return dynamic_cast<const PaintData::DataReference*>(snapshot());
}

void EngineReference::applySource(EngineReference& reference, EngineObjectContext& context)
{
    const PaintData::DataReference* data = reference.reference();
    if (!data || !context.registry) {
        return;
    }
    const uint64_t source = data->source.uid;
    // Uid 0 means no source and is passed on as plain 0; mixing in the key would turn it into a
    // real-looking id.
    context.registry->subscribe(reference.sourceWatcher_, source == 0 ? 0 : source ^ reference.key());
}

void EngineReference::onUnhandledChange(const EngineChangeSet*) { }

void EngineReference::resetBridges()
{
    for (auto& bridge : channelBridges_) {
        bridge.reset();
    }
}

void EngineReference::resetConnections()
{
    resetBridges();
    sourceMode_ = 0;
    connectMode_ = 0;
}

void EngineReference::pushChange(const MemberChange& change)
{
    // Connections are dropped before the base class passes the change on, so nobody reacting to it
    // finds the old bridges.
    if (sourceMode_ != 0) {
        resetBridges();
    }
    sourceMode_ = 0;
    connectMode_ = 0;
    EngineObjectBase::pushChange(change);
}

void EngineReference::onChannelsChanged(EngineObjectContext&, uint32_t bits)
{
    if (!(bits & 1u) || sourceMode_ != 2) {
        return;
    }
    uint32_t retry = 0;
    for (uint32_t k = 0; k < 32; ++k) {
        // Only bridges whose link has no pin are emptied, because `connectChannel` skips occupied
        // slots; working ones stay.
        auto& slot = channelBridges_[k];
        if (slot && !slot->asLink()->pin()) {
            slot.reset();
            retry |= 1u << k;
        }
    }
    connectReference(retry);
}

void EngineReference::onSourceChanged(EngineObjectContext&)
{
    // Before the first connect attempt nothing depends on the source, so its notifications are
    // ignored.
    if (connectAttempted_ && sourceObject()) {
        pushChange(MemberChange(0, -1, this));
    }
}

bool EngineReference::hasSource() const
{
    const PaintData::DataReference* data = reference();
    return data && data->source.uid != 0;
}

const EngineObjectBase::Members* EngineReference::members() const
{
    return &Members::instance();
}

void EngineReference::logFailure(const char* what) const
{
    const PaintData::DataReference* data = reference();
    const QString label = data ? QString::fromStdString(data->sourceLabel) : QString();
    // `what` has to start with the quote that closes the label, as in "' not found."
    logDebugError(referenceChannel()).noquote().nospace() << "Reference source '" << label << what;
}

void EngineReference::connectReference(uint32_t channelMask)
{
    connectMode_ = 0;
    EngineReferenceReaderHook::unlink();
    if (!sourceWatcher_.isSubscribed()) {
        return;
    }
    // Set before the lookup, so that a source which turns up after a failed attempt is still
    // picked up by `onSourceChanged`.
    connectAttempted_ = true;
    EngineObjectBase* object = sourceObject();
    if (!object) {
        logFailure("' not found.");
        return;
    }
    auto* source = dynamic_cast<EngineCompositingBase*>(object);
    if (!source) {
        logFailure("' is not a compositing object.");
        return;
    }
    if (!EngineCompositingBase::loopFree(source, ownerCompositing_)) {
        logFailure("' cannot be connected: loopback creation.");
        return;
    }
    source->addReferrer(*this);
    // A retry from `onChannelsChanged` keeps the mode already known; it is asked for again only
    // after being cleared.
    if (sourceMode_ == 0) {
        sourceMode_ = source->channelMode(nullptr);
    }
    const PaintData::DataReference* data = reference();
    if (!data || data->bindings.empty()) {
        connectMode_ = sourceMode_;
    } else {
        // The first binding decides for all: output 0 means one bridge for everything, another
        // value one bridge per channel.
        connectMode_ = data->bindings[0].output != 0 ? 2 : 1;
    }
    if (connectMode_ == 1) {
        connectChannel(0, 0);
        return;
    }
    // The top four bits are not channels.
    uint32_t mask = channelMask & 268435455u;
    // Goes from the highest bit down: 0xF0000005 is first cut to 0x5, then connects slots 2 and 0.
    while (mask) {
        const int bit = highestBit(mask);
        mask &= ~(1u << bit);
        connectChannel(uint32_t(bit), 1u << bit);
    }
}

void EngineReference::connectChannel(uint32_t slot, uint32_t channel)
{
    auto& bridge = channelBridges_[slot];
    if (bridge) {
        return;
    }
    // Created before the checks, so a failed connection leaves an unconnected bridge that blocks
    // further attempts until it is reset.
    bridge.emplace();
    auto* source = dynamic_cast<EngineCompositingBase*>(sourceObject());
    if (!source) {
        return;
    }
    uint32_t sourceChannel = 0;
    if (sourceMode_ == 2) {
        const PaintData::DataReference* data = reference();
        // A channel reads its namesake unless a binding redirects it: with a binding from source
        // 0x4 to output 0x1, channel 0x1 reads 0x4 while 0x2 still reads 0x2. Channel 0 takes the
        // first binding's source.
        if (channel != 0) {
            sourceChannel = channel;
            if (data) {
                for (std::size_t i = 0; i < data->bindings.size(); ++i) {
                    if (uint32_t(data->bindings[i].output) == channel) {
                        sourceChannel = uint32_t(data->bindings[i].source);
                        break;
                    }
                }
            }
        } else if (data && !data->bindings.empty()) {
            sourceChannel = uint32_t(data->bindings[0].source);
        }
        const uint32_t defined = source->materialStack() ? source->materialStack()->channelTypes() : 0;
        if ((sourceChannel & defined) == 0) {
            const QString hex = QString::number(sourceChannel, 16);
            logDebugError(referenceChannel()).noquote().nospace()
                << "Reference source '" << (data ? QString::fromStdString(data->sourceLabel) : QString())
                << "': channel 0x" << hex << " not defined.";
            return;
        }
        // All bits set passes the test above as soon as one channel is defined, yet names no
        // single channel to connect.
        if (sourceChannel == 0xFFFFFFFFu) {
            return;
        }
    }
    bridge->asLink()->connect(source->channelPin(sourceChannel).second->asPin());
}

EngineDagBridge* EngineReference::bridgeFor(uint32_t channel)
{
    // Testing for channel 0 also keeps `highestBit` from returning -1 as an index. With several
    // bits the highest wins, so 0x6 reads slot 2.
    const uint32_t slot = (connectMode_ == 1 || channel == 0) ? 0u : uint32_t(highestBit(channel));
    auto& bridge = channelBridges_[slot];
    return bridge ? &*bridge : nullptr;
}

EngineDagNodeBase* EngineReference::nodeFor(uint32_t channel)
{
    EngineDagBridge* bridge = bridgeFor(channel);
    return bridge ? upstreamNode(bridge->asPin()) : nullptr;
}

} // namespace Qvx::PaintEngine
