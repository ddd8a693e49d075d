/* A stand-in for LabJack's UD library: exports its six names, logs every call with its arguments
   (values with 17 significant digits, so a log line shows exactly what was passed; a value passed
   by pointer is logged as it arrives) and answers GetResult from FAKE_LJ_RESULTS, a list of
   "iotype:channel=value" separated by ";" (a pair not listed leaves the value untouched).
   OpenLabJack hands out the handle in FAKE_LJ_HANDLE (default 7). Built complete and without
   GetResult (FAKE_NO_GETRESULT). */
#include <string.h>

#include "hardware/framework/fakelib/FakeLibraryLog.h"

#ifndef FAKE_NO_GETRESULT
static int LookUp(int32_t ioType, int32_t channel, double* value) {
    const char* text = getenv("FAKE_LJ_RESULTS");
    while (text != NULL && *text != 0) {
        char* end = NULL;
        const long io = strtol(text, &end, 10);
        if (*end != ':') return 0;
        const long ch = strtol(end + 1, &end, 10);
        if (*end != '=') return 0;
        const double v = strtod(end + 1, &end);
        if (io == ioType && ch == channel) {
            *value = v;
            return 1;
        }
        text = strchr(end, ';');
        if (text != NULL) ++text;
    }
    return 0;
}
#endif

EXPORT int32_t OpenLabJack(int32_t deviceType, int32_t connectionType, const char* address, int32_t firstFound,
                           int32_t* handle) {
    LogCall("OpenLabJack(%d,%d,\"%s\",%d,*h=%d)", deviceType, connectionType, address, firstFound, *handle);
    const char* text = getenv("FAKE_LJ_HANDLE");
    *handle = text != NULL ? (int32_t)strtol(text, NULL, 10) : 7;
    return 0;
}

EXPORT int32_t AddRequest(int32_t handle, int32_t ioType, int32_t channel, double value, int32_t x1,
                          double userData) {
    LogCall("AddRequest(%d,%d,%d,%.17g,%d,%.17g)", handle, ioType, channel, value, x1, userData);
    return 0;
}

EXPORT int32_t GoOne(int32_t handle) {
    LogCall("GoOne(%d)", handle);
    return 0;
}

#ifndef FAKE_NO_GETRESULT
EXPORT int32_t GetResult(int32_t handle, int32_t ioType, int32_t channel, double* value) {
    LogCall("GetResult(%d,%d,%d,*v=%.17g)", handle, ioType, channel, *value);
    LookUp(ioType, channel, value);
    return 0;
}
#endif

EXPORT int32_t ePut(int32_t handle, int32_t ioType, int32_t channel, double value, int32_t x1) {
    LogCall("ePut(%d,%d,%d,%.17g,%d)", handle, ioType, channel, value, x1);
    return 0;
}

EXPORT int32_t eGet(int32_t handle, int32_t ioType, int32_t channel, double* value, int32_t x1) {
    LogCall("eGet(%d,%d,%d,*v=%.17g,%d)", handle, ioType, channel, *value, x1);
    return 0;
}
