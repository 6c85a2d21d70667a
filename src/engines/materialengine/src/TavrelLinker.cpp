#include "engines/materialengine/src/TavrelLinker.h"

#include "tavrelair/src/PackageArchive.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

struct TavrelLinkerContext_
{
    TavrelLinkerDescriptionCallback description = nullptr;
    TavrelLinkerAssemblyCallback assembly = nullptr;
    TavrelLinkerFileCallback file = nullptr;
};

struct TavrelLinkerHandle_
{
    TavrelLinkerContext* context = nullptr;
    void* userData = nullptr;
};

namespace {

const std::u16string contentFolder = u"assemblies/content/";
const std::u16string graphFile = u"assemblies/graph.tvg";

bool endsWith(const std::u16string& text, const std::u16string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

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
        char* begin = const_cast<char*>(static_cast<const char*>(bytes));
        setg(begin, begin, begin + size);
    }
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

TavrelResult tavrelLinkerContextSetCallback(TavrelLinkerContext* context, uint32_t kind, TavrelCallback callback)
{
    if (!context)
        return 1;
    switch (kind) {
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

} // extern "C"
