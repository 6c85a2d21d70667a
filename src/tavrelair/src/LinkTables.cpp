/*
 * Keeps a record for each input and output of a graph instance and finds or renames them by uid.
 * The records live in two vectors; the views hold pointers to them sorted by uid, and translate,
 * lookup and assign all search there. Renaming writes only the translated uid, so the search key
 * and the sort order stay as they were.
 */
#include "tavrelair/src/LinkTables.h"

#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/InputInstanceBase.h"
#include "tavrelair/src/OutputInstance.h"

#include <algorithm>

namespace TavrelAir {
namespace Details {
namespace {

// Needs a view sorted by uid. With uids 3, 7, 7 a search for 7 stops at the first 7; a search for
// 5 stops there too, finds another uid and answers null.
template <class Record> Record* find(const vector<Record*>& view, std::uint32_t uid)
{
    auto it = std::lower_bound(
        view.begin(), view.end(), uid, [](const Record* record, std::uint32_t key) { return record->uid < key; });
    return it != view.end() && (*it)->uid == uid ? *it : nullptr;
}

} // namespace

LinkTables::LinkTables(const GraphInstance& instance)
{
    inputs.reserve(instance.inputs.size());
    for (const InputInstanceBase* input : instance.inputs) {
        // A null input still gets a record, with uid 0, so that record positions match those of
        // the instance's inputs.
        const std::uint32_t uid = input ? input->desc->uid : 0;
        inputs.push_back({ uid, uid, -1 });
    }
    outputs.reserve(instance.outputs.size());
    for (const OutputInstance* output : instance.outputs) {
        OutputRecord record;
        record.uid = record.translatedUid = output->desc->uid;
        record.defaultFormat = std::uint32_t(output->desc->defaultFormat);
        record.defaultMipmaps = output->desc->mipmaps;
        record.descriptionOverridden = output->desc->formatOverridden;
        outputs.push_back(record);
    }
    // Comes after the last record is added, because the views keep addresses into the vectors.
    buildViews();
}

void LinkTables::buildViews()
{
    inputView.clear();
    outputView.clear();
    for (InputRecord& record : inputs)
        inputView.push_back(&record);
    for (OutputRecord& record : outputs)
        outputView.push_back(&record);
    // Stable, so that of two equal uids the first record is found.
    std::stable_sort(inputView.begin(), inputView.end(), [](auto* a, auto* b) { return a->uid < b->uid; });
    std::stable_sort(outputView.begin(), outputView.end(), [](auto* a, auto* b) { return a->uid < b->uid; });
}

void LinkTables::resetLinks()
{
    for (InputRecord& record : inputs) {
        record.translatedUid = record.uid;
        record.engineIndex = -1;
    }
    for (OutputRecord& record : outputs) {
        record.translatedUid = record.uid;
        record.engineIndex = -1;
    }
}

// Translated uids and engine indices keep their values here; resetLinks is what clears them.
void LinkTables::markUnlinked()
{
    linked = false;
    for (OutputRecord& record : outputs)
        record.used = false;
}

std::uint32_t* translate(LinkContext& context, int kind, std::uint32_t uid)
{
    if (kind == LinkOutput) {
        LinkTables::OutputRecord* record = find(context.tables.outputView, uid);
        return record ? &record->translatedUid : nullptr;
    }
    // Any kind other than LinkOutput is looked up among the inputs.
    LinkTables::InputRecord* record = find(context.tables.inputView, uid);
    return record ? &record->translatedUid : nullptr;
}

// Once assign has given uid 5 the value 9, asking for 5 yields 9 and true; an unknown 6 yields 6
// and false.
bool lookup(LinkContext& context, int kind, std::uint32_t uid, std::uint32_t& value)
{
    const std::uint32_t* translated = translate(context, kind, uid);
    value = translated ? *translated : uid;
    return translated != nullptr;
}

void assign(LinkContext& context, bool isInput, std::uint32_t uid, std::uint32_t value)
{
    if (std::uint32_t* translated = translate(context, isInput ? LinkInput : LinkOutput, uid))
        *translated = value;
}

} // namespace Details
} // namespace TavrelAir
