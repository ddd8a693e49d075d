/* A stand-in for the ME-8100 board's library "ME8100.dll" with its counter entries. Readings come
   from FAKE_ME8100_DI (word per port) and FAKE_ME_CNT. Built complete, without the interrupt
   entries (FAKE_NO_INT) and without me8100DIOSetTristateOFF (FAKE_PARTIAL). */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

/* Logs each call and answers 0 as its result, while readings are taken from the environment at the
   moment of the call. No state links the entries: a word set, a tristate switch or a counter write
   leaves later readings unchanged. */
__attribute__((constructor)) static void Loaded(void) { LogCall("ME8100 load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("ME8100 unload"); }

#ifndef FAKE_NO_INT
/* Compiled out together with me8100DisableInt, so a build has both interrupt entries or neither. */
EXPORT int32_t me8100EnableInt(int32_t board) {
    LogCall("me8100EnableInt(%d)", board);
    return 0;
}

EXPORT int32_t me8100DisableInt(int32_t board) {
    LogCall("me8100DisableInt(%d)", board);
    return 0;
}
#endif

/* The port picks the element of the list; the board number only reaches the log. */
EXPORT int32_t me8100DIGetWord(int32_t board, int32_t port, int32_t* value) {
    LogCall("me8100DIGetWord(%d,%d)", board, port);
    *value = EnvValue("FAKE_ME8100_DI", port);
    return 0;
}

EXPORT int32_t me8100DOSetWord(int32_t board, int32_t port, int32_t value) {
    LogCall("me8100DOSetWord(%d,%d,%d)", board, port, value);
    return 0;
}

EXPORT int32_t me8100SetSinkSourceMode(int32_t board, int32_t port, int32_t mode) {
    LogCall("me8100SetSinkSourceMode(%d,%d,%d)", board, port, mode);
    return 0;
}

EXPORT int32_t me8100DIOSetTristateON(int32_t board, int32_t port) {
    LogCall("me8100DIOSetTristateON(%d,%d)", board, port);
    return 0;
}

#ifndef FAKE_PARTIAL
EXPORT int32_t me8100DIOSetTristateOFF(int32_t board, int32_t port) {
    LogCall("me8100DIOSetTristateOFF(%d,%d)", board, port);
    return 0;
}
#endif

EXPORT int32_t me8100CntWrite(int32_t board, int32_t counter, int32_t mode, int32_t value) {
    LogCall("me8100CntWrite(%d,%d,0x%x,%d)", board, counter, mode, value);
    return 0;
}

/* Every counter gets element 0, whatever its number, and a value given to me8100CntWrite is not
   read back. */
EXPORT int32_t me8100CntRead(int32_t board, int32_t counter, int32_t* value) {
    LogCall("me8100CntRead(%d,%d)", board, counter);
    *value = EnvValue("FAKE_ME_CNT", 0);
    return 0;
}
