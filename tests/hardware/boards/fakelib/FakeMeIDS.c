/* A stand-in for the Meilhaus IDS library, playing two devices from a table:
     device 0 "ME-4680is" (bus FAKE_IDS_BUS[0], default 0x1A0001):
       0 digital I/O, 24 channels, directions per byte (caps 2)
       1 analog input, 16 channels, four ranges
       2 analog output, 2 channels, a voltage and a current range
       3 digital output, 8 channels, selectable driver mode (caps 0x10)
       4 8254 counter, 3 channels, external and 1 MHz clocks (caps 8 | 2)
     device 1 "ME-1000" (bus FAKE_IDS_BUS[1], default 0x1A0002):
       0 interrupt, 1 channel
       1 a type the driver does not know, 2 channels
       2 digital I/O, 8 channels, directions per bit (caps 1)
       3 digital I/O, 32 channels, directions per 16 bits (caps 4)
   Every call is logged with its arguments. A query outside the table answers an error code and
   leaves its results untouched. An input entry of "meIOSingle" returns FAKE_IDS_IN[channel].
   Built complete, and without "meIOSingle" (FAKE_NO_SINGLE) or without "meIOIrgWait"
   (FAKE_NO_IRQ_WAIT). */
#include <string.h>

#include "hardware/framework/fakelib/FakeLibraryLog.h"

/* Answers device queries from constant tables: a device index leads to its subdevices, and a
   subdevice leads to its ranges. The query entries log first and then check the index, so a
   rejected query still appears in the log. Configuration and output calls are logged but change
   nothing, and inputs come from the environment on each call. The two conversion entries do real
   arithmetic on the limits passed to them and do not consult the tables. */
typedef struct {
    int32_t unit;
    double min, max;
    int32_t maxData;
} Range;

/* ranges is the length of the array at range; a subdevice without ranges has 0 and a null pointer,
   and the two must be changed together. */
typedef struct {
    int32_t type, subtype, channels, caps;
    int ranges;
    const Range* range;
} Sub;

typedef struct {
    const char* name;
    int subs;
    const Sub* sub;
} Device;

static const Range kAI[] = {{0x170001, -10, 10, 65535}, {0x170001, 0, 10, 65535},
                            {0x170001, -2.5, 2.5, 65535}, {0x170001, 0, 2.5, 65535}};
static const Range kAO[] = {{0x170001, -10, 10, 65535}, {0x170002, 0, 0.02, 4095}};

/* The position of a row is its subdevice index, so inserting a row renumbers those after it. */
static const Sub kDevice0[] = {{0x180003, 0x190001, 24, 2, 0, 0},
                               {0x180002, 0x190001, 16, 0, 4, kAI},
                               {0x180001, 0x190001, 2, 0, 2, kAO},
                               {0x180004, 0x190001, 8, 0x10, 0, 0},
                               {0x180006, 0x190003, 3, 0x0A, 0, 0}};
static const Sub kDevice1[] = {{0x180007, 0x190001, 1, 0, 0, 0},
                               {0x180099, 0x190001, 2, 0, 0, 0},
                               {0x180003, 0x190001, 8, 1, 0, 0},
                               {0x180003, 0x190001, 32, 4, 0, 0}};
/* The subdevice counts are written by hand and must equal the row counts of the two tables,
   because FindSub uses them as its bound. A third device would also need the limit of 1 raised in
   FindSub and the query entries, and the answer of meQueryNumberDevices. */
static const Device kDevices[] = {{"ME-4680is", 5, kDevice0}, {"ME-1000", 4, kDevice1}};

enum { kError = 1 };

/* Returns null for a device or subdevice outside the tables, including negative indices; callers
   turn that into kError before they write any result. */
static const Sub* FindSub(int32_t device, int32_t subdevice) {
    if (device < 0 || device > 1) return NULL;
    if (subdevice < 0 || subdevice >= kDevices[device].subs) return NULL;
    return &kDevices[device].sub[subdevice];
}

EXPORT int32_t meOpen(int32_t flags) {
    LogCall("meOpen(%d)", flags);
    return 0;
}

EXPORT int32_t meQueryNumberDevices(int32_t* number) {
    LogCall("meQueryNumberDevices");
    *number = 2;
    return 0;
}

EXPORT int32_t meQueryNameDevice(int32_t device, char* name, int32_t count, int32_t flags) {
    LogCall("meQueryNameDevice(%d,%d,%d)", device, count, flags);
    if (device < 0 || device > 1) return kError;
    /* strncpy writes a terminating zero only when count exceeds the name's length, so "ME-4680is"
       with its 9 characters needs a count of at least 10. A larger count fills the rest of the
       buffer with zeros. */
    strncpy(name, kDevices[device].name, (size_t)count);
    return 0;
}

EXPORT int32_t meQueryNumberSubdevices(int32_t device, int32_t* number) {
    LogCall("meQueryNumberSubdevices(%d)", device);
    if (device < 0 || device > 1) return kError;
    *number = kDevices[device].subs;
    return 0;
}

EXPORT int32_t meQuerySubdeviceType(int32_t device, int32_t subdevice, int32_t* type, int32_t* subtype) {
    LogCall("meQuerySubdeviceType(%d,%d)", device, subdevice);
    const Sub* s = FindSub(device, subdevice);
    if (s == NULL) return kError;
    *type = s->type;
    *subtype = s->subtype;
    return 0;
}

EXPORT int32_t meQueryNumberChannels(int32_t device, int32_t subdevice, int32_t* number) {
    LogCall("meQueryNumberChannels(%d,%d)", device, subdevice);
    const Sub* s = FindSub(device, subdevice);
    if (s == NULL) return kError;
    *number = s->channels;
    return 0;
}

EXPORT int32_t meQuerySubdeviceCaps(int32_t device, int32_t subdevice, int32_t* caps) {
    LogCall("meQuerySubdeviceCaps(%d,%d)", device, subdevice);
    const Sub* s = FindSub(device, subdevice);
    if (s == NULL) return kError;
    *caps = s->caps;
    return 0;
}

/* The unit is logged but does not filter: device 0, subdevice 2 answers 2 for any unit, and
   meQueryRangeInfo tells the unit of each range. */
EXPORT int32_t meQueryNumberRanges(int32_t device, int32_t subdevice, int32_t unit, int32_t* number) {
    LogCall("meQueryNumberRanges(%d,%d,0x%X)", device, subdevice, unit);
    const Sub* s = FindSub(device, subdevice);
    if (s == NULL) return kError;
    *number = s->ranges;
    return 0;
}

EXPORT int32_t meQueryRangeInfo(int32_t device, int32_t subdevice, int32_t range, int32_t* unit, double* min,
                                double* max, int32_t* maxData) {
    LogCall("meQueryRangeInfo(%d,%d,%d)", device, subdevice, range);
    const Sub* s = FindSub(device, subdevice);
    /* The range check also guards the null range pointer: with ranges at 0 every index is refused
       before the pointer is used. */
    if (s == NULL || range < 0 || range >= s->ranges) return kError;
    *unit = s->range[range].unit;
    *min = s->range[range].min;
    *max = s->range[range].max;
    *maxData = s->range[range].maxData;
    return 0;
}

EXPORT int32_t meQueryInfoDevice(int32_t device, int32_t* vendor, int32_t* deviceId, int32_t* serial,
                                 int32_t* busType, int32_t* busNo, int32_t* devNo, int32_t* funcNo,
                                 int32_t* plugged) {
    LogCall("meQueryInfoDevice(%d)", device);
    if (device < 0 || device > 1) return kError;
    /* A value of 0 counts as not given and selects the device's default bus type below, so a bus
       type of 0 cannot be simulated. */
    int32_t bus = EnvValue("FAKE_IDS_BUS", device);
    *vendor = 0x1402;
    *deviceId = device == 0 ? 0x4680 : 0x1000;
    *serial = 1234 + device;
    *busType = bus != 0 ? bus : (device == 0 ? 0x1A0001 : 0x1A0002);
    *busNo = 0;
    *devNo = device;
    *funcNo = 0;
    *plugged = 1;
    return 0;
}

/* The indices are not checked against the tables, so this succeeds for any device, subdevice and
   channel. */
EXPORT int32_t meIOSingleConfig(int32_t device, int32_t subdevice, int32_t channel, int32_t config, int32_t ref,
                                int32_t trigChan, int32_t trigType, int32_t trigEdge, int32_t flags) {
    LogCall("meIOSingleConfig(%d,%d,%d,0x%X,0x%X,0x%X,0x%X,%d,%d)", device, subdevice, channel, config, ref,
            trigChan, trigType, trigEdge, flags);
    return 0;
}

#ifndef FAKE_NO_SINGLE
/* Eight 32-bit fields without padding, 32 bytes per entry; the caller's array must have the same
   order and size. errorCode is left as the caller set it. */
typedef struct {
    int32_t device, subdevice, channel, dir, value, timeOut, flags, errorCode;
} Single;

/* Handles the entries in list order and writes one log line for the whole list. Inputs are filled
   in before their entry is formatted, so the line shows the value returned, not the one passed in. */
EXPORT int32_t meIOSingle(Single* list, int32_t count, int32_t flags) {
    char line[8192];
    size_t used = (size_t)snprintf(line, sizeof line, "meIOSingle(%d,%d)", count, flags);
    for (int32_t i = 0; i < count; ++i) {
        Single* e = &list[i];
        /* Only the channel selects the answer: channel 3 of two different subdevices reads the
           same value. */
        if (e->dir == 0xF0001) e->value = EnvValue("FAKE_IDS_IN", e->channel);
        /* snprintf returns the length it wanted to write, so used can pass the end of line. This
           test then stops further formatting, which keeps the remaining size from wrapping around;
           the log is cut short, but later inputs are still filled. */
        if (used < sizeof line) {
            used += (size_t)snprintf(line + used, sizeof line - used, " {%d,%d,%d,0x%X,%d,%d,%d}", e->device,
                                     e->subdevice, e->channel, e->dir, e->value, e->timeOut, e->flags);
        }
    }
    LogCall("%s", line);
    return 0;
}
#endif

EXPORT int32_t meIOResetSubdevice(int32_t device, int32_t subdevice, int32_t flags) {
    LogCall("meIOResetSubdevice(%d,%d,%d)", device, subdevice, flags);
    return 0;
}

/* Scales linearly, clamps to 0..maxData and rounds to the nearest step. For -10..10 with maxData
   65535, 0 V gives 32767.5, which becomes 32768, and 12 V is clamped to 65535. */
EXPORT int32_t meUtilityPhysicalToDigital(double min, double max, int32_t maxData, double physical,
                                          int32_t* digital) {
    LogCall("meUtilityPhysicalToDigital(%g,%g,%d,%g)", min, max, maxData, physical);
    /* An empty or reversed span is refused, since equal limits would divide by zero. */
    if (max <= min) return kError;
    double d = (physical - min) / (max - min) * maxData;
    if (d < 0) d = 0;
    if (d > maxData) d = maxData;
    *digital = (int32_t)(d + 0.5);
    return 0;
}

/* The inverse scaling, without clamping: for -10..10 and 65535, digit 32768 gives about 0.00015 V,
   not exactly 0, because of the rounding in meUtilityPhysicalToDigital. moduleType and refValue
   are only logged. */
EXPORT int32_t meUtilityDigitalToPhysical(double min, double max, int32_t maxData, int32_t digital,
                                          int32_t moduleType, double refValue, double* physical) {
    LogCall("meUtilityDigitalToPhysical(%g,%g,%d,%d,%d,%g)", min, max, maxData, digital, moduleType, refValue);
    if (maxData <= 0) return kError;
    *physical = min + (max - min) * digital / maxData;
    return 0;
}

#ifndef FAKE_NO_IRQ_WAIT
/* Returns at once instead of blocking, so a caller that loops on it gets no pause here. */
EXPORT int32_t meIOIrgWait(void) {
    LogCall("meIOIrgWait");
    return 0;
}
#endif

/* The entries no driver calls; present so that the loader finds them. */
#define UNCALLED(name) \
    EXPORT int32_t name(void) { \
        LogCall(#name); \
        return 0; \
    }
/* The macro turns the name into the logged text, so an unexpected call is visible in the log,
   though without its arguments. */
UNCALLED(meClose)
UNCALLED(meLockDriver)
UNCALLED(meLockDevice)
UNCALLED(meLockSubdevice)
UNCALLED(meErrorGetLastMessage)
UNCALLED(meErrorGetMessage)
UNCALLED(meErrorSetdefaultProc)
UNCALLED(meErrorSetUserProc)
UNCALLED(meIOIrqSetCallback)
UNCALLED(meIOIrqStart)
UNCALLED(meIOIrqStop)
UNCALLED(meIOResetDevice)
UNCALLED(meIOFrequencyToTicks)
UNCALLED(meIOStreamConfig)
UNCALLED(meIOStreamRead)
UNCALLED(meIOStreamWrite)
UNCALLED(meIOStreamStart)
UNCALLED(meIOStreamStop)
UNCALLED(meIOStreamStatus)
UNCALLED(meIOStreamSetCallbacks)
UNCALLED(meIOTimetoTicks)
UNCALLED(meQueryDescriptionDevice)
UNCALLED(meQueryNameDeviceDriver)
UNCALLED(meQueryRangeByMinMax)
UNCALLED(meQuerySubdeviceByType)
UNCALLED(meQueryDeviceCapsArgs)
UNCALLED(meQueryVersionLibrary)
UNCALLED(meQueryVersionMainDriver)
UNCALLED(meQueryVersionDeviceDriver)
UNCALLED(meUtilityExtractValues)
UNCALLED(meUtilityDigitalToPhysicalV)
UNCALLED(meUtilityPhysicalToDigitalV)
UNCALLED(meUtilityPWMStart)
UNCALLED(meUtilityPWMStop)
