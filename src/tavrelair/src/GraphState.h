#pragma once

#include "tavrelair/src/EngineBinding.h"
#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/LinkTables.h"
#include "tavrelair/src/OutputFormat.h"

#include <array>
#include <cstdint>
#include <memory>

namespace TavrelAir {

class GraphInstance;
class InputImage;

namespace Details {

class LinkData;

// One input value as the engine was (or is to be) told it: the type code in the low byte of the type word,
// then four words of components, or, for images and strings, a 64-bit index into the owner's list (-1: none).
struct ValueRecord
{
    // In a change's new value: the engine has the value already, the change only carries a hint.
    static constexpr std::uint32_t Unchanged = 0x10000000;
    static constexpr std::uint32_t Hint = 0x40000000;

    std::uint32_t typeWord = 0;
    std::array<std::uint32_t, 4> payload {};

    int type() const { return int(typeWord & 0xFF); }
    bool isReference() const;
    std::int64_t index() const;
    void setIndex(std::int64_t index);
};

// The last format override sent for one output.
struct FormatRecord
{
    OutputFormat format;
    bool set = false;

    // Equal set flags and, when set, equal fields; a NaN range never counts as a difference.
    bool operator==(const FormatRecord& other) const;
    bool operator!=(const FormatRecord& other) const { return !(*this == other); }
};

using String32 = vector<std::uint32_t>;
using String32Ptr = std::shared_ptr<const String32>;
using InputImagePtr = std::shared_ptr<InputImage>;

// Shared objects in stable slots: a freed slot is the next one used.
template <class T> class SlotList
{
public:
    std::uint64_t insert(std::shared_ptr<T> value)
    {
        if (firstFree_ < slots_.size()) {
            const std::uint64_t used = firstFree_;
            slots_[std::size_t(used)] = std::move(value);
            do
                ++firstFree_;
            while (firstFree_ < slots_.size() && slots_[std::size_t(firstFree_)]);
            return used;
        }
        firstFree_ = slots_.size() + 1;
        slots_.push_back(std::move(value));
        return slots_.size() - 1;
    }
    void remove(std::uint64_t index)
    {
        if (index >= slots_.size())
            return;
        slots_[std::size_t(index)].reset();
        if (index < firstFree_)
            firstFree_ = index;
    }
    const std::shared_ptr<T>& at(std::uint64_t index) const { return slots_[std::size_t(index)]; }
    std::size_t size() const { return slots_.size(); }
    std::size_t liveCount() const
    {
        std::size_t n = 0;
        for (const auto& slot : slots_)
            n += slot != nullptr;
        return n;
    }

private:
    vector<std::shared_ptr<T>> slots_;
    std::uint64_t firstFree_ = 0;
};

// What one push tells the engine beyond what it knows: input changes and format changes, each sorted by
// position, with the images and strings their values refer to.
struct StateDelta
{
    struct InputChange
    {
        std::uint64_t index = 0;
        ValueRecord previous;
        ValueRecord next;
    };
    struct FormatChange
    {
        std::uint64_t index = 0;
        FormatRecord previous;
        FormatRecord next;
    };

    vector<InputChange> inputChanges;
    vector<InputImagePtr> images;
    vector<String32Ptr> strings;
    vector<FormatChange> formatChanges;

    bool empty() const { return inputChanges.empty() && formatChanges.empty(); }
    // The image or string a value refers to, or null.
    const InputImagePtr& imageOf(const ValueRecord& value) const;
    const String32Ptr& stringOf(const ValueRecord& value) const;
};

// What a renderer has told the engine about one graph instance, so that each push sends only what changed.
// Built and changed on the host side; the render thread reads it through the jobs that hold it.
class GraphState : public LinkableState
{
public:
    using SPtr = std::shared_ptr<GraphState>;

    explicit GraphState(const GraphInstance& instance);
    GraphState(const GraphState&) = delete;
    GraphState& operator=(const GraphState&) = delete;

    // In one framework block with its reference count.
    static SPtr create(const GraphInstance& instance);

    std::uint32_t stateUid() const override { return uid; }
    LinkTables& linkTables() override { return tables; }
    const LinkData* linkData() const override { return link.get(); }

    const std::uint32_t uid;
    std::shared_ptr<const LinkData> link;
    vector<ValueRecord> values;
    SlotList<InputImage> images;
    SlotList<const String32> strings;
    vector<FormatRecord> formats;
    LinkTables tables;
};

// Fills an empty delta with what the instance holds that the state does not.
void buildDelta(StateDelta& delta, const GraphState& state, GraphInstance& instance);
// The state records the delta's values as sent.
void apply(GraphState& state, const StateDelta& delta);

enum MergeMode : int
{
    // Keep the target's entry of an index both deltas change.
    MergeKeep = 0,
    // Fold: a change and its undo cancel out.
    MergeFold = 1,
    // Gather an undo: entries of `other` go in reversed.
    MergeUndo = 2,
};
void merge(StateDelta& target, const StateDelta& other, int mode);

} // namespace Details
} // namespace TavrelAir
