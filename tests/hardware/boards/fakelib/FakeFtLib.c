/* A stand-in for the fischertechnik ROBO Interface library. Variants: complete; with the other
   names of the two entries that have two (FAKE_OTHER_NAMES); answering no transfer area
   (FAKE_NULL_AREA); without CloseFtDevice (FAKE_NO_CLOSE). Handles are 100 + the device index
   (none for a negative index, which does not open). GetAnzFtUsbDevice answers FAKE_FT_NUM. The
   transfer area belongs to the library; tests reach it through FakeFtArea. */
#include <stdint.h>

#include "hardware/framework/fakelib/FakeLibraryLog.h"

__attribute__((constructor)) static void Loaded(void) { LogCall("FT load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("FT unload"); }

static uint8_t g_area[256];

static long Number(void* h) { return (long)(intptr_t)h; }

EXPORT uint8_t* FakeFtArea(void) { return g_area; }

EXPORT void InitFtLib(void) { LogCall("FT InitFtLib()"); }
EXPORT void CloseFtLib(void) { LogCall("FT CloseFtLib()"); }
EXPORT void InitFtUsbDeviceList(void) { LogCall("FT InitFtUsbDeviceList()"); }
#ifdef FAKE_OTHER_NAMES
EXPORT int32_t GetNumFtUsbDevice(void) {
    LogCall("FT GetNumFtUsbDevice()");
#else
EXPORT int32_t GetAnzFtUsbDevice(void) {
    LogCall("FT GetAnzFtUsbDevice()");
#endif
    return EnvValue("FAKE_FT_NUM", 0);
}
EXPORT void* GetFtUsbDeviceHandle(int32_t index) {
    LogCall("FT GetFtUsbDeviceHandle(%d)", index);
    return index < 0 ? (void*)0 : (void*)(intptr_t)(100 + index);
}
EXPORT int32_t OpenFtUsbDevice(void* h) {
    LogCall("FT OpenFtUsbDevice(%ld)", Number(h));
    return h == 0 ? 5 : 0;
}
#ifndef FAKE_NO_CLOSE
EXPORT void CloseFtDevice(void* h) { LogCall("FT CloseFtDevice(%ld)", Number(h)); }
#endif
EXPORT void StartFtTransferArea(void* h, void* notification) {
    LogCall("FT StartFtTransferArea(%ld,%ld)", Number(h), Number(notification));
}
EXPORT void StopFtTransferArea(void* h) { LogCall("FT StopFtTransferArea(%ld)", Number(h)); }
EXPORT uint8_t* GetFtTransferAreaAddress(void* h) {
    LogCall("FT GetFtTransferAreaAddress(%ld)", Number(h));
#ifdef FAKE_NULL_AREA
    return 0;
#else
    return g_area;
#endif
}
/* As libroboint's ftlib.h declares it: "#define DWORD long int", every setting a DWORD. The
   caller's values show whole only when each arrives as a full long (the last two pass on the
   stack, where a 32-bit argument leaves the upper half of its slot undefined). */
#define DWORD long int
#ifdef FAKE_OTHER_NAMES
EXPORT long int SetFtDistanceSensorMode(void* hFt, DWORD dwMode, DWORD dwTol1, DWORD dwTol2, DWORD dwLevel1,
                                        DWORD dwLevel2, DWORD dwRepeat1, DWORD dwRepeat2) {
    LogCall("FT SetFtDistanceSensorMode(%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld)", Number(hFt), dwMode, dwTol1, dwTol2,
            dwLevel1, dwLevel2, dwRepeat1, dwRepeat2);
    return 0;
}
#else
EXPORT long int SetDistanceSensorMode(void* hFt, DWORD dwMode, DWORD dwTol1, DWORD dwTol2, DWORD dwLevel1,
                                      DWORD dwLevel2, DWORD dwRepeat1, DWORD dwRepeat2) {
    LogCall("FT SetDistanceSensorMode(%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld)", Number(hFt), dwMode, dwTol1, dwTol2,
            dwLevel1, dwLevel2, dwRepeat1, dwRepeat2);
    return 0;
}
#endif
EXPORT const char* GetFtLongNameStrg(void* h) {
    LogCall("FT GetFtLongNameStrg(%ld)", Number(h));
    return Number(h) == 100 ? "ROBO Interface" : "ROBO I/O Extension";
}
