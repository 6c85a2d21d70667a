/*
 * Turns each node of a frame into a job that knows what it reads, who reads it and when its tiles
 * can go. Creation translates the node's content mask into flags and either serves the job from
 * the cache or lists its inputs, which registerWithInputs links to the jobs upstream. Then
 * chainInputs, upstream jobs first, redirects inputs so that some jobs are bypassed, and
 * resolveInputs, readers first, steps over those and counts readers. During drawing the read
 * counts release tiles after their last use, and changed rects go to the listeners.
 */
#include "paintengine/src/core/EngineDagNodeContext.h"

#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDagWalks.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTiledSurface.h"

#include <algorithm>
#include <new>

namespace Qvx::PaintEngine {

namespace {

// The keep masks a cache can be brought up to date from: nothing changed, items appended, a partial change.
bool cacheSurvives(int32_t keep)
{
    // Compared as whole values, since 2 and 4 combine to 0 and that must not pass.
    return keep == -1 || keep == 2 || keep == 4;
}

// The node's cache slot of tile (column, row) when the cache is laid out on the same grid as the counts.
EngineSurfaceRef* tileSlot(EngineDagNodeBase& node, const EngineTileCounts& counts, int32_t column, int32_t row)
{
    EngineTiledSurface* out = node.cache();
    if (!out || out->grid().columns != counts.columns() || out->grid().rows != counts.rows()
        || out->tiles().size() != counts.size()) {
        return nullptr;
    }
    return &out->tileAt(column, row);
}

// upstreamNode, answered here when the pin is a node itself (an input read straight from its node).
EngineDagNodeBase* upstreamOf(EngineDagPinBase* pin)
{
    if (pin && pin->pinKind() == EngineDagPinBase::PinKind::Node) {
        return static_cast<EngineDagNodeBase*>(pin);
    }
    return upstreamNode(pin);
}

} // namespace

EngineDirtyTileLayout tileLayoutForSize(int32_t widthLog2, int32_t heightLog2)
{
    // A side up to 1024 stays whole, longer ones are split into two or at most four: 4096 by 512
    // has logs 12 and 9, which gives 4 columns and 1 row of 1024 by 512. The clamp to 30 keeps the
    // shifts inside int32_t.
    const int32_t w = std::clamp(widthLog2, 0, 30);
    const int32_t h = std::clamp(heightLog2, 0, 30);
    const int32_t kx = std::clamp(w - 10, 0, 2);
    const int32_t ky = std::clamp(h - 10, 0, 2);
    return { 1 << kx, 1 << ky, 1 << (w - kx), 1 << (h - ky) };
}

// Tile counts

void EngineTileCounts::reset(int32_t columns, int32_t rows, int32_t value)
{
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    counts_.assign(std::size_t(columns_) * std::size_t(rows_), value);
}

void EngineTileCounts::addToAll(int32_t n)
{
    // A plain loop over contiguous counts: the compiler turns it into vector adds.
    int32_t* c = counts_.data();
    const std::size_t size = counts_.size();
    for (std::size_t i = 0; i < size; ++i) {
        c[i] += n;
    }
}

void EngineTileCounts::fill(int32_t value)
{
    std::fill(counts_.begin(), counts_.end(), value);
}

// Creation

// Built into job creation, which makes one block of entries for nearly every job.
__attribute__((always_inline)) inline EngineDagJobInput* EngineDagNodeContext::makeInputs(uint32_t count)
{
    if (count == 0) {
        return nullptr;
    }
    return ownsStorage_ ? new EngineDagJobInput[count] : frame_->makeJobInputs(count);
}

EngineDagNodeContext::EngineDagNodeContext(
    EngineDagNodeBase& node, uint64_t frameStamp, const EngineDagTextureSetInfo& textureSet)
    : EngineDagNodeContext(node, frameStamp, textureSet, tileLayoutForSize(textureSet.widthLog2, textureSet.heightLog2))
{
}

EngineDagNodeContext::EngineDagNodeContext(EngineDagNodeBase& node, uint64_t frameStamp,
    const EngineDagTextureSetInfo& textureSet, const EngineDirtyTileLayout& layout)
    : node_(&node)
    , frameStamp_(frameStamp)
    , flags(node.jobTraits())
    , ownsStorage_(true)
{
    init(node, textureSet, layout);
    // Owned: no frame holds them.
    reads_ = new EngineDagJobReads;
    tiles_ = new EngineDagJobTiles(layout);
}

__attribute__((always_inline)) inline EngineDagNodeContext::EngineDagNodeContext(
    EngineDagNodeBase& node, EngineDagFrameJobs& frame)
    : node_(&node)
    , frameStamp_(frame.frameStamp())
    , flags(node.jobTraits())
    , frame_(&frame)
{
    init(node, frame.textureSet(), frame.tileLayout());
}

__attribute__((always_inline)) inline void EngineDagNodeContext::init(
    EngineDagNodeBase& node, const EngineDagTextureSetInfo& textureSet, const EngineDirtyTileLayout& layout)
{
    node.setFrameStamp(frameStamp_);
    sizeLog2 = { textureSet.widthLog2, textureSet.heightLog2 };

    // Masks 0 and -1 set no change flag: the first means a full redraw, the second that nothing
    // changed.
    const int32_t keep = node.contentMask();
    if (keep == 2) {
        flags |= PartialChange | AppendChange;
    } else if (keep == 4) {
        flags |= PartialChange | RegionChange;
    }
    // An append followed by a partial change (or the reverse) leaves a node that keeps its cache through both
    // with keep 0 and its old cache: serving that cache would show stale pixels.
    if (node.hasCache() && !cacheSurvives(keep)) {
        node.dropCache();
    }
    if (node.hasCache()) {
        flags |= Cached;
    } else if (node.dirtyTiles().rects().empty()) {
        // collectListeners passes over readers whose grid is not laid out, so without this the
        // node would hear of no changed tiles; a grid already laid out keeps its rects.
        node.dirtyTiles().reset(layout);
    }

    // A job served from the cache lists no inputs, so it links to no producer and the jobs
    // upstream do not count it as a reader; its format is that of the stored surface, not of the
    // channel.
    if (servedFromCache()) {
        if (EngineTiledSurface* cache = node.cache()) {
            outputFormat = OglUtils::internalFormatInfo(cache->desc().internalFormat);
        }
        return;
    }
    const uint32_t count = uint32_t(node.inputCount());
    InputEntry* entries = makeInputs(count);
    for (uint32_t i = 0; i < count; ++i) {
        EngineDagPinBase* pin = node.inputPin(i);
        // An unused input keeps an entry with a null node, so that entry i still stands for input
        // i; the single reservation is the one read planned for it.
        entries[i] = InputEntry { nullptr, 1, pin && node.usesInput(i) ? upstreamOf(pin) : nullptr, this, nullptr };
    }
    inputs_ = entries;
    inputCount_ = count;
    node.outputFormat(outputFormat, textureSet.channels, textureSet.channelCount);
    node.adjustOutputFormat(outputFormat);
}

void EngineDagNodeContext::releaseOutputsAndOwnRecords()
{
    // detachFromJob must take the output off this list, or the loop would not end.
    while (outputs) {
        outputs->detachFromJob();
    }
    if (ownsStorage_) {
        delete reads_;
        delete tiles_;
        delete[] inputs_;
    }
}

void EngineDagNodeContext::growInputs(uint32_t input)
{
    const uint32_t count = input + 1;
    InputEntry* grown = makeInputs(count);
    for (uint32_t i = 0; i < count; ++i) {
        grown[i] = i < inputCount_ ? inputs_[i] : InputEntry { nullptr, 1, nullptr, this, nullptr };
    }
    // The producers' lists of readers hold the old entries: each is swapped for its copy in place.
    for (uint32_t i = 0; i < inputCount_; ++i) {
        if (InputEntry** link = readerLink(inputs_[i])) {
            *link = &grown[i];
        }
    }
    if (ownsStorage_) {
        delete[] inputs_;
    }
    inputs_ = grown;
    inputCount_ = count;
}

// Returns the pointer that leads to the entry, be it firstReader_ or the nextReader of the entry
// before, so that replacing or removing an entry is one write without a special case for the
// first. Null when the entry has no producer or is not in its list.
EngineDagJobInput** EngineDagNodeContext::readerLink(EngineDagJobInput& entry)
{
    if (!entry.producer) {
        return nullptr;
    }
    InputEntry** link = &entry.producer->firstReader_;
    while (*link && *link != &entry) {
        link = &(*link)->nextReader;
    }
    return *link ? link : nullptr;
}

void EngineDagNodeContext::unlinkReader(EngineDagJobInput& entry)
{
    if (InputEntry** link = readerLink(entry)) {
        *link = entry.nextReader;
    }
    entry.nextReader = nullptr;
}

// Only a frame's job starts without its records.
EngineDagJobReads& EngineDagNodeContext::makeReads() const
{
    reads_ = &frame_->makeJobReads();
    return *reads_;
}

EngineDagJobTiles& EngineDagNodeContext::makeTiles() const
{
    tiles_ = &frame_->makeJobTiles();
    return *tiles_;
}

EngineDirtyTileLayout EngineDagNodeContext::tileGrid() const
{
    // Records made later start on the frame's grid.
    return tiles_ ? tiles_->modifiedRects.gridOf() : frame_->tileLayout();
}

void EngineDagNodeContext::registerWithInputs()
{
    // A second pass would link the same entries into their lists again.
    if (registered_) {
        return;
    }
    registered_ = true;
    for (InputEntry& in : inputs()) {
        // The upstream node must have its job by now; without one the input counts as unconnected.
        in.producer = in.node ? in.node->job() : nullptr;
        in.reservations = 1;
        if (in.producer) {
            linkReader(in);
        }
    }
}

// Planning

EngineDagNodeContext* EngineDagNodeContext::resolveBypassChain(EngineDagNodeContext* job)
{
    // A bypassed job stands for its first remaining input: after its background went to a chain
    // that is input 1, the chain's end, and after a merge it is input 0, its background. Null
    // means that nothing is left to read.
    while (job && job->isBypassed()) {
        if (job->inputCount_ >= 1 && job->inputs_[0].producer) {
            job = job->inputs_[0].producer;
        } else if (job->inputCount_ >= 2) {
            job = job->inputs_[1].producer;
        } else {
            return nullptr;
        }
    }
    return job;
}

void EngineDagNodeContext::relinkInput(uint32_t input, EngineDagNodeContext* producer)
{
    if (input < inputCount_ && inputs_[input].producer) {
        unlinkReader(inputs_[input]);
        inputs_[input].producer = nullptr;
    }
    if (!producer) {
        return;
    }
    if (inputCount_ <= input) {
        growInputs(input);
    }
    inputs_[input].producer = producer;
    linkReader(inputs_[input]);
}

void EngineDagNodeContext::chainInputs()
{
    const uint32_t f = flags;
    const std::size_t n = inputCount_;
    // The input jobs must have been through here already, since their chainHead and settled
    // formats are read below.
    EngineDagNodeContext* in0 = inputContext(0);
    EngineDagNodeContext* in1 = inputContext(1);
    const bool maskChannel = node_->channel() == 0;
    // A job with one of these flags needs its result for itself, so it neither joins a chain nor
    // gives its surface away.
    constexpr uint32_t Unshared = Cached | ReadByOutput | Kept;

    // A chain grows while each job is read by one other; a job without input 0 becomes the head,
    // and a null chainHead above is inherited, so such a job starts none.
    if ((f & (Chainable | Unshared)) == Chainable && consumers().single()) {
        chainHead = in0 ? in0->chainHead : this;
    }
    EngineDagNodeContext* head = in1 ? in1->chainHead : nullptr;
    // The background must be ordered before the head, which now starts on it: with background 1,
    // head 2, further chain job 3 and this job 4, job 2 reads 1 and this one is bypassed. Mask
    // channels also need equal component counts, as both draw into one surface.
    if ((f & (GivesBackgroundToChain | Unshared)) == GivesBackgroundToChain && n >= 2 && head && in0
        && in0->order < head->order && (!maskChannel || in0->outputFormat.count == head->outputFormat.count)) {
        // The chain draws straight onto the background; readers of this job read the chain's end.
        head->relinkInput(0, in0);
        relinkInput(0, nullptr);
        head->flags |= ChainBackground;
        flags |= Bypassed;
    } else if ((f & MergesWithPrevious) && n >= 1 && in0
        && (in0->flags & (MergesWithPrevious | Unshared)) == MergesWithPrevious && in0->consumers().single()
        && inputContext(2) == in0->inputContext(2) && in1 && in0->inputContext(1)) {
        // Say in0 blends C1 over B through mask M, and this job blends C2 over in0 through M. C2's
        // chain then starts on C1, in0 keeps only B and is bypassed, and this job blends the
        // joined content over B.
        EngineDagNodeContext* previousContent = in0->inputContext(1);
        if (head && previousContent->chainHead && previousContent->order < head->order) {
            // This content is drawn onto the previous one, and both are blended once with the shared mask.
            head->relinkInput(0, previousContent);
            in0->relinkInput(1, nullptr);
            in0->relinkInput(2, nullptr);
            head->flags |= ChainBackground;
            in0->flags |= Bypassed;
        }
    }

    // Mask jobs start with two components; one that is not marked single takes the count of the
    // job it really reads, found across bypassed ones.
    if (maskChannel && outputFormat.count == 2) {
        if (flags & SingleComponentMask) {
            outputFormat.count = 1;
        } else if (EngineDagNodeContext* source = resolveBypass(isBypassed() ? this : inputContext(0))) {
            outputFormat.count = source->outputFormat.count;
        }
    }
    if (flags & Cached) {
        if (EngineTiledSurface* out = node_->cache()) {
            for (const EngineSurfaceRef& tile : out->tiles()) {
                if (tile) {
                    tile->pool()->touchSurface(tile.get());
                }
            }
        }
    }
}

void EngineDagNodeContext::takeOutput(EngineOutput& output)
{
    // Runs first, so that the kind tested next is the normalized one. A region output, unlike a
    // full one, does not stop resolveInputs from limiting an uncached job to changed regions.
    output.normalizeSettings(*this);
    flags |= output.settings.kind == EngineOutput::RegionKind ? ReadByRegionOutput : ReadByFullOutput;
}

// Must run on readers before their producers. A bypassed job drops all its links here, so its
// readers have to look through it first; and a producer needs its final readerCount for the tile
// counts and its readers' ModifiedRegionsOnly to decide on its own.
void EngineDagNodeContext::resolveInputs()
{
    int renderedInputs = 0;
    for (uint32_t i = 0; i < inputCount_; ++i) {
        EngineDagNodeContext* producer = inputs_[i].producer;
        if (!producer) {
            continue;
        }
        EngineDagNodeContext* target = isBypassed() ? nullptr : resolveBypass(producer);
        if (target != producer) {
            relinkInput(i, target);
        }
        if (target) {
            // Counted per input, so a job that reads one producer twice counts as two readers,
            // matching one reservation for each entry.
            ++target->readerCount;
            if (!target->servedFromCache()) {
                ++renderedInputs;
            }
        }
    }
    if (renderedInputs > 1) {
        flags |= ManyRenderedInputs;
    }
    if (!isBypassed()) {
        resetTileReads();
    }

    constexpr uint32_t Regions = RegionChange | PartialChange | RegionUpdate | KeepsOnPartial;
    // The cache still holds the unchanged pixels, so drawing the changed regions is enough.
    if ((flags & (Regions | Cached)) == (Regions | Cached)) {
        flags |= ModifiedRegionsOnly;
    } else if ((flags & (Regions | Cached | ReadByFullOutput | Kept)) == Regions) {
        // Without a cache of its own the job may draw only the changed regions when every reader does the
        // same from it as one of its first three inputs, and blends nothing else that renders.
        const EngineDagJobConsumers readers = consumers();
        const bool readersAgree = std::all_of(readers.begin(), readers.end(), [this](EngineDagNodeContext* c) {
            const bool readsHere
                = c->inputContext(0) == this || c->inputContext(1) == this || c->inputContext(2) == this;
            return (c->flags & ModifiedRegionsOnly) && !(c->flags & ManyRenderedInputs) && readsHere;
        });
        if (readersAgree) {
            flags |= ModifiedRegionsOnly;
        }
    }

    if (flags & ReusesInput0) {
        EngineDagNodeContext* in0 = inputContext(0);
        // Drawing into input 0's surface destroys its content, so the flag falls when that
        // producer is missing, kept or already counts another reader.
        if (!in0 || in0->readerCount > 1 || in0->isKept()) {
            flags &= ~ReusesInput0;
        }
    }
    if (!servedFromCache()) {
        collectListeners();
    }
}

// Reads

EngineDagNodeContext* EngineDagNodeContext::takeRead(uint32_t input)
{
    if (input >= inputCount_) {
        return nullptr;
    }
    InputEntry& entry = inputs_[input];
    if (!entry.producer || entry.reservations == 0) {
        return nullptr;
    }
    // Reservations start at 1; after raiseReadCount with 2 there are three reads to take, and a
    // fourth call gets null.
    --entry.reservations;
    return entry.producer;
}

void EngineDagNodeContext::releaseRead()
{
    // The tile counts stay as they are, because tileConsumed lowers them tile by tile.
    if (--readerCount == 0) {
        releaseOutputTiles();
    }
}

void EngineDagNodeContext::releaseReads(uint32_t n)
{
    dropReads(n);
}

void EngineDagNodeContext::dropReads(uint32_t n)
{
    tileReads().addToAll(-int32_t(n));
    // n must not exceed readerCount, or the count would step past zero and the tiles would not be
    // released.
    const bool last = readerCount == n;
    readerCount -= n;
    if (last) {
        releaseOutputTiles();
    }
}

void EngineDagNodeContext::raiseReadCount(uint32_t input, uint32_t n)
{
    if (input >= inputCount_) {
        return;
    }
    InputEntry& entry = inputs_[input];
    entry.reservations += int32_t(n);
    if (EngineDagNodeContext* producer = entry.producer) {
        producer->tileReads().addToAll(int32_t(n));
        producer->readerCount += n;
    }
}

void EngineDagNodeContext::releaseReservedReads(uint32_t from)
{
    for (uint32_t i = from; i < inputCount_; ++i) {
        InputEntry& entry = inputs_[i];
        if (!entry.producer || entry.reservations == 0) {
            continue;
        }
        entry.producer->dropReads(uint32_t(entry.reservations));
        entry.reservations = 0;
    }
}

void EngineDagNodeContext::releaseOutputTiles()
{
    if (isKept()) {
        if (EngineTiledSurface* out = node_->cache()) {
            const bool sameGrid = tileSlot(*node_, tileReads(), 0, 0) != nullptr;
            for (int32_t row = 0; row < out->grid().rows; ++row) {
                for (int32_t column = 0; column < out->grid().columns; ++column) {
                    const EngineSurfaceRef& slot = out->tileAt(column, row);
                    // On another layout the counts cannot name the slot: every surface stays filed.
                    const bool unread = !sameGrid || tileReads().at(column, row) > 0;
                    if (slot && unread) {
                        slot->pool()->fileRetained(slot.get());
                    }
                }
            }
        }
    } else {
        node_->dropCache();
    }
    tileReads().fill(0);
}

void EngineDagNodeContext::tileConsumed(int32_t column, int32_t row)
{
    if (!tileReads().contains(column, row)) {
        return;
    }
    // The old value is compared: 2 becomes 1 and the call ends, 1 becomes 0 and this was the last
    // reader. The test above keeps the index inside the grid.
    if (tileReads().at(column, row)-- != 1) {
        return; // other readers still need the tile
    }
    EngineSurfaceRef* slot = tileSlot(*node_, tileReads(), column, row);
    if (!slot || !*slot) {
        return;
    }
    // A kept job files the surface with its pool and leaves it in the slot; otherwise the slot
    // gives up its reference.
    if (isKept()) {
        (*slot)->pool()->fileRetained(slot->get());
    } else {
        slot->reset();
    }
}

void EngineDagNodeContext::resetTileReads()
{
    const EngineDirtyTileLayout grid = tileGrid();
    tileReads().reset(grid.columns, grid.rows, int32_t(readerCount));
}

// Modified regions

void EngineDagNodeContext::markTileModified(int32_t column, int32_t row, const EngineRect& rect)
{
    modifiedRects().uniteTileRect(column, row, rect);
    for (EngineDagNodeBase* listener : listeners()) {
        listener->dirtyTiles().uniteTileRect(column, row, rect);
    }
}

void EngineDagNodeContext::passPendingRects(int32_t column, int32_t row)
{
    EngineDirtyTileGrid& pending = node_->dirtyTiles();
    if (column < 0 || row < 0 || column >= pending.columns() || row >= pending.rows()) {
        return;
    }
    // Tiles lie row by row: column 1, row 2 of a grid with 4 columns is rect 9.
    const EngineRect p = pending.rects()[std::size_t(row * pending.columns() + column)];
    if (p.isEmpty()) {
        return;
    }
    markTileModified(column, row, p);
    pending.clearTile(column, row);
}

void EngineDagNodeContext::detachSharedTile(EngineSurface* surface, int32_t column, int32_t row)
{
    if (!surface || !reads_) {
        return; // no records: no listeners
    }
    const EngineDirtyTileGrid& mine = node_->dirtyTiles();
    // One pass empties every matching slot: a slot emptied once cannot match again, so starting over after
    // each release would find nothing more.
    for (EngineDagNodeBase* listener : listeners()) {
        EngineTiledSurface* out = listener->cache();
        const EngineDirtyTileGrid& theirs = listener->dirtyTiles();
        // Column and row name the same tile only on equal grids.
        if (!out || theirs.columns() != mine.columns() || theirs.rows() != mine.rows()) {
            continue;
        }
        if (column < 0 || row < 0 || column >= out->grid().columns || row >= out->grid().rows) {
            continue;
        }
        EngineSurfaceRef& slot = out->tileAt(column, row);
        if (slot.get() == surface) {
            slot.reset();
        }
    }
}

void EngineDagNodeContext::collectListeners()
{
    // The records are made only when a listener turns up.
    if (reads_) {
        reads_->listeners.clear();
    }
    visitReaders(*static_cast<EngineDagPinBase*>(node_), [this](EngineDagLink& link) {
        if (link.linkKind() != EngineDagLink::LinkKind::NodeInput) {
            return false;
        }
        auto& input = static_cast<EngineDagNodeInput&>(link);
        EngineDagNodeBase* reader = input.node();
        // A reader can take rects only if it uses the input and its tiles are laid out, which init
        // does for nodes without a cache.
        if (reader->usesInput(input.index()) && !reader->dirtyTiles().rects().empty()) {
            listeners().push_back(reader);
        }
        return true;
    });
}

// The frame's jobs

EngineDagNodeContext& EngineDagFrameJobs::makeJob(EngineDagNodeBase& node)
{
    EngineDagNodeContext& job = jobs_.make(node, *this);
    // registerWithInputs finds the producers through this pointer, so the jobs upstream must be
    // made before a reader is registered.
    node.setJob(&job);
    return job;
}

void EngineDagFrameJobs::clear()
{
    // Dropping a job writes its node, which lies anywhere: the node's line is asked for a few jobs ahead.
    jobs_.clear([](const EngineDagNodeContext& job) { __builtin_prefetch(job.node_, 1); });
    reads_.clear();
    tiles_.clear();
    largeEntryBlocks_.clear();
    // The ordinary blocks stay allocated; with no room left, the next request goes to
    // makeJobInputsInNewBlock, which starts again at block 0.
    entryBlock_ = 0;
    nextEntry_ = nullptr;
    entryRoom_ = 0;
}

EngineDagJobInput* EngineDagFrameJobs::makeJobInputsInNewBlock(uint32_t count)
{
    // Blocks of a few hundred entries: a frame of a thousand jobs fills a handful, kept for the next frame.
    constexpr uint32_t BlockEntries = 512;
    if (count > BlockEntries) {
        largeEntryBlocks_.emplace_back(new EngineDagJobInput[count]);
        return largeEntryBlocks_.back().get();
    }
    // The rest of the block in use is left: one job's entries lie together.
    if (entryBlock_ == entryBlocks_.size()) {
        entryBlocks_.emplace_back(new EngineDagJobInput[BlockEntries]);
    }
    // A reused block still holds old entries, so init and growInputs write each one they asked
    // for. A request for 3 takes entries 0 to 2 and leaves room for 509.
    EngineDagJobInput* block = entryBlocks_[entryBlock_++].get();
    nextEntry_ = block + count;
    entryRoom_ = BlockEntries - count;
    return block;
}

void EngineDagFrameJobs::restart(uint64_t frameStamp, const EngineDagTextureSetInfo& textureSet)
{
    // The old jobs go before the new stamp is set; the layout is then computed once for all jobs
    // of the frame.
    clear();
    frameStamp_ = frameStamp;
    textureSet_ = textureSet;
    layout_ = tileLayoutForSize(textureSet.widthLog2, textureSet.heightLog2);
}

} // namespace Qvx::PaintEngine
