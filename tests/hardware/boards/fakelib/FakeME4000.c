/* A stand-in for the ME-4600 board's library "ME4000.dll" with its counter entries. Readings come
   from FAKE_ME4000_AI (digit per channel), FAKE_ME4000_DI (byte per port) and FAKE_ME4000_CNT.
   A digit converts to digit / 1000 volts, a voltage to volts * 100 as its digit. Built complete
   and without me4000DIOSetByte (FAKE_PARTIAL). */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

__attribute__((constructor)) static void Loaded(void) { LogCall("ME4000 load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("ME4000 unload"); }

EXPORT int32_t me4000AISingle(int32_t board, int32_t channel, int32_t range, int32_t mode, int32_t trigger,
                              int32_t edge, int32_t timeout, int16_t* digit) {
    LogCall("me4000AISingle(%d,%d,0x%x,0x%x,0x%x,%d,%d)", board, channel, range, mode, trigger, edge, timeout);
    *digit = (int16_t)EnvValue("FAKE_ME4000_AI", channel);
    return 0;
}

EXPORT int32_t me4000AIDigitToVolt(int32_t digit, int32_t range, double* volt) {
    LogCall("me4000AIDigitToVolt(%d,0x%x)", digit, range);
    *volt = digit / 1000.0;
    return 0;
}

EXPORT int32_t me4000AOVoltToDigit(double volt, int16_t* digit) {
    LogCall("me4000AOVoltToDigit(%.3f)", volt);
    *digit = (int16_t)(volt * 100.0);
    return 0;
}

EXPORT int32_t me4000AOSingle(int32_t board, int32_t channel, int32_t trigger, int32_t edge, int32_t timeout,
                              int32_t digit) {
    LogCall("me4000AOSingle(%d,%d,0x%x,%d,%d,%d)", board, channel, trigger, edge, timeout, digit);
    return 0;
}

EXPORT int32_t me4000DIOConfig(int32_t board, int32_t port, int32_t mode) {
    LogCall("me4000DIOConfig(%d,%d,0x%x)", board, port, mode);
    return 0;
}

EXPORT int32_t me4000DIOGetByte(int32_t board, int32_t port, int32_t* value) {
    LogCall("me4000DIOGetByte(%d,%d)", board, port);
    *value = EnvValue("FAKE_ME4000_DI", port);
    return 0;
}

#ifndef FAKE_PARTIAL
EXPORT int32_t me4000DIOSetByte(int32_t board, int32_t port, int32_t value) {
    LogCall("me4000DIOSetByte(%d,%d,%d)", board, port, value);
    return 0;
}
#endif

EXPORT int32_t me4000CntWrite(int32_t board, int32_t counter, int32_t mode, int32_t value) {
    LogCall("me4000CntWrite(%d,%d,0x%x,%d)", board, counter, mode, value);
    return 0;
}

EXPORT int32_t me4000CntRead(int32_t board, int32_t counter, int32_t* value) {
    LogCall("me4000CntRead(%d,%d)", board, counter);
    *value = EnvValue("FAKE_ME_CNT", 0);
    return 0;
}
