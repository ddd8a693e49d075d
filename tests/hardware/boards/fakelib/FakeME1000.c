/* A stand-in for the ME-1000 board's library "ME1000.dll". Readings come from FAKE_ME1000_DI
   (value per port). Built complete and without me1000DOSetLong (FAKE_PARTIAL). */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

__attribute__((constructor)) static void Loaded(void) { LogCall("ME1000 load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("ME1000 unload"); }

EXPORT int32_t me1000DIGetLong(int32_t board, int32_t port, int32_t* value) {
    LogCall("me1000DIGetLong(%d,%d)", board, port);
    *value = EnvValue("FAKE_ME1000_DI", port);
    return 0;
}

#ifndef FAKE_PARTIAL
EXPORT int32_t me1000DOSetLong(int32_t board, int32_t port, int32_t value) {
    LogCall("me1000DOSetLong(%d,%d,%d)", board, port, value);
    return 0;
}
#endif

EXPORT int32_t me1000DIOSetPortDirection(int32_t board, int32_t port, int32_t direction) {
    LogCall("me1000DIOSetPortDirection(%d,%d,%d)", board, port, direction);
    return 0;
}
