/*
 * Works out what the engine must be told about a graph instance and remembers what it was told. A
 * GraphState starts from the description's defaults; buildDelta compares the instance with it and
 * lists the differences, and apply writes such a list back. Until apply runs, the next buildDelta
 * still compares against the old values. merge joins two deltas into one. Image and string values
 * are indexes into their owner's lists, and state and delta each have their own lists, so a value
 * that moves between owners must be given a new index.
 */
#include "tavrelair/src/GraphState.h"

#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/InputImage.h"
#include "tavrelair/src/InputInstanceImage.h"
#include "tavrelair/src/InputInstanceNumericalBase.h"
#include "tavrelair/src/InputInstanceString.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/PackageDesc.h"
#include "tavrelair/src/TextEncoding.h"
#include "tavrelair/src/ValueTraits.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace TavrelAir {
namespace Details {
namespace {

// Graph states of different renderers are made on different threads.
std::atomic<std::uint32_t> stateCounter { 0 };

// Type and identifier must both match; a Float2 input of this name is handled like other numbers
// and starts from its default.
bool isOutputSize(const InputDescBase& desc)
{
    return desc.type == Integer2 && desc.identifier == "$outputsize";
}

bool formatFieldsEqual(const OutputFormat& a, const OutputFormat& b)
{
    if (a.format != b.format || a.mipmaps != b.mipmaps)
        return false;
    for (int i = 0; i < 3; ++i)
        if (a.linkerParams[i] != b.linkerParams[i])
            return false;
    for (int i = 0; i < 4; ++i) {
        const auto& x = a.components[i];
        const auto& y = b.components[i];
        if (x.sourceOutputUid != y.sourceOutputUid || x.shuffleIndex != y.shuffleIndex)
            return false;
        // Two less-than tests stand in for != so that a NaN compares as equal to everything. With
        // !=, a NaN range would differ from itself, and buildDelta would list the same format
        // again on every push.
        if (x.rangeLow < y.rangeLow || y.rangeLow < x.rangeLow || x.rangeHigh < y.rangeHigh
            || y.rangeHigh < x.rangeHigh)
            return false;
    }
    return true;
}

// Value equality for folding a change into its undo: the same object for images and strings, the payload
// bytes of the type for numbers.
bool sameValue(const ValueRecord& a, const StateDelta& aOwner, const ValueRecord& b, const StateDelta& bOwner)
{
    // Indexes of two deltas cannot be compared with each other, so each is resolved through its
    // own owner first.
    if (a.type() == Image)
        return aOwner.imageOf(a) == bOwner.imageOf(b);
    if (a.type() == String)
        return aOwner.stringOf(a) == bOwner.stringOf(b);
    const int n = componentCount(a.type());
    // A comparison of bits, not of numbers: 0.0 and -0.0 differ, and a NaN equals another with the
    // same bits. Only the words the type uses count, so a Float2 compares 8 bytes.
    return std::memcmp(a.payload.data(), b.payload.data(), std::size_t(n) * 4) == 0;
}

// Re-points an image or string value of `from` into `to`'s own lists.
ValueRecord adopt(const ValueRecord& value, const StateDelta& from, StateDelta& to)
{
    // Numbers and values with index -1 carry no list entry and are copied as they are. For the
    // others the object is shared, not duplicated, and the new index is its place at the end of
    // the list in `to`.
    ValueRecord copy = value;
    if (!value.isReference() || value.index() < 0)
        return copy;
    if (value.type() == Image) {
        to.images.push_back(from.imageOf(value));
        copy.setIndex(std::int64_t(to.images.size()) - 1);
    } else {
        to.strings.push_back(from.stringOf(value));
        copy.setIndex(std::int64_t(to.strings.size()) - 1);
    }
    return copy;
}

// Swaps the old and new values, turning a change from A to B into its undo, from B to A. It relies
// on both change types declaring index, previous and next in that order.
template <class Change> Change reversed(const Change& change)
{
    return Change { change.index, change.next, change.previous };
}

// Both lists sorted by index; the result replaces `target`. `equal(a, b)` compares a target entry's previous
// value with an `other` entry's new one; `copy` adopts an entry of either delta into the result.
template <class Change, class Equal, class Copy>
vector<Change> mergeLists(const vector<Change>& target, const vector<Change>& other, int mode, Equal equal, Copy copy)
{
    // A merge walk over both lists that takes the smaller index first, so the result is sorted
    // again and can be merged further. Unsorted input would let two entries for one index pass
    // without meeting.
    vector<Change> result;
    std::size_t i = 0, j = 0;
    while (i < target.size() || j < other.size()) {
        if (j == other.size() || (i < target.size() && target[i].index < other[j].index)) {
            result.push_back(copy(target[i++], true));
        } else if (i == target.size() || other[j].index < target[i].index) {
            // Only `other` has this index. When gathering an undo its entry goes in reversed,
            // since `target` then holds changes that lead back.
            result.push_back(copy(mode == MergeUndo ? reversed(other[j]) : other[j], false));
            ++j;
        } else {
            const Change& t = target[i++];
            const Change& o = other[j++];
            if (mode == MergeKeep) {
                result.push_back(copy(t, true));
            } else if (mode == MergeFold) {
                // Target A to B followed by other B to C folds into A to C. If C equals A, nothing
                // is left to send and the entry disappears.
                if (equal(t, o))
                    continue;
                Change both = copy(t, true);
                both.next = copy(o, false).next;
                result.push_back(both);
            } else {
                // Here the target entry is already an undo. With B to A in the target and B to C
                // in `other`, the result is C to A: it starts from the newest value and still
                // leads back to the oldest.
                Change both = copy(t, true);
                both.previous = copy(o, false).next;
                result.push_back(both);
            }
        }
    }
    return result;
}

} // namespace

bool ValueRecord::isReference() const
{
    return type() == Image || type() == String;
}

std::int64_t ValueRecord::index() const
{
    // The index fills the first two payload words and leaves the other two alone. memcpy is used
    // because the array is only guaranteed the alignment of a 32-bit word.
    std::int64_t value;
    std::memcpy(&value, payload.data(), 8);
    return value;
}

void ValueRecord::setIndex(std::int64_t index)
{
    std::memcpy(payload.data(), &index, 8);
}

bool FormatRecord::operator==(const FormatRecord& other) const
{
    // Two records that are both unset are equal whatever their format fields hold.
    return set == other.set && (!set || formatFieldsEqual(format, other.format));
}

const InputImagePtr& StateDelta::imageOf(const ValueRecord& value) const
{
    // The null object is static so that a reference to it can be returned for index -1 or one past
    // the list. A reference to a real entry lasts only until the list grows.
    static const InputImagePtr none;
    const std::int64_t i = value.index();
    return i >= 0 && std::size_t(i) < images.size() ? images[std::size_t(i)] : none;
}

const String32Ptr& StateDelta::stringOf(const ValueRecord& value) const
{
    static const String32Ptr none;
    const std::int64_t i = value.index();
    return i >= 0 && std::size_t(i) < strings.size() ? strings[std::size_t(i)] : none;
}

// Every input gets a record, even a null one, so that values[i] belongs to instance.inputs[i];
// buildDelta and apply rely on this pairing. Without a parent package the link data stays null.
GraphState::GraphState(const GraphInstance& instance)
    : uid(++stateCounter | 0x80000000u)
    , tables(instance)
{
    if (instance.desc && instance.desc->parent)
        link = instance.desc->parent->linkData;
    values.reserve(instance.inputs.size());
    for (const InputInstanceBase* input : instance.inputs) {
        ValueRecord record;
        if (input) {
            const InputDescBase& desc = *input->desc;
            record.typeWord = std::uint32_t(desc.type) & 0xFF;
            if (desc.isNumerical()) {
                if (isOutputSize(desc)) {
                    // Never equal to a real size: the first push always sends it.
                    record.payload[0] = record.payload[1] = 0xFFFFFFFFu;
                } else if (const void* def = desc.getRawDefault()) {
                    std::memcpy(record.payload.data(), def, std::size_t(componentCount(desc.type)) * 4);
                }
            } else {
                // Images and strings start as "none" rather than from a default, so their slot
                // lists are empty at first.
                record.setIndex(-1);
            }
        }
        values.push_back(record);
    }
    // Every output starts with no override recorded, so one already set on the instance appears in
    // the first delta.
    formats.resize(instance.outputs.size());
}

GraphState::SPtr GraphState::create(const GraphInstance& instance)
{
    return frameworkMakeShared<GraphState>(instance);
}

// Walks inputs and then outputs in ascending position, which gives the sorted lists mergeLists
// needs. Only the delta is filled; the state stays as it is until apply.
void buildDelta(StateDelta& delta, const GraphState& state, GraphInstance& instance)
{
    const std::size_t inputCount = std::min(instance.inputs.size(), state.values.size());
    for (std::size_t i = 0; i < inputCount; ++i) {
        InputInstanceBase* input = instance.inputs[i];
        if (!input)
            continue;
        const ValueRecord& record = state.values[i];
        const bool differs = input->isModified(record.payload.data());
        // An input with forceInclude is listed even when its value is the same; it is then marked
        // Unchanged below.
        if (!differs && !input->forceInclude)
            continue;
        StateDelta::InputChange change;
        change.index = i;
        change.previous = record;
        // The old image or string is put into the delta's own list, so the delta keeps it alive
        // after apply has released the state's slot. The index in `previous` is rewritten to
        // match.
        if (record.isReference() && record.index() >= 0) {
            if (record.type() == Image) {
                delta.images.push_back(state.images.at(std::uint64_t(record.index())));
                change.previous.setIndex(std::int64_t(delta.images.size()) - 1);
            } else {
                delta.strings.push_back(state.strings.at(std::uint64_t(record.index())));
                change.previous.setIndex(std::int64_t(delta.strings.size()) - 1);
            }
        }
        change.next.typeWord = record.typeWord & 0xFF;
        if (!differs) {
            // Copied from change.previous, not from the record: for images and strings only the
            // former holds an index into this delta's lists.
            change.next.payload = change.previous.payload;
            change.next.typeWord |= ValueRecord::Unchanged;
        } else if (record.type() == Image) {
            auto* image = static_cast<InputInstanceImage*>(input);
            if (image->image) {
                delta.images.push_back(image->image);
                change.next.setIndex(std::int64_t(delta.images.size()) - 1);
            } else {
                change.next.setIndex(-1);
            }
        } else if (record.type() == String) {
            auto* text = static_cast<InputInstanceString*>(input);
            // Zero-terminated: the engine is handed the code units without a length.
            delta.strings.push_back(frameworkMakeShared<String32>(
                utf8ToCodePoints(std::string_view(text->value.data(), text->value.size()))));
            change.next.setIndex(std::int64_t(delta.strings.size()) - 1);
        } else if (input->desc->isNumerical()) {
            auto* number = static_cast<InputInstanceNumericalBase*>(input);
            // Limited to the 16 payload bytes. Components the type lacks stay zero, as the payload
            // starts zeroed.
            std::memcpy(change.next.payload.data(), number->getRawData(),
                std::min<std::size_t>(number->getRawSize(), sizeof(change.next.payload)));
        }
        if (!input->suppressHint)
            change.next.typeWord |= ValueRecord::Hint;
        delta.inputChanges.push_back(change);
    }
    // Outputs that createOutput added after the state was built have no format record and are
    // passed over.
    const std::size_t outputCount = std::min(instance.outputs.size(), state.formats.size());
    for (std::size_t j = 0; j < outputCount; ++j) {
        const OutputInstance* output = instance.outputs[j];
        FormatRecord current;
        current.set = output->formatOverrideSet;
        if (current.set)
            current.format = output->formatOverride;
        if (current == state.formats[j])
            continue;
        StateDelta::FormatChange change;
        change.index = j;
        change.previous = state.formats[j];
        change.next = FormatRecord { output->formatOverride, output->formatOverrideSet };
        delta.formatChanges.push_back(change);
    }
}

// Changes only payloads and formats; a record's type word stays as the constructor set it. Entries
// marked Unchanged are skipped because the state holds their value already.
void apply(GraphState& state, const StateDelta& delta)
{
    for (const StateDelta::InputChange& change : delta.inputChanges) {
        if (change.index >= state.values.size() || (change.next.typeWord & ValueRecord::Unchanged))
            continue;
        ValueRecord& record = state.values[std::size_t(change.index)];
        if (record.isReference()) {
            // The old slot is freed before the new object goes in, so it can be reused. With slots
            // 0 to 2 filled, a change to the value in slot 1 frees it, and insert returns 1
            // instead of growing the list.
            if (record.index() >= 0) {
                if (record.type() == Image)
                    state.images.remove(std::uint64_t(record.index()));
                else
                    state.strings.remove(std::uint64_t(record.index()));
            }
            std::int64_t slot = -1;
            if (change.next.index() >= 0) {
                if (record.type() == Image) {
                    // A null object is recorded as -1 and not inserted, because SlotList takes an
                    // empty slot for a free one.
                    if (const auto& image = delta.imageOf(change.next))
                        slot = std::int64_t(state.images.insert(image));
                } else if (const auto& text = delta.stringOf(change.next)) {
                    slot = std::int64_t(state.strings.insert(text));
                }
            }
            record.setIndex(slot);
        } else {
            record.payload = change.next.payload;
        }
    }
    for (const StateDelta::FormatChange& change : delta.formatChanges) {
        if (change.index < state.formats.size())
            state.formats[std::size_t(change.index)] = change.next;
    }
}

// The outcome is built in a separate delta, since the target's lists are still read while entries
// are adopted. Only objects of adopted entries are carried over; the target is replaced at the
// very end.
void merge(StateDelta& target, const StateDelta& other, int mode)
{
    StateDelta result;
    const auto copyInput = [&](const StateDelta::InputChange& change, bool fromTarget) {
        // An index means something only in the delta it came from, so the flag selects whose lists
        // to read.
        const StateDelta& owner = fromTarget ? target : other;
        return StateDelta::InputChange { change.index, adopt(change.previous, owner, result),
            adopt(change.next, owner, result) };
    };
    const auto equalInput = [&](const StateDelta::InputChange& t, const StateDelta::InputChange& o) {
        return sameValue(t.previous, target, o.next, other);
    };
    result.inputChanges = mergeLists(target.inputChanges, other.inputChanges, mode, equalInput, copyInput);
    // Format records hold no list indexes, so a plain copy is enough.
    const auto copyFormat = [](const StateDelta::FormatChange& change, bool) { return change; };
    const auto equalFormat
        = [](const StateDelta::FormatChange& t, const StateDelta::FormatChange& o) { return t.previous == o.next; };
    result.formatChanges = mergeLists(target.formatChanges, other.formatChanges, mode, equalFormat, copyFormat);
    target = std::move(result);
}

} // namespace Details
} // namespace TavrelAir
