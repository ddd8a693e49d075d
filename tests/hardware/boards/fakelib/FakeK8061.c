/* A stand-in for the K8061 board's library, written from the vendor's C declarations (numbers as
   `long`, the analog entries over an array of 8 `long`). Built twice: complete, and without
   OutputPWM (FAKE_NO_PWM); built once more under the Linux file name. */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

__attribute__((constructor)) static void Loaded(void) { LogCall("K8061 load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("K8061 unload"); }

EXPORT long OpenDevice(void) {
    LogCall("K8061 OpenDevice()");
    return 0;
}

EXPORT void CloseDevices(void) { LogCall("K8061 CloseDevices()"); }

EXPORT void ReadAllAnalog(long CardAddress, long* Buffer) {
    LogCall("K8061 ReadAllAnalog(%ld)", CardAddress);
    for (int i = 0; i < 8; ++i) Buffer[i] = EnvValue("FAKE_K8061_AI", i);
}

EXPORT long ReadAllDigital(long CardAddress) {
    LogCall("K8061 ReadAllDigital(%ld)", CardAddress);
    return EnvValue("FAKE_K8061_DI", 0);
}

EXPORT void OutputAllAnalog(long CardAddress, long* Buffer) {
    LogCall("K8061 OutputAllAnalog(%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld)", CardAddress, Buffer[0], Buffer[1], Buffer[2],
            Buffer[3], Buffer[4], Buffer[5], Buffer[6], Buffer[7]);
}

EXPORT void OutputAllDigital(long CardAddress, long Data) { LogCall("K8061 OutputAllDigital(%ld,%ld)", CardAddress, Data); }

#ifndef FAKE_NO_PWM
EXPORT void OutputPWM(long CardAddress, long Data) { LogCall("K8061 OutputPWM(%ld,%ld)", CardAddress, Data); }
#endif
