#pragma once

// The entry points of the procedural-material engine, in the order of the engine's entry table. The CPU
// engine exports them under these names and is linked into the application; an engine library loaded at run
// time exports the same names. Every call answers 0 on success unless told otherwise.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TavrelContext_ TavrelContext;
typedef struct TavrelHandle_ TavrelHandle;
typedef uint32_t TavrelResult;
// Callbacks are installed by kind; each kind has its own signature, cast to this one for the call.
typedef void (*TavrelCallback)(void);

// An engine texture: the pixels of an output, or of an image given to an input (32 bytes). For the OpenGL
// engine a texture may instead be a GL texture of the current context (or its share group): `buffer` null and
// the texture name in `reserved[0]`. Image inputs are accepted either way; results come as GL textures when
// the context was made with `TAVREL_CONTEXT_GL_TEXTURES`: `tavrelContextTextureRelease` deletes such a
// texture, and a taker that keeps the name instead deletes it itself.
typedef struct TavrelTexture
{
    void* buffer;
    uint16_t width;
    uint16_t height;
    uint8_t pixelFormat;
    uint8_t channelsOrder;
    uint8_t mipmapCount;
    uint8_t reserved0;
    uint32_t reserved[4];
} TavrelTexture;

// What the engine reads for an image input: the texture and its level-0 size and format.
typedef struct TavrelTextureInput
{
    TavrelTexture texture;
    uint32_t level0Width;
    uint32_t level0Height;
    uint8_t pixelFormat;
    uint8_t mipmapCount;
    uint8_t reserved0[6];
    uint32_t reserved[3];
    uint32_t last;
} TavrelTextureInput;

// A computed output texture as the framework keeps it: the texture and the engine word of the engine that
// made it (40 bytes).
typedef struct TavrelTextureDescriptor
{
    TavrelTexture texture;
    uint32_t engineWord;
    uint32_t reserved;
} TavrelTextureDescriptor;

// The version the engine reports: a 64-byte record; the 32-bit word at byte 56 is the engine's interface
// version, the word at byte 52 the engine word handed back with textures.
enum
{
    TAVREL_VERSION_RECORD_SIZE = 64,
    TAVREL_VERSION_OFFSET = 56,
    TAVREL_ENGINE_WORD_OFFSET = 52,
    TAVREL_REQUEST_VERSION = 0x10008,
    TAVREL_MINIMUM_VERSION = 0x10004,
};

// Bits of the first 32-bit word of the platform data given to `tavrelContextInitImpl`.
enum
{
    // The OpenGL engine hands image results as GL textures rather than pixels.
    TAVREL_CONTEXT_GL_TEXTURES = 1,
};

TavrelResult tavrelGetCurrentVersionImpl(void* versionRecord, uint32_t requestVersion);
TavrelResult tavrelContextInitImpl(
    TavrelContext** context, void* platformData, uint32_t requestVersion, uint32_t engineWord);
TavrelResult tavrelContextRelease(TavrelContext* context);
TavrelResult tavrelContextSetCallback(TavrelContext* context, uint32_t kind, TavrelCallback callback);
TavrelResult tavrelContextMemoryFree(TavrelContext* context, void* pointer);
TavrelResult tavrelContextTextureRelease(TavrelContext* context, const void* textureDescriptor);
TavrelResult tavrelContextRestoreStates(TavrelContext* context);
TavrelResult tavrelHandleInit(TavrelHandle** handle, TavrelContext* context, const void* binaryData, size_t binarySize,
    const void* hardwareResources);
TavrelResult tavrelHandleRelease(TavrelHandle* handle);
TavrelResult tavrelHandlePushOutputs(
    TavrelHandle* handle, uint32_t options, const uint32_t* outputIndices, uint32_t count, void* userData);
TavrelResult tavrelHandleFlush(TavrelHandle* handle);
TavrelResult tavrelHandleStart(TavrelHandle* handle, uint32_t options);
TavrelResult tavrelHandleGetState(TavrelHandle* handle, uint32_t options, uint32_t* state);
TavrelResult tavrelHandleSwitchHard(
    TavrelHandle* handle, uint32_t options, const void* hardwareResources, uint32_t reserved0, uint32_t reserved1);
// Ends the running start from any thread, within one row of the image being rendered: the output being
// computed gets no result and waits, with everything not yet computed, for the next start. Until that start,
// `tavrelHandleGetState` has bit 4 (0x10) set.
TavrelResult tavrelHandleStop(TavrelHandle* handle, uint32_t options);
TavrelResult tavrelHandleGetOutputs(
    TavrelHandle* handle, uint32_t flags, uint32_t outputIndex, uint32_t count, void* out);
TavrelResult tavrelHandlePushSetInput(
    TavrelHandle* handle, uint32_t options, uint32_t inputIndex, uint32_t inputType, const void* value, void* userData);
TavrelResult tavrelHandleGetDesc(TavrelHandle* handle, uint32_t* outputCount, uint32_t* inputCount);
TavrelResult tavrelHandleGetOutputDesc(TavrelHandle* handle, uint32_t outputIndex, uint32_t* uid);
TavrelResult tavrelHandleGetInputDesc(TavrelHandle* handle, uint32_t inputIndex, uint32_t* uid);
TavrelResult tavrelHandleSyncSetLabel(TavrelHandle* handle, uint32_t label);
TavrelResult tavrelHandleSyncGetLabel(TavrelHandle* handle, uint32_t* label);
TavrelResult tavrelHandleGetParentContext(TavrelHandle* handle, TavrelContext** context);
TavrelResult tavrelHandleTransferCache(TavrelHandle* newHandle, TavrelHandle* oldHandle, uintptr_t cacheMapping);
TavrelResult tavrelHandleSetUserData(TavrelHandle* handle, void* userData);
TavrelResult tavrelHandleGetUserData(TavrelHandle* handle, void** userData);

#ifdef __cplusplus
}
#endif
