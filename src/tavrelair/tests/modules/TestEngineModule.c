/* A minimal engine library for the binding tests: every entry point answers 0 and the version record tells
   TEST_ENGINE_VERSION at byte 56 and 0x600D at byte 52. */
#include "engines/materialengine/src/TavrelEngine.h"

#include <string.h>

/* The caller supplies the record and it must have room for TAVREL_VERSION_RECORD_SIZE bytes, since
   all of them are overwritten whatever version is requested. */
TavrelResult tavrelGetCurrentVersionImpl(void* versionRecord, uint32_t requestVersion)
{
    uint32_t version = TEST_ENGINE_VERSION;
    uint32_t engineWord = 0x600D;
    /* The fill has to come before the three copies because it covers the whole record. Bytes that
       no copy touches keep the pattern, so a reader that uses a wrong offset gets 0xA5A5A5A5
       instead of a harmless-looking zero. */
    memset(versionRecord, 0xA5, TAVREL_VERSION_RECORD_SIZE);
    /* Going through char* makes the offset count bytes, and memcpy needs no alignment of the
       record. The two words sit side by side: the engine word fills bytes 52 to 55 and the version
       bytes 56 to 59. */
    memcpy((char*)versionRecord + TAVREL_VERSION_OFFSET, &version, 4);
    memcpy((char*)versionRecord + TAVREL_ENGINE_WORD_OFFSET, &engineWord, 4);
    /* The requested version is echoed into bytes 0 to 3, which lets a test see which value the
       caller passed. */
    memcpy(versionRecord, &requestVersion, 4);
    return 0;
}

/* The variadic part carries a whole parameter list, commas included. The body reads no argument
   and writes no output parameter, so whatever a caller passes by pointer keeps its earlier value
   although the answer is 0. */
#define ANSWER(name, ...)                                                                                              \
    TavrelResult name(__VA_ARGS__) { return 0; }

/* Answering 0 here does not set *c, so a caller must initialise its context pointer before the
   call. */
ANSWER(tavrelContextInitImpl, TavrelContext** c, void* p, uint32_t r, uint32_t w)
ANSWER(tavrelContextRelease, TavrelContext* c)
ANSWER(tavrelContextSetCallback, TavrelContext* c, uint32_t k, TavrelCallback f)
ANSWER(tavrelContextMemoryFree, TavrelContext* c, void* p)
ANSWER(tavrelContextTextureRelease, TavrelContext* c, const void* t)
ANSWER(tavrelContextRestoreStates, TavrelContext* c)
ANSWER(tavrelHandleInit, TavrelHandle** h, TavrelContext* c, const void* d, size_t s, const void* r)
ANSWER(tavrelHandleRelease, TavrelHandle* h)
ANSWER(tavrelHandlePushOutputs, TavrelHandle* h, uint32_t o, const uint32_t* i, uint32_t n, void* u)
ANSWER(tavrelHandleFlush, TavrelHandle* h)
ANSWER(tavrelHandleStart, TavrelHandle* h, uint32_t o)
ANSWER(tavrelHandleGetState, TavrelHandle* h, uint32_t o, uint32_t* s)
ANSWER(tavrelHandleSwitchHard, TavrelHandle* h, uint32_t o, const void* r, uint32_t a, uint32_t b)
ANSWER(tavrelHandleStop, TavrelHandle* h, uint32_t o)
ANSWER(tavrelHandleGetOutputs, TavrelHandle* h, uint32_t f, uint32_t i, uint32_t n, void* out)
ANSWER(tavrelHandlePushSetInput, TavrelHandle* h, uint32_t o, uint32_t i, uint32_t t, const void* v, void* u)
ANSWER(tavrelHandleGetDesc, TavrelHandle* h, uint32_t* o, uint32_t* i)
ANSWER(tavrelHandleGetOutputDesc, TavrelHandle* h, uint32_t i, uint32_t* u)
ANSWER(tavrelHandleGetInputDesc, TavrelHandle* h, uint32_t i, uint32_t* u)
ANSWER(tavrelHandleSyncSetLabel, TavrelHandle* h, uint32_t l)
ANSWER(tavrelHandleSyncGetLabel, TavrelHandle* h, uint32_t* l)
ANSWER(tavrelHandleGetParentContext, TavrelHandle* h, TavrelContext** c)
ANSWER(tavrelHandleTransferCache, TavrelHandle* n, TavrelHandle* o, uintptr_t m)
ANSWER(tavrelHandleSetUserData, TavrelHandle* h, void* u)
#ifndef TEST_ENGINE_WITHOUT_GET_USER_DATA
ANSWER(tavrelHandleGetUserData, TavrelHandle* h, void** u)
#endif
