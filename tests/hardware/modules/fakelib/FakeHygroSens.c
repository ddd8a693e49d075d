/* A stand-in for the HYGROSENS board libraries, built once per library: FAKE_NAME is the name the
   calls are logged with ("USB8IO", "USB32IO", "USB8IOADD"); FAKE_PB_BYTE, FAKE_BLOCKS and FAKE_I2C
   add the board's own entries; FAKE_NO_ERROR leaves GetDeviceError out.
   The boards: FAKE_HYGRO_IDS lists the identification OpenDevice answers for index 0, 1, ...; an
   index beyond the list, or with identification 0, has no board (GetDeviceError answers 1).
   FAKE_HYGRO_IN is the input byte, FAKE_HYGRO_BLOCK the bytes of a block read, FAKE_HYGRO_I2C the
   bytes of an I2C read. */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

#define FAKE_TEXT(x) #x
#define FAKE_STRING(x) FAKE_TEXT(x)
#define FAKE_LIBRARY FAKE_STRING(FAKE_NAME)

__attribute__((constructor)) static void Loaded(void) { LogCall("%s load", FAKE_LIBRARY); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("%s unload", FAKE_LIBRARY); }

static int32_t BoardId(int index) { return EnvValue("FAKE_HYGRO_IDS", index); }

__attribute__((unused)) static void LogBytes(const char* call, int index, int address, const uint8_t* buffer, int32_t count) {
    char text[256];
    int at = 0;
    for (int32_t i = 0; i < count && at < 200; ++i) at += snprintf(text + at, sizeof(text) - at, " %02X", buffer[i]);
    text[at] = 0;
    LogCall("%s %s(%d,%02X,%d):%s", FAKE_LIBRARY, call, index, address, count, text);
}

__attribute__((unused)) static void FillBytes(const char* variable, uint8_t* buffer, int32_t count) {
    for (int32_t i = 0; i < count; ++i) buffer[i] = (uint8_t)EnvValue(variable, i);
}

EXPORT uint16_t OpenDevice(uint8_t index, const char* driver, int32_t a, int32_t b) {
    LogCall("%s OpenDevice(%d,%s,%d,%d)", FAKE_LIBRARY, index, driver, a, b);
    return (uint16_t)BoardId(index);
}

EXPORT void CloseDevice(uint8_t index) { LogCall("%s CloseDevice(%d)", FAKE_LIBRARY, index); }

EXPORT void SetDeviceEnabled(uint8_t index, int32_t enabled) {
    LogCall("%s SetDeviceEnabled(%d,%d)", FAKE_LIBRARY, index, enabled);
}

EXPORT void SetDeviceDisabled(uint8_t index) { LogCall("%s SetDeviceDisabled(%d)", FAKE_LIBRARY, index); }

#ifndef FAKE_NO_ERROR
EXPORT int32_t GetDeviceError(uint8_t index) {
    LogCall("%s GetDeviceError(%d)", FAKE_LIBRARY, index);
    return BoardId(index) != 0 ? 0 : 1;
}
#endif

#ifdef FAKE_PB_BYTE
EXPORT uint8_t PB_ReadByte(uint8_t index, uint8_t outputs) {
    LogCall("%s PB_ReadByte(%d,%02X)", FAKE_LIBRARY, index, outputs);
    return (uint8_t)EnvValue("FAKE_HYGRO_IN", 0);
}
#endif

#ifdef FAKE_BLOCKS
EXPORT void PB_WriteBlockInc(uint8_t index, int32_t address, uint8_t* buffer, int32_t count) {
    LogBytes("PB_WriteBlockInc", index, address, buffer, count);
}

EXPORT void PB_ReadBlockInc(uint8_t index, int32_t address, uint8_t* buffer, int32_t count) {
    FillBytes("FAKE_HYGRO_BLOCK", buffer, count);
    LogCall("%s PB_ReadBlockInc(%d,%02X,%d)", FAKE_LIBRARY, index, address, count);
}
#endif

#ifdef FAKE_I2C
EXPORT void I2C_ReadBlock(uint8_t index, uint8_t address, uint8_t* buffer, int32_t count) {
    FillBytes("FAKE_HYGRO_I2C", buffer, count);
    LogCall("%s I2C_ReadBlock(%d,%02X,%d)", FAKE_LIBRARY, index, address, count);
}

EXPORT void I2C_WriteBlock(uint8_t index, uint8_t address, uint8_t* buffer, int32_t count) {
    LogBytes("I2C_WriteBlock", index, address, buffer, count);
}
#endif
