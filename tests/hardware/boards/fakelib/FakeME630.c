/* A stand-in for the ME-630 board's library "ME630.dll". Readings come from FAKE_ME630_TTL,
   FAKE_ME630_OPTO and FAKE_ME630_RELAY. Built complete and without _me630DIGetOptoByte
   (FAKE_PARTIAL). */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

__attribute__((constructor)) static void Loaded(void) { LogCall("ME630 load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("ME630 unload"); }

EXPORT int32_t _me630DIGetTTLByte(int32_t board, int32_t* value) {
    LogCall("_me630DIGetTTLByte(%d)", board);
    *value = EnvValue("FAKE_ME630_TTL", 0);
    return 0;
}

#ifndef FAKE_PARTIAL
EXPORT int32_t _me630DIGetOptoByte(int32_t board, int32_t* value) {
    LogCall("_me630DIGetOptoByte(%d)", board);
    *value = EnvValue("FAKE_ME630_OPTO", 0);
    return 0;
}
#endif

EXPORT int32_t _me630DOSetRelayWord(int32_t board, int32_t value) {
    LogCall("_me630DOSetRelayWord(%d,%d)", board, value);
    return 0;
}

EXPORT int32_t _me630DIGetRelayWord(int32_t board, int32_t* value) {
    LogCall("_me630DIGetRelayWord(%d)", board);
    *value = EnvValue("FAKE_ME630_RELAY", 0);
    return 0;
}
