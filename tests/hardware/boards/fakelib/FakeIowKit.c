/* A stand-in for the IO-Warrior library. Built complete and without IowKitReadNonBlocking
   (FAKE_NO_READ). Handles are small numbers: 256 for IowKitOpenDevice, 512 + n for device n.
   IowKitGetNumDevs answers FAKE_IOW_NUM, IowKitGetProductId FAKE_IOW_PID; IowKitReadNonBlocking
   answers the bytes listed in FAKE_IOW_REPORT (as many as listed, at most the length asked; none
   while it is unset). */
#include <stdint.h>
#include <string.h>

#include "hardware/framework/fakelib/FakeLibraryLog.h"

__attribute__((constructor)) static void Loaded(void) { LogCall("IOW load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("IOW unload"); }

static unsigned long HandleNumber(void* h) { return (unsigned long)(uintptr_t)h; }

static void HexBytes(char* out, const char* report, unsigned long length) {
    out[0] = 0;
    for (unsigned long i = 0; i < length && i < 16; ++i) {
        char byte[4];
        snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", (unsigned)(unsigned char)report[i]);
        strcat(out, byte);
    }
}

EXPORT void* IowKitOpenDevice(void) {
    LogCall("IOW IowKitOpenDevice()");
    return (void*)(uintptr_t)256;
}
EXPORT void IowKitCloseDevice(void* h) { LogCall("IOW IowKitCloseDevice(%lu)", HandleNumber(h)); }
EXPORT unsigned long IowKitGetNumDevs(void) {
    LogCall("IOW IowKitGetNumDevs()");
    return (unsigned long)EnvValue("FAKE_IOW_NUM", 0);
}
EXPORT void* IowKitGetDeviceHandle(unsigned long n) {
    LogCall("IOW IowKitGetDeviceHandle(%lu)", n);
    return (void*)(uintptr_t)(512 + n);
}
EXPORT unsigned long IowKitGetProductId(void* h) {
    LogCall("IOW IowKitGetProductId(%lu)", HandleNumber(h));
    return (unsigned long)EnvValue("FAKE_IOW_PID", 0);
}
EXPORT int IowKitSetTimeout(void* h, unsigned long ms) {
    LogCall("IOW IowKitSetTimeout(%lu,%lu)", HandleNumber(h), ms);
    return 1;
}
EXPORT unsigned long IowKitWrite(void* h, unsigned long pipe, char* report, unsigned long length) {
    char bytes[64];
    HexBytes(bytes, report, length);
    LogCall("IOW IowKitWrite(%lu,%lu,%s)", HandleNumber(h), pipe, bytes);
    return length;
}
#ifndef FAKE_NO_READ
EXPORT unsigned long IowKitReadNonBlocking(void* h, unsigned long pipe, char* report, unsigned long length) {
    LogCall("IOW IowKitReadNonBlocking(%lu,%lu,%lu)", HandleNumber(h), pipe, length);
    const char* text = getenv("FAKE_IOW_REPORT");
    if (text == NULL) return 0;
    unsigned long count = 1;
    for (const char* c = text; *c; ++c) count += *c == ',';
    if (count > length) count = length;
    for (unsigned long i = 0; i < count; ++i) report[i] = (char)EnvValue("FAKE_IOW_REPORT", (int)i);
    return count;
}
#endif
/* Entries no driver calls. */
EXPORT unsigned long IowKitVersion(void) { return 0; }
