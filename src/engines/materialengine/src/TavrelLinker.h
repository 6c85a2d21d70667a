#pragma once

// The linker of the procedural-material engine: takes compiled packages apart and links their graphs. Every
// call answers 0 on success unless told otherwise.

#include "engines/materialengine/src/TavrelEngine.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TavrelLinkerContext_ TavrelLinkerContext;
typedef struct TavrelLinkerHandle_ TavrelLinkerHandle;

// Callback kinds of a linker context, with the signature each is called with (cast to TavrelCallback when
// installed). A package push calls, before it returns: kind 2 once with the description text, kind 3 with the
// graph file, kind 5 once per other file of the package.
enum
{
    TAVREL_LINKER_CALLBACK_DESCRIPTION = 2,
    TAVREL_LINKER_CALLBACK_ASSEMBLY = 3,
    TAVREL_LINKER_CALLBACK_LINK = 4,
    TAVREL_LINKER_CALLBACK_FILE = 5,
};

// Reports of a link (kind 4): TAVREL_LINK_INPUT_RENAMED or TAVREL_LINK_OUTPUT_RENAMED with `data` pointing to
// three 32-bit words {graph-state uid, uid in the graph, uid in the linked binary}.
enum
{
    TAVREL_LINK_INPUT_RENAMED = 1,
    TAVREL_LINK_OUTPUT_RENAMED = 2,
};
typedef void (*TavrelLinkerLinkCallback)(TavrelLinkerHandle* handle, int32_t report, const void* data, size_t size);

// The record of one graph state's assembly (32 bytes, little-endian).
typedef struct TavrelAssemblyRecord
{
    uint32_t kind;
    uint32_t reserved0;
    const void* data;
    uint64_t size;
    uint32_t graphStateUid;
    uint32_t reserved1;
} TavrelAssemblyRecord;

// How an output is made by tavrelLinkerHandleCreateOutputEx: its format and mipmaps, three values passed
// through, a flag telling whether components are taken from elsewhere, the output's uid, and per component
// {source output (linked uid; 0 none), shuffle index, range low, range high}.
typedef struct TavrelOutputFormatRecord
{
    int32_t format;
    int32_t mipmaps;
    int32_t linkerParams[3];
    uint32_t remapped;
    uint32_t uid;
    struct
    {
        uint32_t sourceUid;
        int32_t shuffleIndex;
        float rangeLow;
        float rangeHigh;
    } components[4];
} TavrelOutputFormatRecord;
typedef void (*TavrelLinkerDescriptionCallback)(TavrelLinkerHandle* handle, const char* xmlText);
typedef void (*TavrelLinkerAssemblyCallback)(TavrelLinkerHandle* handle, const void* data, size_t size);
// `name` is UTF-16, zero-terminated.
typedef void (*TavrelLinkerFileCallback)(
    TavrelLinkerHandle* handle, const char16_t* name, const void* data, size_t size);

TavrelResult tavrelLinkerContextInit(TavrelLinkerContext** context, uint32_t requestVersion, uint32_t engineWord);
TavrelResult tavrelLinkerContextSetCallback(TavrelLinkerContext* context, uint32_t kind, TavrelCallback callback);
TavrelResult tavrelLinkerContextRelease(TavrelLinkerContext* context);
TavrelResult tavrelLinkerHandleInit(TavrelLinkerHandle** handle, TavrelLinkerContext* context);
TavrelResult tavrelLinkerHandleSetUserData(TavrelLinkerHandle* handle, void* userData);
TavrelResult tavrelLinkerHandleGetUserData(TavrelLinkerHandle* handle, void** userData);
// Pushes a whole package from memory; non-zero when the bytes are not a package.
TavrelResult tavrelLinkerHandlePushAssemblyMemory(TavrelLinkerHandle* handle, const void* bytes, size_t size);
TavrelResult tavrelLinkerHandleRelease(TavrelLinkerHandle* handle);

TavrelResult tavrelLinkerContextSetOption(TavrelLinkerContext* context, uint32_t option, uint32_t value);
// Pushes one graph state's assembly (a graph file) for the next link; 0 on success. A uid that an earlier
// graph of the same link already uses is renamed, and reported through kind 4, before the push returns.
TavrelResult tavrelLinkerHandlePushAssemblyEx(TavrelLinkerHandle* handle, const TavrelAssemblyRecord* record);
// Mode 2: select no output (the start of a link); mode 1: select the output of this uid (non-zero when no
// pushed graph has it). Only selected outputs are linked.
TavrelResult tavrelLinkerHandleSelectOutputs(TavrelLinkerHandle* handle, uint32_t mode, uint32_t uid);
TavrelResult tavrelLinkerHandleSetOutputFormat(
    TavrelLinkerHandle* handle, uint32_t uid, int32_t format, int32_t mipmaps);
// Selects the output with its format; a remapped record makes it a derived output whose components come from
// outputs of the same graph (FORMAT.md).
TavrelResult tavrelLinkerHandleCreateOutputEx(
    TavrelLinkerHandle* handle, uint32_t* uid, const TavrelOutputFormatRecord* format);
// Links every graph pushed since the last link into one binary, owned by the handle until the next link.
// Outputs are selected and formatted by their uid in the link.
TavrelResult tavrelLinkerHandleLink(TavrelLinkerHandle* handle, const void** data, size_t* size);
// The mapping of the previous link's cache to the current one; this engine keeps no cache (0).
TavrelResult tavrelLinkerHandleGetCacheMapping(
    TavrelLinkerHandle* handle, uintptr_t* mapping, uint32_t reserved, uintptr_t previous);

#ifdef __cplusplus
}
#endif
