/*
 * Takes a compiled package apart for its caller and links graph files into one text binary. These
 * are separate paths through a handle: tavrelLinkerHandlePushAssemblyMemory only gives the
 * package's contents to the context's callbacks, while graphs join the link through
 * tavrelLinkerHandlePushAssemblyEx. That push settles the uids of the link, and selecting and
 * formatting outputs then go by these uids. tavrelLinkerHandleLink writes the result and empties
 * the handle for the next link, so outputs are selected after their graph is pushed and before the
 * link.
 */
#include "engines/materialengine/src/TavrelLinker.h"

#include "engines/materialengine/src/MaterialGraph.h"
#include "tavrelair/src/PackageArchive.h"

#include <algorithm>
#include <locale>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The callbacks are shared by the handles made from this context. Each is tested for null before
// its call, so a kind that was not installed, or was set back to null, is skipped.
struct TavrelLinkerContext_
{
    TavrelLinkerLinkCallback link = nullptr;
    TavrelLinkerDescriptionCallback description = nullptr;
    TavrelLinkerAssemblyCallback assembly = nullptr;
    TavrelLinkerFileCallback file = nullptr;
};

struct TavrelLinkerHandle_
{
    // One graph waiting for the link. The text is kept as pushed because the link copies it
    // unchanged into the binary; the parsed graph serves to look up uids, formats and mipmaps.
    struct Pushed
    {
        std::uint32_t graphStateUid;
        std::string text;
        TavrelEngine::Graph graph;
        // The uid each input and output has in the link (parallel to the graph's lists).
        std::vector<std::uint32_t> inputUids;
        std::vector<std::uint32_t> outputUids;
    };
    struct Selection
    {
        // A negative format or mipmap count keeps the value the graph file gives the output.
        std::int32_t format = -1;
        std::int32_t mipmaps = -1;
        // A derived output: each component from a source output (its uid in the link; 0 none).
        bool remapped = false;
        struct Component
        {
            std::uint32_t source = 0;
            std::int32_t shuffle = 0;
            float low = 0.f, high = 1.f;
        } components[4];
    };
    // Not owned: releasing the handle leaves the context alone, and the context has to outlive the
    // pushes made through the handle.
    TavrelLinkerContext* context = nullptr;
    void* userData = nullptr;
    std::vector<Pushed> pushed;
    // Selected outputs by their uid in the link.
    std::map<std::uint32_t, Selection> selected;
    // Inputs and outputs are tracked apart, so an input and an output may share a uid without
    // either being renamed.
    std::set<std::uint32_t> inputUidsInUse;
    std::set<std::uint32_t> outputUidsInUse;
    // The highest uid seen or given out in this link, over inputs and outputs together; fresh uids
    // count up from it.
    std::uint32_t highestUid = 0;
    // Backs the pointer that tavrelLinkerHandleLink hands out, so it must stay untouched until the
    // next link or the release.
    std::string binary;
};

namespace {

const std::u16string contentFolder = u"assemblies/content/";
const std::u16string graphFile = u"assemblies/graph.tvg";

// The length test comes first because the subtraction would wrap around for a text shorter than
// the ending.
bool endsWith(const std::u16string& text, const std::u16string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Accepts an .xml file directly in the content folder: assemblies/content/brick.xml passes,
// assemblies/content/sub/brick.xml does not because of the further slash.
bool isDescription(const std::u16string& name)
{
    return name.compare(0, contentFolder.size(), contentFolder) == 0 && endsWith(name, u".xml")
        && name.find(u'/', contentFolder.size()) == std::u16string::npos;
}

// A stream over bytes the caller keeps.
struct MemoryBuffer : std::streambuf
{
    MemoryBuffer(const void* bytes, std::size_t size)
    {
        // The cast only satisfies setg, which wants non-const pointers; no put area is set, so the
        // stream just reads. The whole block is the get area, and reading past it gives end of
        // file.
        char* begin = const_cast<char*>(static_cast<const char*>(bytes));
        setg(begin, begin, begin + size);
    }
    // Needed because the default seekoff of a streambuf always fails. With 100 bytes, an offset of
    // -32 from the end gives position 68; the position just past the last byte is still valid.
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        char* target = (dir == std::ios_base::beg ? eback() : dir == std::ios_base::cur ? gptr() : egptr()) + offset;
        if (target < eback() || target > egptr())
            return pos_type(off_type(-1));
        setg(eback(), target, egptr());
        return pos_type(target - eback());
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override
    {
        return seekoff(off_type(position), std::ios_base::beg, mode);
    }
};

} // namespace

extern "C" {

TavrelResult tavrelLinkerContextInit(TavrelLinkerContext** context, uint32_t, uint32_t)
{
    if (!context)
        return 1;
    *context = new TavrelLinkerContext_;
    return 0;
}

// The kind alone decides which signature the pointer is cast back to, so a callback installed
// under the wrong kind would be called with the wrong arguments. An unknown kind answers 1 and
// changes nothing.
TavrelResult tavrelLinkerContextSetCallback(TavrelLinkerContext* context, uint32_t kind, TavrelCallback callback)
{
    if (!context)
        return 1;
    switch (kind) {
    case TAVREL_LINKER_CALLBACK_LINK:
        context->link = reinterpret_cast<TavrelLinkerLinkCallback>(callback);
        return 0;
    case TAVREL_LINKER_CALLBACK_DESCRIPTION:
        context->description = reinterpret_cast<TavrelLinkerDescriptionCallback>(callback);
        return 0;
    case TAVREL_LINKER_CALLBACK_ASSEMBLY:
        context->assembly = reinterpret_cast<TavrelLinkerAssemblyCallback>(callback);
        return 0;
    case TAVREL_LINKER_CALLBACK_FILE:
        context->file = reinterpret_cast<TavrelLinkerFileCallback>(callback);
        return 0;
    default:
        return 1;
    }
}

TavrelResult tavrelLinkerContextRelease(TavrelLinkerContext* context)
{
    delete context;
    return 0;
}

TavrelResult tavrelLinkerHandleInit(TavrelLinkerHandle** handle, TavrelLinkerContext* context)
{
    if (!handle || !context)
        return 1;
    *handle = new TavrelLinkerHandle_;
    (*handle)->context = context;
    return 0;
}

TavrelResult tavrelLinkerHandleSetUserData(TavrelLinkerHandle* handle, void* userData)
{
    if (!handle)
        return 1;
    handle->userData = userData;
    return 0;
}

TavrelResult tavrelLinkerHandleGetUserData(TavrelLinkerHandle* handle, void** userData)
{
    if (!handle || !userData)
        return 1;
    *userData = handle->userData;
    return 0;
}

// Answers 1 for bad arguments, 2 when the archive does not open, 3 when the description or graph
// file is not as required and 4 when an entry cannot be extracted. Callbacks run only after these
// checks, so a failed push has called nobody. The buffers handed to them are local and end with
// this call; a callback must copy what it wants to keep.
TavrelResult tavrelLinkerHandlePushAssemblyMemory(TavrelLinkerHandle* handle, const void* bytes, size_t size)
{
    if (!handle || (!bytes && size))
        return 1;
    MemoryBuffer buffer(bytes, size);
    std::istream stream(&buffer);
    TavrelAir::PackageArchive archive;
    if (!archive.tryOpen(stream))
        return 2;

    // A package has exactly one description and one graph file; check before calling anyone back.
    std::uint32_t descriptionIndex = 0, graphIndex = 0;
    int descriptions = 0;
    std::vector<std::u16string> names(archive.entryCount());
    for (std::uint32_t i = 0; i < archive.entryCount(); ++i) {
        archive.entryName(i, names[i]);
        if (isDescription(names[i])) {
            descriptionIndex = i;
            ++descriptions;
        }
    }
    if (descriptions != 1 || !archive.findEntry(graphFile, graphIndex))
        return 3;

    // Entries in index order, so that a solid block decodes once.
    std::vector<std::vector<char>> contents(archive.entryCount());
    for (std::uint32_t i = 0; i < archive.entryCount(); ++i) {
        if (!archive.extract(i, contents[i]))
            return 4;
    }
    const TavrelLinkerContext* context = handle->context;
    if (context->description)
        context->description(handle, contents[descriptionIndex].data());
    if (context->assembly)
        context->assembly(handle, contents[graphIndex].data(), contents[graphIndex].size() - 1);
    // The remaining files follow in index order, after the description and the graph. The size
    // passed on is one less than the buffer's, as for the graph file, so the last byte of the
    // buffer is not counted as content.
    for (std::uint32_t i = 0; i < archive.entryCount(); ++i) {
        if (i == descriptionIndex || i == graphIndex || archive.isFolder(i) || !context->file)
            continue;
        context->file(handle, names[i].c_str(), contents[i].data(), contents[i].size() - 1);
    }
    return 0;
}

TavrelResult tavrelLinkerHandleRelease(TavrelLinkerHandle* handle)
{
    delete handle;
    return 0;
}

TavrelResult tavrelLinkerContextSetOption(TavrelLinkerContext* context, uint32_t, uint32_t)
{
    return context ? 0 : 1;
}

TavrelResult tavrelLinkerHandlePushAssemblyEx(TavrelLinkerHandle* handle, const TavrelAssemblyRecord* record)
{
    if (!handle || !record || (!record->data && record->size))
        return 1;
    // Built aside and moved into the handle at the end, so a graph that does not parse leaves the
    // link as it was.
    TavrelLinkerHandle_::Pushed pushed;
    pushed.graphStateUid = record->graphStateUid;
    pushed.text.assign(static_cast<const char*>(record->data), std::size_t(record->size));
    std::string error;
    if (!pushed.graph.parse(pushed.text, error))
        return 2;
    // The first graph of a link to use a uid keeps it; a later one gets a fresh uid above every uid of the
    // link, reported through kind 4 while the push runs.
    for (const auto& input : pushed.graph.inputs)
        handle->highestUid = std::max(handle->highestUid, input.uid);
    // Both lists are scanned before anything is renamed, so that a fresh uid cannot equal one that
    // comes later in this same graph.
    for (const auto& output : pushed.graph.outputs)
        handle->highestUid = std::max(handle->highestUid, output.uid);
    // Gives the uid an input or output has in the link. Say the first graph has inputs 1 and 2 and
    // output 3, and the second has inputs 1 and 4 and output 3: the highest uid is 4, so the
    // second graph's input 1 becomes 5, its input 4 stays, and its output 3 becomes 6.
    const auto linked = [&](std::set<std::uint32_t>& used, std::uint32_t uid, int32_t report) {
        if (used.insert(uid).second)
            return uid;
        const std::uint32_t renamed = ++handle->highestUid;
        // The fresh uid counts as used too, so a later graph that brings the same number is
        // renamed in its turn.
        used.insert(renamed);
        // The words live on the stack and are valid only during the callback. The graph is not in
        // the handle's list yet, so its outputs cannot be selected from there.
        const std::uint32_t words[3] = { pushed.graphStateUid, uid, renamed };
        if (handle->context->link)
            handle->context->link(handle, report, words, sizeof words);
        return renamed;
    };
    for (const auto& input : pushed.graph.inputs)
        pushed.inputUids.push_back(linked(handle->inputUidsInUse, input.uid, TAVREL_LINK_INPUT_RENAMED));
    for (const auto& output : pushed.graph.outputs)
        pushed.outputUids.push_back(linked(handle->outputUidsInUse, output.uid, TAVREL_LINK_OUTPUT_RENAMED));
    handle->pushed.push_back(std::move(pushed));
    return 0;
}

TavrelResult tavrelLinkerHandleSelectOutputs(TavrelLinkerHandle* handle, uint32_t mode, uint32_t uid)
{
    if (!handle)
        return 1;
    if (mode == 2) {
        handle->selected.clear();
        return 0;
    }
    for (const auto& pushed : handle->pushed) {
        if (std::find(pushed.outputUids.begin(), pushed.outputUids.end(), uid) != pushed.outputUids.end()) {
            // Indexing creates the entry with its defaults if it is new; an output selected before
            // keeps the format and components already set.
            handle->selected[uid];
            return 0;
        }
    }
    return 2;
}

TavrelResult tavrelLinkerHandleSetOutputFormat(
    TavrelLinkerHandle* handle, uint32_t uid, int32_t format, int32_t mipmaps)
{
    if (!handle)
        return 1;
    auto it = handle->selected.find(uid);
    if (it == handle->selected.end())
        return 2;
    it->second.format = format;
    it->second.mipmaps = mipmaps;
    return 0;
}

TavrelResult tavrelLinkerHandleCreateOutputEx(
    TavrelLinkerHandle* handle, uint32_t* uid, const TavrelOutputFormatRecord* format)
{
    // The uid is read, not assigned: it must name an output of a pushed graph, and selecting it
    // first ensures the entry that the next steps fill in.
    if (!handle || !uid || !format || tavrelLinkerHandleSelectOutputs(handle, 1, *uid) != 0)
        return 1;
    tavrelLinkerHandleSetOutputFormat(handle, *uid, format->format, format->mipmaps);
    // Source uids are stored unchecked here and are resolved only when the link is written.
    TavrelLinkerHandle::Selection& selection = handle->selected[*uid];
    selection.remapped = format->remapped != 0;
    for (int c = 0; c < 4; ++c) {
        const auto& from = format->components[c];
        selection.components[c] = { from.sourceUid, from.shuffleIndex, from.rangeLow, from.rangeHigh };
    }
    return 0;
}

TavrelResult tavrelLinkerHandleLink(TavrelLinkerHandle* handle, const void** data, size_t* size)
{
    if (!handle || !data || !size)
        return 1;
    // Graph files one after the other, each followed by the uids its inputs and selected outputs have in the
    // link.
    std::ostringstream binary;
    // The classic locale keeps digit grouping and decimal commas out of the numbers, and nine
    // significant digits are enough to restore a 32-bit float exactly.
    binary.imbue(std::locale::classic());
    binary.precision(9);
    binary << "tavrel-linked 1\n";
    for (std::size_t g = 0; g < handle->pushed.size(); ++g) {
        const auto& pushed = handle->pushed[g];
        // The byte count goes ahead of the text, so the end of a graph can be found without
        // searching its contents.
        binary << "graph " << pushed.text.size() << "\n" << pushed.text << "\n";
        binary << "state " << g << ' ' << pushed.graphStateUid << "\n";
        for (std::size_t i = 0; i < pushed.graph.inputs.size(); ++i)
            binary << "input " << g << ' ' << pushed.graph.inputs[i].uid << ' ' << pushed.inputUids[i] << "\n";
        for (std::size_t o = 0; o < pushed.graph.outputs.size(); ++o) {
            const auto& output = pushed.graph.outputs[o];
            auto selection = handle->selected.find(pushed.outputUids[o]);
            if (selection == handle->selected.end())
                continue;
            // Only negative values fall back to the graph: with 12 mipmaps in the graph, a setting
            // of -1 writes 12 and a setting of 0 writes 0.
            const std::int32_t format = selection->second.format >= 0 ? selection->second.format : output.format;
            const std::int32_t mipmaps
                = selection->second.mipmaps >= 0 ? selection->second.mipmaps : std::int32_t(output.mipmaps);
            binary << "output " << g << ' ' << output.uid << ' ' << pushed.outputUids[o] << ' ' << format << ' '
                   << mipmaps << "\n";
            if (!selection->second.remapped)
                continue;
            // Sources by their uid in the graph file; one of another graph, or unknown, gives none.
            binary << "remap " << g << ' ' << pushed.outputUids[o];
            for (const auto& c : selection->second.components) {
                std::uint32_t source = 0;
                // Only this graph's outputs are searched. If its output 3 was renamed to 6, a
                // component with source 6 is written as 3; a source that belongs to another graph
                // stays 0.
                for (std::size_t k = 0; k < pushed.outputUids.size(); ++k) {
                    if (c.source != 0 && pushed.outputUids[k] == c.source)
                        source = pushed.graph.outputs[k].uid;
                }
                binary << ' ' << source << ' ' << c.shuffle << ' ' << c.low << ' ' << c.high;
            }
            binary << "\n";
        }
    }
    handle->binary = binary.str();
    // Uids, selections and graphs last for one link only, so the next one starts numbering afresh
    // and needs its graphs pushed again.
    handle->pushed.clear();
    handle->selected.clear();
    handle->inputUidsInUse.clear();
    handle->outputUidsInUse.clear();
    handle->highestUid = 0;
    *data = handle->binary.data();
    *size = handle->binary.size();
    return 0;
}

TavrelResult tavrelLinkerHandleGetCacheMapping(TavrelLinkerHandle* handle, uintptr_t* mapping, uint32_t, uintptr_t)
{
    if (!handle || !mapping)
        return 1;
    *mapping = 0;
    return 0;
}

} // extern "C"
