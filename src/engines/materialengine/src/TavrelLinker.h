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
    TAVREL_LINKER_CALLBACK_FILE = 5,
};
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

#ifdef __cplusplus
}
#endif
