/* A stand-in for the ME-94/95/96 boards' library "ME9x_32.dll". Readings come from FAKE_ME9X_IN
   (byte per port). Built complete and without me96DOSetByte (FAKE_PARTIAL). */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

/* Serves three board families from one library: calls are logged, and the two input entries answer
   from the environment. Outputs are not stored, so they never change what an input returns. */
__attribute__((constructor)) static void Loaded(void) { LogCall("ME9x load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("ME9x unload"); }

EXPORT int32_t me94DisableInt(int32_t board) {
    LogCall("me94DisableInt(%d)", board);
    return 0;
}

EXPORT int32_t me96DisableInt(int32_t board) {
    LogCall("me96DisableInt(%d)", board);
    return 0;
}

/* Reads the same list as me96DIGetByte, so only the logged name tells which of the two was called. */
EXPORT int32_t me94DIGetByte(int32_t board, int32_t port, int32_t* value) {
    LogCall("me94DIGetByte(%d,%d)", board, port);
    *value = EnvValue("FAKE_ME9X_IN", port);
    return 0;
}

EXPORT int32_t me96DIGetByte(int32_t board, int32_t port, int32_t* value) {
    LogCall("me96DIGetByte(%d,%d)", board, port);
    *value = EnvValue("FAKE_ME9X_IN", port);
    return 0;
}

EXPORT int32_t me95DOSetByte(int32_t board, int32_t port, int32_t value) {
    LogCall("me95DOSetByte(%d,%d,%d)", board, port, value);
    return 0;
}

#ifndef FAKE_PARTIAL
/* Left out under FAKE_PARTIAL while me95DOSetByte stays, so the library loads but this name cannot
   be resolved. */
EXPORT int32_t me96DOSetByte(int32_t board, int32_t port, int32_t value) {
    LogCall("me96DOSetByte(%d,%d,%d)", board, port, value);
    return 0;
}
#endif
