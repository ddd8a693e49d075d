/* A stand-in for the Deditec DELIB library. "DapiOpenModule"(id, number) hands out the handle
   id * 100 + number. Readings come from FAKE_DELIB_DI (the bits of every digital read) and
   FAKE_DELIB_AD (every analog read; the volt and mA reads answer it divided by 4). Built complete
   and without DapiSpecialCommand (FAKE_NO_SPECIAL). */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

EXPORT uint32_t DapiOpenModule(uint32_t id, uint32_t number) {
    LogCall("DapiOpenModule(%u,%u)", id, number);
    return id * 100 + number;
}

EXPORT uint32_t DapiCloseModule(uint32_t handle) {
    LogCall("DapiCloseModule(%u)", handle);
    return 0;
}

#define READ(entry, variable)                                   \
    EXPORT uint32_t entry(uint32_t handle, uint32_t channel) {  \
        LogCall(#entry "(%u,%u)", handle, channel);             \
        return (uint32_t)EnvValue(variable, 0);                 \
    }
READ(DapiDIGet1, "FAKE_DELIB_DI")
READ(DapiDIGet8, "FAKE_DELIB_DI")
READ(DapiDIGet16, "FAKE_DELIB_DI")
READ(DapiDIGet32, "FAKE_DELIB_DI")
READ(DapiDOReadback32, "FAKE_DELIB_DI")
READ(DapiADGet, "FAKE_DELIB_AD")

#define READ_FLOAT(entry)                                    \
    EXPORT float entry(uint32_t handle, uint32_t channel) {  \
        LogCall(#entry "(%u,%u)", handle, channel);          \
        return EnvValue("FAKE_DELIB_AD", 0) / 4.0f;          \
    }
READ_FLOAT(DapiADGetVolt)
READ_FLOAT(DapiADGetmA)

#define WRITE(entry)                                                         \
    EXPORT void entry(uint32_t handle, uint32_t channel, uint32_t value) {   \
        LogCall(#entry "(%u,%u,%d)", handle, channel, (int32_t)value);       \
    }
WRITE(DapiDOSet1)
WRITE(DapiDOSet8)
WRITE(DapiDOSet16)
WRITE(DapiDOSet32)
WRITE(DapiDASet)
WRITE(DapiDASetMode)
WRITE(DapiADSetMode)

#define WRITE_FLOAT(entry)                                                \
    EXPORT void entry(uint32_t handle, uint32_t channel, float value) {   \
        LogCall(#entry "(%u,%u,%.1f)", handle, channel, (double)value);   \
    }
WRITE_FLOAT(DapiDASetVolt)
WRITE_FLOAT(DapiDASetmA)

#ifndef FAKE_NO_SPECIAL
EXPORT void DapiSpecialCommand(uint32_t handle, uint32_t command, uint32_t sub, uint32_t value, uint32_t reserved) {
    LogCall("DapiSpecialCommand(%u,%u,%u,%u,%u)", handle, command, sub, value, reserved);
}
#endif
