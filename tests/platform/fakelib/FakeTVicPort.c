/* A port-access library with the first library's interface: 65536 ports kept in memory. */
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

static uint8_t ports[65536];
static int32_t opens;

EXPORT int OpenTVicPort(void) { return ++opens; }
EXPORT int CloseTVicPort(void) { return 1; }
EXPORT uint8_t ReadPort(uint16_t port) { return ports[port]; }
EXPORT uint16_t ReadPortW(uint16_t port) { return (uint16_t)(ports[port] | ports[(uint16_t)(port + 1)] << 8); }
EXPORT void WritePort(uint16_t port, uint8_t value) { ports[port] = value; }
EXPORT void WritePortW(uint16_t port, uint16_t value) {
    ports[port] = (uint8_t)value;
    ports[(uint16_t)(port + 1)] = (uint8_t)(value >> 8);
}
/* ReadPortL and WritePortL left out: the layer never calls them. */

EXPORT int32_t FakeTVic_Opens(void) { return opens; }
