/* A stand-in for the K8055 board's library, written from the declarations the Linux library
   libk8055 publishes in its header (numbers as `long`, read values through `long*`, an `int`
   status where the Windows library returns nothing): a binding of other widths writes or reads
   past its variables here. Built three times: complete, without SetCounterDebounceTime
   (FAKE_NO_DEBOUNCE) and without ResetCounter (FAKE_NO_RESET); built once more under the Linux
   file name, and once with the address checker for the width test. */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

#ifdef FAKE_CHECK_WIDTH
/* Built with the address checker: a store through a caller's pointer first asks the checker whether
   the whole `long` there belongs to the caller (its own check of an 8-byte store looks at the first
   byte's 8-byte cell only, so a `long` laid over the end of a 4-byte variable would pass). */
#include <sanitizer/asan_interface.h>
#define STORE(pointer, value)                                                \
    do {                                                                     \
        if (__asan_region_is_poisoned((void*)(pointer), sizeof *(pointer))) { \
            __asan_describe_address((void*)(pointer));                       \
            fprintf(stderr, "K8055 stand-in: a long stored past the caller's variable\n"); \
            abort();                                                         \
        }                                                                    \
        *(pointer) = (value);                                                \
    } while (0)
#else
#define STORE(pointer, value) (*(pointer) = (value))
#endif

__attribute__((constructor)) static void Loaded(void) { LogCall("K8055 load"); }
__attribute__((destructor)) static void Unloaded(void) { LogCall("K8055 unload"); }

EXPORT int OpenDevice(long board_address) {
    LogCall("K8055 OpenDevice(%ld)", board_address);
    return (int)board_address;
}

EXPORT int CloseDevice(void) {
    LogCall("K8055 CloseDevice()");
    return 0;
}

EXPORT int ReadAllAnalog(long* data1, long* data2) {
    LogCall("K8055 ReadAllAnalog()");
    STORE(data1, EnvValue("FAKE_K8055_AI", 0));
    STORE(data2, EnvValue("FAKE_K8055_AI", 1));
    return 0;
}

EXPORT long ReadAllDigital(void) {
    LogCall("K8055 ReadAllDigital()");
    return EnvValue("FAKE_K8055_DI", 0);
}

EXPORT int OutputAllAnalog(long data1, long data2) {
    LogCall("K8055 OutputAllAnalog(%ld,%ld)", data1, data2);
    return 0;
}

EXPORT int WriteAllDigital(long data) {
    LogCall("K8055 WriteAllDigital(%ld)", data);
    return 0;
}

EXPORT long ReadCounter(long counterno) {
    LogCall("K8055 ReadCounter(%ld)", counterno);
    return EnvValue("FAKE_K8055_C", (int)counterno - 1);
}

#ifndef FAKE_NO_RESET
EXPORT int ResetCounter(long counternr) {
    LogCall("K8055 ResetCounter(%ld)", counternr);
    return 0;
}
#endif

#ifndef FAKE_NO_DEBOUNCE
EXPORT int SetCounterDebounceTime(long counterno, long debouncetime) {
    LogCall("K8055 SetCounterDebounceTime(%ld,%ld)", counterno, debouncetime);
    return 0;
}
#endif
