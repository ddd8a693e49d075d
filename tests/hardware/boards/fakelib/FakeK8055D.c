/* A stand-in for the K8055 board's library. Built three times: complete, without
   SetCounterDebounceTime (FAKE_NO_DEBOUNCE) and without ResetCounter (FAKE_NO_RESET). */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

__attribute__((constructor)) static void Loaded(void) { LogCall("K8055 load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("K8055 unload"); }

EXPORT int32_t OpenDevice(int32_t card) {
    LogCall("K8055 OpenDevice(%d)", card);
    return card;
}

EXPORT void CloseDevice(void) { LogCall("K8055 CloseDevice()"); }

EXPORT void ReadAllAnalog(int32_t* data1, int32_t* data2) {
    LogCall("K8055 ReadAllAnalog()");
    *data1 = EnvValue("FAKE_K8055_AI", 0);
    *data2 = EnvValue("FAKE_K8055_AI", 1);
}

EXPORT int32_t ReadAllDigital(void) {
    LogCall("K8055 ReadAllDigital()");
    return EnvValue("FAKE_K8055_DI", 0);
}

EXPORT void OutputAllAnalog(int32_t data1, int32_t data2) { LogCall("K8055 OutputAllAnalog(%d,%d)", data1, data2); }

EXPORT void WriteAllDigital(int32_t mask) { LogCall("K8055 WriteAllDigital(%d)", mask); }

EXPORT int32_t ReadCounter(int32_t counter) {
    LogCall("K8055 ReadCounter(%d)", counter);
    return EnvValue("FAKE_K8055_C", counter - 1);
}

#ifndef FAKE_NO_RESET
EXPORT void ResetCounter(int32_t counter) { LogCall("K8055 ResetCounter(%d)", counter); }
#endif

#ifndef FAKE_NO_DEBOUNCE
EXPORT void SetCounterDebounceTime(int32_t counter, int32_t time) {
    LogCall("K8055 SetCounterDebounceTime(%d,%d)", counter, time);
}
#endif
