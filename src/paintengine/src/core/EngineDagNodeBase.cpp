/*
 * Wires nodes, bridges and reader links into the render graph and carries each change downstream
 * as a preserve mask. connect moves a link from one pin's list to another's and reports the
 * change; propagateChange goes on through bridges until it reaches node inputs and sinks. There
 * setFlags narrows a node's mask and puts the node on its owner's pending list. Later evaluate
 * turns that mask into the fate of the cache, the content mask of the next job and the mask handed
 * to the consumers. Destructors tell and detach readers while the links that lead upstream still
 * exist.
 */
#include "paintengine/src/core/EngineDagNodeBase.h"

#include "paintengine/src/core/EngineCompositingBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineTreeRoot.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>

namespace Qvx::PaintEngine {

// Pins, links and bridges

EngineDagPinBase::~EngineDagPinBase()
{
    clearReaders();
}

// Empties the list without telling the links, whose pin_ would go on pointing here; that is why
// teardown detaches every reader first.
void EngineDagPinBase::clearReaders()
{
    for (EngineDagLinkHook* h = head_.next; h != &head_;) {
        EngineDagLinkHook* next = h->next;
        h->next = nullptr;
        h = next;
    }
    head_.next = &head_;
    linkCount_ = 0;
}

EngineDagNodeBase* EngineDagPinBase::asNode()
{
    return pinKind_ == PinKind::Node ? static_cast<EngineDagNodeBase*>(this) : nullptr;
}

void EngineDagPinBase::teardown()
{
    // Readers are told while they are still linked, and only when a node lies upstream, because a
    // bridge that leads nowhere had no image to lose.
    if (hasReaders()) {
        if (EngineDagNodeBase* node = upstreamNode(this)) {
            node->resetRank();
            forEachLink([](EngineDagLink& reader) { propagateChange(reader); });
        }
    }
    forEachLink([](EngineDagLink& reader) { reader.detach(); });
    clearReaders();
}

EngineDagLink::~EngineDagLink()
{
    connect(nullptr);
}

void EngineDagLink::connect(EngineDagPinBase* pin)
{
    if (pin == pin_) {
        return;
    }
    EngineDagNodeBase* oldNode = pin_ ? upstreamNode(pin_) : nullptr;
    EngineDagNodeBase* newNode = pin ? upstreamNode(pin) : nullptr;
    if (oldNode || newNode) {
        propagateChange(*this);
        if (newNode) {
            newNode->resetRank();
        }
        if (oldNode) {
            oldNode->resetRank();
        }
    }
    if (pin_) {
        // The list is singly linked and ends at head_, so finding the predecessor takes a walk;
        // the count falls only if this link was really found.
        EngineDagLinkHook* prev = &pin_->head_;
        while (prev->next != this && prev->next != &pin_->head_) {
            prev = prev->next;
        }
        if (prev->next == this) {
            prev->next = next;
            --pin_->linkCount_;
        }
        next = nullptr;
    }
    pin_ = pin;
    if (pin_) {
        next = pin_->head_.next;
        pin_->head_.next = this;
        ++pin_->linkCount_;
    }
    if (linkKind_ == LinkKind::NodeInput) {
        static_cast<EngineDagNodeInput*>(this)->pinChanged();
    }
}

EngineDagBridge::~EngineDagBridge()
{
    // Teardown comes first because it finds the upstream node through this bridge's own link;
    // afterwards no reader is left for connect to tell.
    teardown();
    connect(nullptr);
}

EngineDagNodeInput::~EngineDagNodeInput()
{
    connect(nullptr);
    // The node's copy of the pin is no longer this input's to keep.
    demoteToPlain();
}

void EngineDagNodeInput::detach()
{
    EngineDagLink::detach();
    pinChanged();
}

void EngineDagNodeInput::pinChanged()
{
    node_->noteInputPin(index_, pin());
}

EngineDagDirtyBase::~EngineDagDirtyBase()
{
    // markDirty is gone with the derived part; leaving the pin must not call it.
    demoteToPlain();
    connect(nullptr);
}

// Walks

EngineDagNodeBase* upstreamNode(EngineDagPinBase* pin)
{
    // A ring of bridges would never leave this loop, so bridges must not lead back to themselves.
    while (pin) {
        if (EngineDagNodeBase* node = pin->asNode()) {
            return node;
        }
        EngineDagBridge* bridge = pin->asBridge();
        if (!bridge) {
            return nullptr;
        }
        pin = bridge->asLink()->pin();
    }
    return nullptr;
}

// The result tells propagateChange whether the change has arrived: true for sinks and node inputs,
// even when the node does not use that input, false for bridges and plain links.
bool markLinkChanged(EngineDagLink& link)
{
    switch (link.linkKind()) {
    case EngineDagLink::LinkKind::Dirty:
        static_cast<EngineDagDirtyBase&>(link).markDirty();
        return true;
    case EngineDagLink::LinkKind::NodeInput: {
        auto& input = static_cast<EngineDagNodeInput&>(link);
        if (input.node()->usesInput(input.index())) {
            input.node()->setFlags(0);
        }
        return true;
    }
    default:
        return false;
    }
}

void propagateChange(EngineDagLink& link)
{
    if (markLinkChanged(link)) {
        return;
    }
    EngineDagBridge* bridge = link.asBridge();
    if (!bridge) {
        return;
    }
    // The bridges skipped on the way to the chain's end have one reader each, so no reader is
    // missed and the recursion deepens per chain, not per bridge.
    bridge->chainEnd()->asPin()->forEachLink([](EngineDagLink& reader) { propagateChange(reader); });
}

// Nodes

EngineDagNodeBase::EngineDagNodeBase(EngineCompositingBase* owner, uint32_t channel)
    : EngineDagPinBase(PinKind::Node)
    , channel_(channel)
    , owner_(owner)
{
    if (owner_) {
        owner_->addNode(*this);
        if (EngineDagPendingList* pending = owner_->pendingNodes()) {
            pending->push_back(*this);
        }
    }
    invalidation_ = 0; // new: pending with everything invalid
}

EngineDagNodeBase::~EngineDagNodeBase()
{
    // A job still held by its frame no longer names this node, so that the frame's end touches nothing gone.
    if (job_) {
        job_->forgetNode(*this);
    }
    flattenDepth_ = -1;
    forEachConsumer(*this, [](EngineDagLink& link) {
        if (link.linkKind() == EngineDagLink::LinkKind::Dirty) {
            static_cast<EngineDagDirtyBase&>(link).markDirty();
            return true;
        }
        return link.linkKind() != EngineDagLink::LinkKind::Bridge;
    });
    dropCache();
    // Runs while the inputs are still connected, since resetting the ranks upstream walks through
    // them.
    teardown();
    dirtyTiles_.clear();
    // Inputs disconnect in their destructors; the ones beyond the fourth first.
    for (std::size_t i = inputCount_; i-- > 0;) {
        slot(i).reset();
    }
    extraInputs_.clear();
    inputCount_ = 0;
    // Comes after the inputs are gone: disconnecting one marks this node changed, which can put it
    // on the pending list once more.
    pendingHook.unlink();
    ownerHook.unlink();
}

void EngineDagNodeBase::evaluate(uint64_t update)
{
    if (invalidation_ == -1) {
        return;
    }
    lastUpdate_ = update;
    if (cache_) {
        const uint32_t traits = invalidation_ == 0 ? 0u : jobTraits();
        const uint32_t bits = invalidation_ == 0 ? 0u : uint32_t(invalidation_);
        // Mask 4 with trait 8, or mask 2 with trait 64, spares the cache; a mask narrowed to 0, as
        // by 2 and then 4, drops it.
        const bool keep = ((bits & 4u) && (traits & TraitKeepsCacheOnPartial))
            || ((bits & 2u) && (traits & TraitKeepsCacheOnAppend));
        if (!keep) {
            dropCache();
        }
    }
    // Masks of several updates add up here: 2 left from an earlier one and 4 from this one give 0,
    // a full redraw, for which the collected tile rects no longer matter.
    contentMask_ &= invalidation_;
    invalidation_ = -1;
    if (contentMask_ == 0) {
        dirtyTiles_.clear();
    }
    // Consumers learn only that an input changed in part, so items appended here reach them as 4,
    // not 2.
    const int32_t downstream = contentMask_ != 0 ? 4 : 0;
    forEachConsumer(*this, [downstream](EngineDagLink& link) {
        switch (link.linkKind()) {
        case EngineDagLink::LinkKind::Dirty:
            static_cast<EngineDagDirtyBase&>(link).markDirty();
            return true;
        case EngineDagLink::LinkKind::NodeInput: {
            auto& input = static_cast<EngineDagNodeInput&>(link);
            if (input.node()->usesInput(input.index())) {
                input.node()->setFlags(downstream);
            }
            return true;
        }
        default:
            return false;
        }
    });
}

void EngineDagNodeBase::adjustOutputFormat(OglUtils::OglFormatInfo&) { }

bool EngineDagNodeBase::usesInput(uint32_t) const
{
    return true;
}

int32_t EngineDagNodeBase::retainedInputCount() const
{
    return 3;
}

boost::optional<int32_t> EngineDagNodeBase::flattenKey() const
{
    return boost::none;
}

EngineDagNodeInput& EngineDagNodeBase::input(uint32_t index)
{
    // Asking a new node for input 5 counts slots 0 to 5 and allocates blocks for 4 and 5, but
    // constructs input 5 alone.
    while (inputCount_ <= index) {
        if (inputCount_ >= inlineInputs_.size()) {
            extraInputs_.push_back(std::make_unique<InputSlot>());
        }
        ++inputCount_;
    }
    InputSlot& s = slot(index);
    if (!s) {
        s.emplace(this, index);
    }
    return *s;
}

void EngineDagNodeBase::truncateInputs(std::size_t count)
{
    while (inputCount_ > count) {
        --inputCount_;
        slot(inputCount_).reset();
        if (inputCount_ >= inlineInputs_.size()) {
            extraInputs_.pop_back();
        }
    }
}

bool EngineDagNodeBase::hasInput2Node()
{
    // Slots 0 to 2 are inline, so raising the count alone is enough.
    while (inputCount_ < 3) {
        ++inputCount_; // entries only; nothing is constructed
    }
    EngineDagNodeInput* in = existingInput(2);
    return in && upstreamNode(*in) != nullptr;
}

int32_t EngineDagNodeBase::setFlags(int32_t mask)
{
    // Only the step away from -1 enlists the node; later masks merely narrow it, as 2 followed by
    // 4 gives 0.
    if (invalidation_ == -1 && mask != -1 && !pendingHook.is_linked() && owner_) {
        // A node evaluated in this pass is still listed until the back end empties the list.
        if (EngineDagPendingList* pending = owner_->pendingNodes()) {
            pending->push_back(*this);
        }
    }
    invalidation_ &= mask;
    return invalidation_;
}

void EngineDagNodeBase::invalidateChannels(const EngineChannelChange& change)
{
    if (channel_ == 0 || (channel_ & uint32_t(change.channelMask)) != 0) {
        setFlags(change.mask);
    } else {
        setFlags(-1);
    }
}

uint64_t EngineDagNodeBase::cachedBytes() const
{
    return cache_ ? cache_->memoryBytes() : 0;
}

void EngineDagNodeBase::setCache(const EngineTiledSurface& surface)
{
    // Replacing a surface leaves the owner's count alone, so a node counts once however often it
    // is set.
    if (cache_) {
        *cache_ = surface;
        return;
    }
    cache_.emplace(surface);
    hasCache_ = true;
    if (owner_) {
        owner_->addCachedNodes(1);
    }
}

void EngineDagNodeBase::dropCache()
{
    if (!cache_) {
        return;
    }
    cache_.reset();
    hasCache_ = false;
    stampCursor_ = nullptr;
    if (owner_) {
        owner_->addCachedNodes(-1);
    }
}

void EngineDagNodeBase::channelOutputFormat(
    OglUtils::OglFormatInfo& format, const EngineChannelFormat* sortedChannels, std::size_t count) const
{
    const EngineChannelFormat* end = sortedChannels + count;
    // The binary search needs the channels in ascending order. A channel that is not listed, or a
    // format value outside 0 to 8, keeps the two unsigned short components set by outputFormat;
    // value 6 selects four half floats.
    const EngineChannelFormat* it = std::lower_bound(sortedChannels, end, channel_,
        [](const EngineChannelFormat& c, uint32_t channel) { return c.channel < channel; });
    if (it == end || it->channel != channel_) {
        return;
    }
    struct Row
    {
        GLenum type;
        uint32_t count;
        bool srgb;
    };
    static constexpr Row rows[] = {
        { GL_UNSIGNED_BYTE, 4, true },
        { GL_UNSIGNED_BYTE, 2, false },
        { GL_UNSIGNED_BYTE, 4, false },
        { GL_UNSIGNED_SHORT, 2, false },
        { GL_UNSIGNED_SHORT, 4, false },
        { GL_HALF_FLOAT, 2, false },
        { GL_HALF_FLOAT, 4, false },
        { GL_FLOAT, 2, false },
        { GL_FLOAT, 4, false },
    };
    if (it->format < 0 || it->format > 8) {
        return;
    }
    const Row& row = rows[it->format];
    format.type = row.type;
    format.count = row.count;
    if (row.srgb) {
        format.flags |= OglUtils::OglFormatInfo::Srgb;
    }
}

void EngineDagNodeBase::enqueueRenderers(EngineRenderContext& renderContext, EngineTileRendererQueue& queue,
    EngineSurfacePool* surfacePool, EngineTextureSetContext* textureSet)
{
    EngineNodeRenderContext context { &renderContext, &queue, job_, surfacePool, textureSet };
    createTileRenderer(context);
}

void EngineDagNodeBase::resetRank()
{
    boost::container::small_vector<EngineDagNodeBase*, 16> stack { this };
    flattenDepth_ = -1;
    while (!stack.empty()) {
        EngineDagNodeBase* n = stack.back();
        stack.pop_back();
        for (std::size_t i = 0; i < n->inputCount_; ++i) {
            EngineDagNodeInput* in = n->existingInput(uint32_t(i));
            EngineDagNodeBase* up = in ? upstreamNode(*in) : nullptr;
            // Setting -1 before pushing makes a node reached by several paths enter the stack
            // once; the walk does not go on through a node already at -1.
            if (up && up->flattenDepth_ != -1) {
                up->flattenDepth_ = -1;
                stack.push_back(up);
            }
        }
    }
}

} // namespace Qvx::PaintEngine
