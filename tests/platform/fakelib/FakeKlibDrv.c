/* A port-access library with the second library's interface. It hands out one handle, and only
   when asked for the expected driver and device names; port reads answer the port's low byte
   exclusive-or 0x5A through that handle and 0xEE through any other. */
#include <stdint.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static char token;
#define HANDLE ((void*)&token)

static uint8_t ports[65536];
static int32_t opens, closes;

EXPORT void* OpenTVicHW32(void* handle, const char* driver, const char* device) {
    ++opens;
    if (handle != 0 || strcmp(driver, "KLibDrv") != 0 || strcmp(device, "KLibDevice0") != 0) return 0;
    return HANDLE;
}
EXPORT void CloseTVicHW32(void* handle) {
    if (handle == HANDLE) ++closes;
}
EXPORT uint8_t GetPortByte(void* handle, uint16_t port) {
    if (handle != HANDLE) return 0xEE;
    return ports[port] ? ports[port] : (uint8_t)(port ^ 0x5A);
}
EXPORT void SetPortByte(void* handle, uint16_t port, uint8_t value) {
    if (handle == HANDLE) ports[port] = value;
}
EXPORT uint16_t GetPortWord(void* handle, uint16_t port) {
    return handle == HANDLE ? (uint16_t)(GetPortByte(handle, port) | GetPortByte(handle, (uint16_t)(port + 1)) << 8) : 0xEEEE;
}
EXPORT void SetPortWord(void* handle, uint16_t port, uint16_t value) {
    SetPortByte(handle, port, (uint8_t)value);
    SetPortByte(handle, (uint16_t)(port + 1), (uint8_t)(value >> 8));
}

EXPORT int32_t FakeKlib_Opens(void) { return opens; }
EXPORT int32_t FakeKlib_Closes(void) { return closes; }
