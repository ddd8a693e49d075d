/* A stand-in for the ME-1400 board's library "ME1400.dll" with its counter entries. Readings come
   from FAKE_ME1400_DI (byte per port code) and FAKE_ME_CNT. Built complete, without the
   interrupt entries (FAKE_NO_INT) and without me1400DOSetByte (FAKE_PARTIAL). */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

__attribute__((constructor)) static void Loaded(void) { LogCall("ME1400 load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("ME1400 unload"); }

#ifndef FAKE_NO_INT
EXPORT int32_t me1400EnableInt(int32_t board) {
    LogCall("me1400EnableInt(%d)", board);
    return 0;
}

EXPORT int32_t me1400DisableInt(int32_t board) {
    LogCall("me1400DisableInt(%d)", board);
    return 0;
}
#endif

EXPORT int32_t me1400DIOSetPortDirection(int32_t board, int32_t port, int32_t direction) {
    LogCall("me1400DIOSetPortDirection(%d,%d,%d)", board, port, direction);
    return 0;
}

EXPORT int32_t me1400DIGetByte(int32_t board, int32_t port, int32_t* value) {
    LogCall("me1400DIGetByte(%d,%d)", board, port);
    *value = EnvValue("FAKE_ME1400_DI", port);
    return 0;
}

#ifndef FAKE_PARTIAL
EXPORT int32_t me1400DOSetByte(int32_t board, int32_t port, int32_t value) {
    LogCall("me1400DOSetByte(%d,%d,%d)", board, port, value);
    return 0;
}
#endif

EXPORT int32_t me1400CntWrite(int32_t board, int32_t counter, int32_t mode, int32_t value) {
    LogCall("me1400CntWrite(%d,%d,0x%x,%d)", board, counter, mode, value);
    return 0;
}

EXPORT int32_t me1400CntRead(int32_t board, int32_t counter, int32_t* value) {
    LogCall("me1400CntRead(%d,%d)", board, counter);
    *value = EnvValue("FAKE_ME_CNT", 0);
    return 0;
}

EXPORT int32_t me1400CntInitSrc(int32_t board, int32_t counter, int32_t source) {
    LogCall("me1400CntInitSrc(%d,%d,%d)", board, counter, source);
    return 0;
}
