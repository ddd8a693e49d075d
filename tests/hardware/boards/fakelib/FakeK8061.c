/* A stand-in for the K8061 board's library. Built twice: complete, and without OutputPWM
   (FAKE_NO_PWM). */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

__attribute__((constructor)) static void Loaded(void) { LogCall("K8061 load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("K8061 unload"); }

EXPORT int32_t OpenDevice(void) {
    LogCall("K8061 OpenDevice()");
    return 0;
}

EXPORT void CloseDevices(void) { LogCall("K8061 CloseDevices()"); }

EXPORT void ReadAllAnalog(int32_t card, int32_t* buffer) {
    LogCall("K8061 ReadAllAnalog(%d)", card);
    for (int i = 0; i < 8; ++i) buffer[i] = EnvValue("FAKE_K8061_AI", i);
}

EXPORT int32_t ReadAllDigital(int32_t card) {
    LogCall("K8061 ReadAllDigital(%d)", card);
    return EnvValue("FAKE_K8061_DI", 0);
}

EXPORT void OutputAllAnalog(int32_t card, int32_t* buffer) {
    LogCall("K8061 OutputAllAnalog(%d,%d,%d,%d,%d,%d,%d,%d,%d)", card, buffer[0], buffer[1], buffer[2], buffer[3],
            buffer[4], buffer[5], buffer[6], buffer[7]);
}

EXPORT void OutputAllDigital(int32_t card, int32_t mask) { LogCall("K8061 OutputAllDigital(%d,%d)", card, mask); }

#ifndef FAKE_NO_PWM
EXPORT void OutputPWM(int32_t card, int32_t value) { LogCall("K8061 OutputPWM(%d,%d)", card, value); }
#endif
