#pragma once

// The render job of one node in one frame. Jobs form a second graph over the render graph, on which the frame
// plans how to render as little as possible (what a cache serves, what is skipped, how many reads each output
// has, its pixel format) and then counts the reads of every output tile down, so that a tile surface returns
// to the pool as soon as its last reader is done. Jobs live in the frame's EngineDagFrameJobs and are dropped
// with the frame; what survives a frame is on the node (its cache, its pending rectangles, its keep mask).
// Engine thread only; nothing here locks.

#include "oglutils/src/OglTexture.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDagWalks.h"
#include "paintengine/src/core/EngineDirtyTileGrid.h"
#include "paintengine/src/core/EngineRect.h"

#include <boost/container/small_vector.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Qvx::PaintEngine {

class EngineDagNodeBase;
class EngineFlattenCacheBase;
class EngineOutput;
class EngineSurface;
struct EngineChannelFormat;

// What the jobs of one texture set share: the base-2 logarithms of its size and its channels sorted by channel
// type (the output format of a material-channel node is looked up there).
struct EngineDagTextureSetInfo
{
    int32_t widthLog2 = 10;
    int32_t heightLog2 = 10;
    const EngineChannelFormat* channels = nullptr;
    std::size_t channelCount = 0;
};

// The tile grid of a texture set 2^w x 2^h texels: 2^clamp(w - 10, 0, 2) tiles across (likewise down), so at most
// 4 x 4 tiles of at least 1024 texels a side (or the whole image when it is smaller).
EngineDirtyTileLayout tileLayoutForSize(int32_t widthLog2, int32_t heightLog2);

// One count per output tile, row by row; up to 16 counts live inside the object.
class EngineTileCounts
{
public:
    void reset(int32_t columns, int32_t rows, int32_t value);
    // Adds n to every count (n may be negative).
    void addToAll(int32_t n);
    void fill(int32_t value);
    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_; }
    std::size_t size() const { return counts_.size(); }
    bool contains(int32_t column, int32_t row) const
    {
        return column >= 0 && row >= 0 && column < columns_ && row < rows_;
    }
    int32_t& at(int32_t column, int32_t row) { return counts_[std::size_t(row * columns_ + column)]; }
    int32_t at(int32_t column, int32_t row) const { return counts_[std::size_t(row * columns_ + column)]; }
    const int32_t* data() const { return counts_.data(); }

private:
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    boost::container::small_vector<int32_t, 16> counts_;
};

class EngineDagFrameJobs;

// The per-tile records of one job, in two parts made on first use, so that a frame's job that never gets tiles
// stays small and is cheap to make and drop. Planning counts reads on every job that is not skipped; only a job
// that renders records modified regions.
//
// The reads still pending on each output tile, and the nodes downstream that learn the job's modified regions.
struct EngineDagJobReads
{
    // Provided, not defaulted: value-initialising the record would first zero all of its inline storage.
    EngineDagJobReads() { }

    EngineTileCounts tileReads;
    boost::container::small_vector<EngineDagNodeBase*, 8> listeners;
};
// What the job changed in each output tile (tile-local), and its flatten cache.
struct EngineDagJobTiles
{
    explicit EngineDagJobTiles(const EngineDirtyTileLayout& layout)
        : modifiedRects(layout)
    {
    }

    EngineDirtyTileGrid modifiedRects;
    std::shared_ptr<EngineFlattenCacheBase> flattenCache;
};

namespace detail {

// Objects built in place in chunks that never move. clear() destroys them and keeps the chunks, so the next
// frame like the last one allocates nothing.
template <typename T, std::size_t ChunkSize> class FrameSlots
{
public:
    FrameSlots() = default;
    FrameSlots(const FrameSlots&) = delete;
    FrameSlots& operator=(const FrameSlots&) = delete;
    ~FrameSlots() { clear(); }

    // Built into its caller: a frame makes one of these for every node it plans.
    template <typename... Args> __attribute__((always_inline)) T& make(Args&&... args)
    {
        if (next_ == chunkEnd_) {
            nextChunk();
        }
        T* made = new (next_) T(std::forward<Args>(args)...);
        ++next_;
        ++count_;
        return *made;
    }
    void clear()
    {
        clear([](const T&) {});
    }
    // The same, with `ahead` shown each object a few before it is destroyed (objects go newest first).
    template <typename Ahead> void clear(Ahead&& ahead)
    {
        constexpr std::size_t Distance = 8;
        while (count_ > 0) {
            --count_;
            if (count_ >= Distance) {
                ahead(*at(count_ - Distance));
            }
            at(count_)->~T();
        }
        next_ = chunkEnd_ = nullptr;
    }
    std::size_t size() const { return count_; }

private:
    struct Chunk
    {
        alignas(T) unsigned char bytes[ChunkSize * sizeof(T)];
    };
    T* at(std::size_t i) const { return reinterpret_cast<T*>(chunks_[i / ChunkSize]->bytes) + i % ChunkSize; }
    // The chunk that slot count_ starts, made when there is none yet.
    void nextChunk()
    {
        const std::size_t index = count_ / ChunkSize;
        if (index == chunks_.size()) {
            chunks_.push_back(std::unique_ptr<Chunk>(new Chunk)); // left uninitialised: objects are built in place
        }
        next_ = reinterpret_cast<T*>(chunks_[index]->bytes);
        chunkEnd_ = next_ + ChunkSize;
    }

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::size_t count_ = 0;
    // Where the next object goes, and the end of its chunk (both null before the first).
    T* next_ = nullptr;
    T* chunkEnd_ = nullptr;
};

} // namespace detail

class EngineDagNodeContext;

// One input of a job: the upstream node it reads (null when unconnected or not read), that node's job once
// registered, and the reads of it still reserved. The entry is also the link in its producer's list of
// readers (`reader` is the job that owns the entry), so listing a consumer stores nothing more. Entries live
// in the frame's storage, not in the job, so that a job keeps to two cache lines whatever its inputs.
struct EngineDagJobInput
{
    EngineDagNodeContext* producer = nullptr;
    int32_t reservations = 1;
    EngineDagNodeBase* node = nullptr;
    EngineDagNodeContext* reader = nullptr;
    EngineDagJobInput* nextReader = nullptr;
};

// A job's inputs by input number.
class EngineDagJobInputs
{
public:
    EngineDagJobInputs(EngineDagJobInput* data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    EngineDagJobInput* data() const { return data_; }
    EngineDagJobInput* begin() const { return data_; }
    EngineDagJobInput* end() const { return data_ + size_; }
    EngineDagJobInput& operator[](std::size_t i) const { return data_[i]; }

private:
    EngineDagJobInput* data_;
    std::size_t size_;
};

// The jobs that read a job, once per input that reads it, newest first: a walk of the readers' entries.
class EngineDagJobConsumers
{
public:
    class iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = EngineDagNodeContext*;
        using difference_type = std::ptrdiff_t;
        using pointer = EngineDagNodeContext* const*;
        using reference = EngineDagNodeContext* const&;

        iterator() = default;
        explicit iterator(const EngineDagJobInput* entry)
            : entry_(entry)
        {
        }
        reference operator*() const { return entry_->reader; }
        iterator& operator++()
        {
            entry_ = entry_->nextReader;
            return *this;
        }
        iterator operator++(int)
        {
            iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const iterator& o) const { return entry_ == o.entry_; }
        bool operator!=(const iterator& o) const { return entry_ != o.entry_; }

    private:
        const EngineDagJobInput* entry_ = nullptr;
    };
    using const_iterator = iterator;
    using value_type = EngineDagNodeContext*;

    explicit EngineDagJobConsumers(const EngineDagJobInput* first)
        : first_(first)
    {
    }
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(); }
    bool empty() const { return first_ == nullptr; }
    // Whether exactly one input of one job reads this output.
    bool single() const { return first_ && !first_->nextReader; }
    // Counted by walking the list: planning asks only empty() and single().
    std::size_t size() const
    {
        std::size_t n = 0;
        for (const EngineDagJobInput* e = first_; e; e = e->nextReader) {
            ++n;
        }
        return n;
    }
    EngineDagNodeContext* operator[](std::size_t i) const
    {
        const EngineDagJobInput* e = first_;
        while (i-- > 0) {
            e = e->nextReader;
        }
        return e->reader;
    }

private:
    const EngineDagJobInput* first_;
};

// Two cache lines per job, each job starting a line: the first holds what the frame's walks, job creation and the
// drop read and write of every job, the second what planning adds. Inputs and readers lie in the frame's storage.
class alignas(64) EngineDagNodeContext
{
public:
    // Bits of the flag word. Capability bits come from the node's jobTraits() at creation, the others are set
    // by planning and by the frame's cache scheduler.
    static constexpr uint32_t Bypassed = 0x1;
    static constexpr uint32_t GivesBackgroundToChain = 0x2;
    static constexpr uint32_t MergesWithPrevious = 0x4;
    static constexpr uint32_t KeepsOnPartial = 0x8;
    static constexpr uint32_t RegionUpdate = 0x10;
    static constexpr uint32_t Chainable = 0x20;
    static constexpr uint32_t KeepsOnAppend = 0x40;
    static constexpr uint32_t ReusesInput0 = 0x80;
    static constexpr uint32_t ManyRenderedInputs = 0x800;
    static constexpr uint32_t Cached = 0x1000;
    static constexpr uint32_t PartialChange = 0x2000;
    static constexpr uint32_t AppendChange = 0x4000;
    static constexpr uint32_t RegionChange = 0x8000;
    static constexpr uint32_t ReadByOutput = 0x10000;
    static constexpr uint32_t ReadByRegionOutput = 0x20000;
    static constexpr uint32_t ReadByFullOutput = 0x40000;
    static constexpr uint32_t Kept = 0x100000;
    static constexpr uint32_t ModifiedRegionsOnly = 0x200000;
    static constexpr uint32_t ChainBackground = 0x400000;
    static constexpr uint32_t SingleComponentMask = 0x800000;
    // A cache that a partial change leaves in place still has to be brought up to date.
    static constexpr uint32_t CacheStale = PartialChange;
    // A job whose flags AND this equal Cached is served from its cache and reads no inputs.
    static constexpr uint32_t CacheServedMask = Cached | PartialChange;
    // A job with none of these renders its whole output.
    static constexpr uint32_t RendersNothingMask = Bypassed | Cached | AppendChange | RegionChange;

    using InputEntry = EngineDagJobInput;
    struct SizeLog2
    {
        int32_t width = 0;
        int32_t height = 0;
    };

    // The job of `node` in frame `frameStamp`: flags from the node's traits and its keep mask, the tile grid
    // of the texture set, the upstream nodes it reads (none when its cache serves it) and its output format.
    // A cache the keep mask says is out of date is dropped here.
    EngineDagNodeContext(EngineDagNodeBase& node, uint64_t frameStamp, const EngineDagTextureSetInfo& textureSet = {});
    // The same with the texture set's tile grid already worked out (tileLayoutForSize), as the frame's jobs do
    // once for all their jobs.
    EngineDagNodeContext(EngineDagNodeBase& node, uint64_t frameStamp, const EngineDagTextureSetInfo& textureSet,
        const EngineDirtyTileLayout& layout);
    // A job of `frame`: its per-tile records come from the frame's storage when first used. Only the frame
    // makes these, and it builds this constructor into its own code.
    inline EngineDagNodeContext(EngineDagNodeBase& node, EngineDagFrameJobs& frame);
    // The node forgets its job, and the outputs still linked here forget it too.
    ~EngineDagNodeContext();
    // The node is going while its frame still holds the job: the job no longer names it, so that dropping the
    // job later touches nothing gone.
    void forgetNode(const EngineDagNodeBase& node)
    {
        if (node_ == &node) {
            node_ = nullptr;
        }
    }
    EngineDagNodeContext(const EngineDagNodeContext&) = delete;
    EngineDagNodeContext& operator=(const EngineDagNodeContext&) = delete;

    EngineDagNodeBase& node() const { return *node_; }
    uint64_t frameStamp() const { return frameStamp_; }
    bool servedFromCache() const { return (flags & CacheServedMask) == Cached; }
    bool rendersSomething() const { return (flags & RendersNothingMask) == 0; }
    bool isKept() const { return (flags & Kept) != 0; }
    bool isBypassed() const { return (flags & Bypassed) != 0; }
    // The producer of input i; null for an empty entry or past the end.
    EngineDagNodeContext* inputContext(std::size_t i) const { return i < inputCount_ ? inputs_[i].producer : nullptr; }
    // By input number: the upstream node from creation on, its job after registration.
    EngineDagJobInputs inputs() const { return { inputs_, inputCount_ }; }
    // The jobs that read this one, once per input reading it, newest first.
    EngineDagJobConsumers consumers() const { return EngineDagJobConsumers(firstReader_); }

    // Turns every upstream node into its job and enters this job among that job's consumers. Input nodes must
    // have jobs by then (the upstream ordering makes them).
    void registerWithInputs();
    // The same for a job not registered yet, the upstream walk's way: each upstream node's job is made in
    // `jobs` when it has none, becomes the input's producer, and gets this job among its consumers while its
    // storage is still warm from being made.
    void registerWithInputNodes(EngineDagFrameJobs& jobs);
    void linkInputs() { registerWithInputs(); }
    bool registered() const { return registered_; }

    // Planning, run by settleJobs.
    //
    // The first job that is not bypassed from `job` on, following input 0 where there is one, else input 1;
    // null when the inputs run out.
    static EngineDagNodeContext* resolveBypass(EngineDagNodeContext* job)
    {
        return job && job->isBypassed() ? resolveBypassChain(job) : job;
    }
    static EngineDagNodeContext* resolvePassThrough(EngineDagNodeContext* job) { return resolveBypass(job); }
    // Input i now reads `producer` (null: nothing); the old and new producers' consumers follow. The entry's
    // reservations stay as they are.
    void relinkInput(uint32_t input, EngineDagNodeContext* producer);
    // Chains and merges, in input-first order: a chain of compositing jobs each read only by the next is
    // given the background of the job that would have blended it; two blends in a row with one mask draw
    // their contents together and blend once; the mask channel's component count follows its producer.
    void chainInputs();
    void mergeStep() { chainInputs(); }
    // An output that reads this job adapts to it; the job learns whether a whole-output kind reads it.
    void takeOutput(EngineOutput& output);
    // In reverse input-first order: inputs skip bypassed jobs and count their reads, the tile counts are set,
    // and the job learns whether it may produce only changed regions and reuse input 0's surface; its
    // listeners are collected.
    void resolveInputs();
    // Bytes of the output this frame renders (the scheduler's jobBytes takes the cache's size instead for a job
    // its cache serves).
    uint64_t outputByteSize() const
    {
        return uint64_t(OglUtils::pixelSize(outputFormat)) << (sizeLog2.width + sizeLog2.height);
    }
    // Whether a consumer's node was made dirty by update `update` while this node was not.
    bool feedsChangedConsumer(uint64_t update) const
    {
        if (node_->lastUpdate() == update) {
            return false;
        }
        for (const EngineDagNodeContext* c : consumers()) {
            if (c->node_->lastUpdate() == update) {
                return true;
            }
        }
        return false;
    }
    bool consumerEvaluatedIn(uint64_t update) const { return feedsChangedConsumer(update); }

    // Reads of this job's output. Every planned read ends exactly once: by a reader's release, by
    // releaseOneRead, or by the return of a reservation never taken.
    //
    // One read of input i, while a reservation on it is left: the producer, else null.
    EngineDagNodeContext* takeRead(uint32_t input);
    // A reader of this output is gone; the last one settles the output's tiles.
    void releaseRead();
    // n planned reads of every tile end unread.
    void releaseReads(uint32_t n);
    void releaseOneRead() { releaseReads(1); }
    // Input i will be read n more times.
    void raiseReadCount(uint32_t input, uint32_t n);
    // The reservations of inputs `from` and later will not be taken.
    void releaseReservedReads(uint32_t from);
    // The last planned read is done: a kept output files its unread tiles as retained memory, any other
    // output is dropped from its node. Every tile count becomes 0.
    void releaseOutputTiles();
    // A reader has read tile (column, row): its last reader frees the tile surface, or files it as retained
    // memory when the output is kept.
    void tileConsumed(int32_t column, int32_t row);
    // Every tile count set to readerCount, on the grid of modifiedRects.
    void resetTileReads();

    // Modified regions of this frame.
    //
    // `rect` (tile-local) changed in tile (column, row): recorded here and in every listener's pending
    // rectangles.
    void markTileModified(int32_t column, int32_t row, const EngineRect& rect);
    void addDirtyRect(int32_t column, int32_t row, const EngineRect& rect) { markTileModified(column, row, rect); }
    // For a job without a renderer: what was pending on its node in that tile moves on to its listeners.
    void passPendingRects(int32_t column, int32_t row);
    void passThroughTile(int32_t column, int32_t row) { passPendingRects(column, row); }
    // Before drawing into tile (column, row) of the output whose surface is `surface`: every listener that
    // holds the same surface in that slot lets go of it, so the drawing changes nothing it holds.
    void detachSharedTile(EngineSurface* surface, int32_t column, int32_t row);
    // The nodes downstream (through bridges) that read this output through an input they use and track
    // pending rectangles, once per such input, in reader order.
    void collectListeners();

    // Other names of the read operations.
    void releaseReader() { releaseRead(); }
    void releaseReaders(uint32_t n) { releaseReads(n); }
    void releaseUnread() { releaseOneRead(); }
    void releaseInputsFrom(uint32_t from) { releaseReservedReads(from); }

    // Per output tile, the texels this frame changed (tile-local).
    EngineDirtyTileGrid& modifiedRects() { return tiles().modifiedRects; }
    const EngineDirtyTileGrid& modifiedRects() const { return tiles().modifiedRects; }
    // Per output tile, the reads still pending.
    EngineTileCounts& tileReads() { return reads().tileReads; }
    const EngineTileCounts& tileReads() const { return reads().tileReads; }
    // The nodes downstream that learn this job's modified regions (collectListeners).
    boost::container::small_vector<EngineDagNodeBase*, 8>& listeners() { return reads().listeners; }
    const boost::container::small_vector<EngineDagNodeBase*, 8>& listeners() const { return reads().listeners; }
    std::shared_ptr<EngineFlattenCacheBase>& flattenCache() { return tiles().flattenCache; }

    // Data members. The first cache line: what the walks, job creation and the frame's drop touch.
private:
    EngineDagNodeBase* node_; // null once the node is gone
    uint64_t frameStamp_;

public:
    // -1 unvisited, -2 on a walk's stack, otherwise the position in the frame's input-first order.
    int64_t order = -1;
    uint32_t flags = 0;
    // Planned reads of the whole output: engine outputs and consumers.
    uint32_t readerCount = 0;

private:
    EngineDagJobInput* inputs_ = nullptr;
    // The newest entry that reads this job (EngineDagJobInput::nextReader links the others).
    EngineDagJobInput* firstReader_ = nullptr;

public:
    // The engine outputs whose node this is, newest first (EngineOutput::nextInJob).
    EngineOutput* outputs = nullptr;

private:
    uint32_t inputCount_ = 0;
    bool registered_ = false;
    // A job on its own, not a frame's: it owns its per-tile records and input entries.
    bool ownsStorage_ = false;

    // The second line: planning's.
    EngineDagFrameJobs* frame_ = nullptr;
    // The per-tile records once made; null until first used.
    mutable EngineDagJobReads* reads_ = nullptr;
    mutable EngineDagJobTiles* tiles_ = nullptr;

public:
    EngineDagNodeContext* chainHead = nullptr;
    OglUtils::OglFormatInfo outputFormat;
    SizeLog2 sizeLog2;

private:
    // Entries for `count` inputs from the frame's storage, or owned by a job on its own.
    EngineDagJobInput* makeInputs(uint32_t count);
    // Gives input `input` an entry, moving the entries to a larger block; readers' lists follow.
    void growInputs(uint32_t input);
    // Enters `entry` (of this job) among the readers of its producer.
    static void linkReader(EngineDagJobInput& entry)
    {
        entry.nextReader = entry.producer->firstReader_;
        entry.producer->firstReader_ = &entry;
    }
    // Takes `entry` off its producer's readers.
    static void unlinkReader(EngineDagJobInput& entry);
    // The link in its producer's readers that points at `entry`; null when it is in none.
    static EngineDagJobInput** readerLink(EngineDagJobInput& entry);
    // resolveBypass from a bypassed job on.
    static EngineDagNodeContext* resolveBypassChain(EngineDagNodeContext* job);
    EngineDagJobReads& reads() const { return reads_ ? *reads_ : makeReads(); }
    EngineDagJobReads& makeReads() const;
    EngineDagJobTiles& tiles() const { return tiles_ ? *tiles_ : makeTiles(); }
    EngineDagJobTiles& makeTiles() const;
    // The grid of modifiedRects, without making the records for it.
    EngineDirtyTileLayout tileGrid() const;
    // What the constructors share, the per-tile records aside. Defined with them, and built into each: a call
    // would cost a frame's job creation a tenth of its instructions in saved registers.
    inline void init(
        EngineDagNodeBase& node, const EngineDagTextureSetInfo& textureSet, const EngineDirtyTileLayout& layout);
    friend class EngineDagFrameJobs;
    // Subtracts n from every tile count and from readerCount; settles the tiles when that reaches 0.
    void dropReads(uint32_t n);
    // The destructor's rare work: outputs still attached, records owned by a job on its own.
    void releaseOutputsAndOwnRecords();
};

static_assert(sizeof(EngineDagNodeContext) == 128, "a job is two cache lines");

// Here, so that a frame's clear() drops each job without a call.
inline EngineDagNodeContext::~EngineDagNodeContext()
{
    if (node_ && node_->job() == this) {
        node_->setJob(nullptr);
    }
    if (outputs || ownsStorage_) {
        releaseOutputsAndOwnRecords();
    }
}

// Visits the readers of `pin` in reader order: a reader the visitor takes (answers true for) ends there, a
// bridge it declines is looked through (chains of single bridges in a loop), anything else is skipped.
template <typename Visitor> void visitReaders(EngineDagPinBase& pin, Visitor&& visitor)
{
    forEachConsumer(pin, visitor);
}
// The same, starting at one link: the visitor is asked about that link first.
template <typename Visitor> void visitReaders(EngineDagLink& link, Visitor&& visitor)
{
    if (visitor(link)) {
        return;
    }
    if (EngineDagBridge* bridge = link.asBridge()) {
        forEachConsumer(*bridge->chainEnd()->asPin(), visitor);
    }
}

// The jobs of one frame of one texture set. A node's job is made on first request and handed to the node;
// clear() (or the destructor) takes the jobs back from their nodes. The storage of the jobs stays for the
// next frame (restart), so a frame like the last one allocates nothing for its jobs.
class EngineDagFrameJobs
{
public:
    explicit EngineDagFrameJobs(uint64_t frameStamp, const EngineDagTextureSetInfo& textureSet = {})
        : frameStamp_(frameStamp)
        , textureSet_(textureSet)
        , layout_(tileLayoutForSize(textureSet.widthLog2, textureSet.heightLog2))
    {
    }
    EngineDagFrameJobs(const EngineDagFrameJobs&) = delete;
    EngineDagFrameJobs& operator=(const EngineDagFrameJobs&) = delete;
    ~EngineDagFrameJobs() { clear(); }

    // The node's job in this frame, made when it has none yet.
    EngineDagNodeContext& frameContext(EngineDagNodeBase& node)
    {
        EngineDagNodeContext* job = node.job();
        return job && job->frameStamp() == frameStamp_ ? *job : makeJob(node);
    }
    EngineDagNodeContext& jobFor(EngineDagNodeBase& node) { return frameContext(node); }
    void clear();
    // clear(), then the jobs of another frame.
    void restart(uint64_t frameStamp, const EngineDagTextureSetInfo& textureSet);
    std::size_t size() const { return jobs_.size(); }
    uint64_t frameStamp() const { return frameStamp_; }
    const EngineDagTextureSetInfo& textureSet() const { return textureSet_; }
    const EngineDirtyTileLayout& tileLayout() const { return layout_; }
    // Per-tile records for one of this frame's jobs (modified regions on the frame's tile grid); they live until
    // clear().
    EngineDagJobReads& makeJobReads() { return reads_.make(); }
    EngineDagJobTiles& makeJobTiles() { return tiles_.make(layout_); }
    // Room for `count` input entries of one job, together, until clear(); not initialised.
    EngineDagJobInput* makeJobInputs(uint32_t count)
    {
        if (count <= entryRoom_) {
            EngineDagJobInput* made = nextEntry_;
            nextEntry_ += count;
            entryRoom_ -= count;
            return made;
        }
        return makeJobInputsInNewBlock(count);
    }

private:
    EngineDagNodeContext& makeJob(EngineDagNodeBase& node);
    EngineDagJobInput* makeJobInputsInNewBlock(uint32_t count);

    uint64_t frameStamp_;
    EngineDagTextureSetInfo textureSet_;
    EngineDirtyTileLayout layout_;
    // Jobs and records never move; the storage stays when the jobs are cleared.
    detail::FrameSlots<EngineDagNodeContext, 64> jobs_;
    detail::FrameSlots<EngineDagJobReads, 64> reads_;
    detail::FrameSlots<EngineDagJobTiles, 32> tiles_;
    // Input entries, in blocks that stay from frame to frame; a job whose entries do not fit a block gets one of
    // its own, dropped with the frame.
    std::vector<std::unique_ptr<EngineDagJobInput[]>> entryBlocks_;
    std::vector<std::unique_ptr<EngineDagJobInput[]>> largeEntryBlocks_;
    std::size_t entryBlock_ = 0; // the block after the one in use
    EngineDagJobInput* nextEntry_ = nullptr;
    uint32_t entryRoom_ = 0;
};

// Here, so that the upstream walk makes and registers a job's producers without a call.
inline void EngineDagNodeContext::registerWithInputNodes(EngineDagFrameJobs& jobs)
{
    registered_ = true;
    for (InputEntry* in = inputs_, *end = inputs_ + inputCount_; in != end; ++in) {
        in->reservations = 1;
        if (in->node) {
            in->producer = &jobs.frameContext(*in->node);
            linkReader(*in);
        } else {
            in->producer = nullptr;
        }
    }
}

} // namespace Qvx::PaintEngine
