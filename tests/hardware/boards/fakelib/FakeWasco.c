/* A stand-in for the Wasco library with two boards: 1 "WITIO-48-DIO" and 2 "OPTOIO-32" (with
   FAKE_WASCO_LONG_NAME set, board 2's block is its name without a zero byte, all 336 bytes).
   "wasco_openBoard" gives board n the handle 0x100 + n (it finds the board by the block's name).
   Reads answer FAKE_WASCO_IN. Every call is logged with its arguments. Built complete, without
   "wasco_writeAnalogOutEx" (FAKE_NO_ANALOG_EX) or without "wasco_outportW" (FAKE_NO_OUTPORTW). */
#include <string.h>

#include "hardware/framework/fakelib/FakeLibraryLog.h"

enum { kInfoSize = 336 };

static const char* kNames[] = {"WITIO-48-DIO", "OPTOIO-32"};

EXPORT int32_t wasco_getBoardInfo(int32_t board, uint8_t* info) {
    LogCall("wasco_getBoardInfo(%d)", board);
    if (board < 1 || board > 2) return 1;
    memset(info, 0, kInfoSize);
    if (board == 2 && getenv("FAKE_WASCO_LONG_NAME") != NULL) {
        memset(info, 'L', kInfoSize);
    } else {
        strcpy((char*)info, kNames[board - 1]);
    }
    return 0;
}

EXPORT int32_t wasco_openBoard(uint16_t* handle, uint8_t* info) {
    char name[kInfoSize + 1];
    memcpy(name, info, kInfoSize);
    name[kInfoSize] = 0;
    LogCall("wasco_openBoard(%s)", name);
    for (int i = 0; i < 2; ++i) {
        if (strcmp(name, kNames[i]) == 0) *handle = (uint16_t)(0x101 + i);
    }
    return 0;
}

EXPORT int32_t wasco_readAnalogInp(void) { return 0; }
EXPORT int32_t wasco_setChannelProperties(void) { return 0; }
EXPORT int32_t wasco_writeAnalogOut(void) { return 0; }
#ifndef FAKE_NO_ANALOG_EX
EXPORT int32_t wasco_writeAnalogOutEx(void) { return 0; }
#endif

EXPORT uint8_t wasco_inportB(uint16_t handle, uint32_t offset) {
    LogCall("wasco_inportB(0x%X,0x%X)", handle, offset);
    return (uint8_t)EnvValue("FAKE_WASCO_IN", 0);
}

EXPORT uint16_t wasco_inportW(uint16_t handle, uint32_t offset) {
    LogCall("wasco_inportW(0x%X,0x%X)", handle, offset);
    return (uint16_t)EnvValue("FAKE_WASCO_IN", 0);
}

EXPORT uint32_t wasco_inportD(uint16_t handle, uint32_t offset) {
    LogCall("wasco_inportD(0x%X,0x%X)", handle, offset);
    return (uint32_t)strtoul(getenv("FAKE_WASCO_IN") ? getenv("FAKE_WASCO_IN") : "0", NULL, 0);
}

EXPORT void wasco_outportB(uint16_t handle, uint32_t offset, uint8_t value) {
    LogCall("wasco_outportB(0x%X,0x%X,0x%X)", handle, offset, value);
}

#ifndef FAKE_NO_OUTPORTW
EXPORT void wasco_outportW(uint16_t handle, uint32_t offset, uint16_t value) {
    LogCall("wasco_outportW(0x%X,0x%X,0x%X)", handle, offset, value);
}
#endif

EXPORT void wasco_outportD(uint16_t handle, uint32_t offset, uint32_t value) {
    LogCall("wasco_outportD(0x%X,0x%X,0x%X)", handle, offset, value);
}
