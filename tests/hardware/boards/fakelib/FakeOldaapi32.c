/* A stand-in for the Data Translation Open Layers library with two boards, "DT9812(00)" (device
   handle 0x11) and "DT3010(00)" (0x12); FAKE_OLDA_LONG_NAME adds a third whose name is 300
   characters long. A subsystem's handle is 0x1000 + 0x100 * type + element. Its subsystems report
   FAKE_OLDA_BITS bits (default 12) and the encoding FAKE_OLDA_ENCODING (default 201, two's
   complement); ranges read back as they were set, except that with FAKE_OLDA_NO_CHANNEL_RANGE
   "olDaGetChannelRange" fails. Single values read answer FAKE_OLDA_IN[channel], events
   FAKE_OLDA_EVENTS. Every call is logged with its arguments. Built complete, without the two
   channel-list entries (FAKE_NO_CHANNEL_LIST) and without "olDaReadEvents" (FAKE_NO_READ_EVENTS). */
#include <string.h>

#include "hardware/framework/fakelib/FakeLibraryLog.h"

/* Acts as a small driver: boards are listed through a callback, a board name is exchanged for a
   device handle, and that handle is used to ask for a subsystem handle. Handles are plain computed
   numbers, with no record of what is open, so later calls accept any handle. Only ranges are
   remembered, in static variables shared by all subsystems; readings, encoding and resolution come
   from the environment at each call. */
typedef int32_t (*BoardProc)(const char*, const char*, void*);

static const char* kBoards[] = {"DT9812(00)", "DT3010(00)"};
/* One pair for the whole library: a range set through one subsystem handle is what olDaGetRange
   reports for any other. olDaTerminate does not reset it. */
static double g_max = 10, g_min = -10;
/* Indexed by channel alone, not by subsystem; a channel never set reads back as 0 and 0. */
static double g_chMax[64], g_chMin[64];

/* Tests for presence first, so a variable set to 0 yields 0 and only an absent one yields the
   fallback. */
static int32_t EnvOr(const char* name, int32_t fallback) { return getenv(name) ? EnvValue(name, 0) : fallback; }

/* A callback result of 0 ends the listing early, and the call still reports success. The first two
   names must match kBoards, or olDaInitialize will not find them. */
EXPORT int32_t olDaEnumBoards(BoardProc proc, void* context) {
    LogCall("olDaEnumBoards");
    if (!proc("DT9812(00)", "Dt9812", context)) return 0;
    if (!proc("DT3010(00)", "Dt3010", context)) return 0;
    if (getenv("FAKE_OLDA_LONG_NAME")) {
        /* The long name lives on the stack, so its pointer is valid only during the callback.
           olDaInitialize does not know this name and answers 1 for it. */
        char name[301];
        memset(name, 'N', 300);
        name[300] = 0;
        proc(name, "Long", context);
    }
    return 0;
}

EXPORT int32_t olDaInitialize(const char* name, uint32_t* device) {
    LogCall("olDaInitialize(%s)", name);
    for (int i = 0; i < 2; ++i) {
        if (strcmp(name, kBoards[i]) == 0) {
            *device = 0x11 + (uint32_t)i;
            return 0;
        }
    }
    return 1;
}

EXPORT int32_t olDaTerminate(uint32_t device) {
    LogCall("olDaTerminate(0x%X)", device);
    return 0;
}

/* The device is not part of the handle, so both boards get equal handles for the same type and
   element: type 2, element 1 gives 0x1201. */
EXPORT int32_t olDaGetDASS(uint32_t device, uint32_t type, uint32_t element, uint32_t* subsystem) {
    LogCall("olDaGetDASS(0x%X,%u,%u)", device, type, element);
    *subsystem = 0x1000 + 0x100 * type + element;
    return 0;
}

EXPORT int32_t olDaReleaseDASS(uint32_t h) {
    LogCall("olDaReleaseDASS(0x%X)", h);
    return 0;
}

EXPORT int32_t olDaGetSingleValue(uint32_t h, int32_t* value, uint32_t channel, double gain) {
    LogCall("olDaGetSingleValue(0x%X,%u,%g)", h, channel, gain);
    *value = EnvValue("FAKE_OLDA_IN", (int)channel);
    return 0;
}

/* The value is logged in hexadecimal as 32 bits, so -1 appears as 0xFFFFFFFF. */
EXPORT int32_t olDaPutSingleValue(uint32_t h, int32_t value, uint32_t channel, double gain) {
    LogCall("olDaPutSingleValue(0x%X,0x%X,%u,%g)", h, value, channel, gain);
    return 0;
}

EXPORT int32_t olDaSetDataFlow(uint32_t h, uint32_t flow) {
    LogCall("olDaSetDataFlow(0x%X,%u)", h, flow);
    return 0;
}

EXPORT int32_t olDaConfig(uint32_t h) {
    LogCall("olDaConfig(0x%X)", h);
    return 0;
}

#ifndef FAKE_NO_CHANNEL_LIST
/* These two report success without writing a log line. */
EXPORT int32_t olDaSetChannelListEntry(uint32_t h, uint32_t entry, uint32_t channel) { return 0; }
EXPORT int32_t olDaSetChannelListSize(uint32_t h, uint32_t size) { return 0; }
#endif

EXPORT int32_t olDaSetRange(uint32_t h, double maximum, double minimum) {
    LogCall("olDaSetRange(0x%X,%g,%g)", h, maximum, minimum);
    g_max = maximum;
    g_min = minimum;
    return 0;
}

EXPORT int32_t olDaGetRange(uint32_t h, double* maximum, double* minimum) {
    LogCall("olDaGetRange(0x%X)", h);
    *maximum = g_max;
    *minimum = g_min;
    return 0;
}

EXPORT int32_t olDaSetChannelRange(uint32_t h, uint32_t channel, double maximum, double minimum) {
    LogCall("olDaSetChannelRange(0x%X,%u,%g,%g)", h, channel, maximum, minimum);
    /* A channel of 64 or more is dropped but still reported as success; olDaGetChannelRange then
       fails for it. */
    if (channel < 64) {
        g_chMax[channel] = maximum;
        g_chMin[channel] = minimum;
    }
    return 0;
}

EXPORT int32_t olDaGetChannelRange(uint32_t h, uint32_t channel, double* maximum, double* minimum) {
    LogCall("olDaGetChannelRange(0x%X,%u)", h, channel);
    /* On failure the caller's maximum and minimum stay untouched. */
    if (getenv("FAKE_OLDA_NO_CHANNEL_RANGE") || channel >= 64) return 1;
    *maximum = g_chMax[channel];
    *minimum = g_chMin[channel];
    return 0;
}

EXPORT int32_t olDaSetChannelType(uint32_t h, uint32_t type) {
    LogCall("olDaSetChannelType(0x%X,%u)", h, type);
    return 0;
}

/* Answers 100 whatever was passed to olDaSetChannelType. */
EXPORT int32_t olDaGetChannelType(uint32_t h, uint32_t* type) {
    LogCall("olDaGetChannelType(0x%X)", h);
    *type = 100;
    return 0;
}

EXPORT int32_t olDaGetEncoding(uint32_t h, uint32_t* encoding) {
    LogCall("olDaGetEncoding(0x%X)", h);
    *encoding = (uint32_t)EnvOr("FAKE_OLDA_ENCODING", 201);
    return 0;
}

EXPORT int32_t olDaGetResolution(uint32_t h, uint32_t* bits) {
    LogCall("olDaGetResolution(0x%X)", h);
    *bits = (uint32_t)EnvOr("FAKE_OLDA_BITS", 12);
    return 0;
}

#define SETTER(name)                                  \
    EXPORT int32_t name(uint32_t h, uint32_t code) {  \
        LogCall(#name "(0x%X,%u)", h, code);          \
        return 0;                                     \
    }
/* The macro joins the entry's name with the format text, so this one logs
   "olDaSetCTMode(0x...,...)". */
SETTER(olDaSetCTMode)
SETTER(olDaSetClockSource)
SETTER(olDaSetGateType)
SETTER(olDaSetCascadeMode)
SETTER(olDaSetPulseType)
SETTER(olDaSetMeasureStartEdge)
SETTER(olDaSetMeasureStopEdge)

EXPORT int32_t olDaSetClockFrequency(uint32_t h, double frequency) {
    LogCall("olDaSetClockFrequency(0x%X,%g)", h, frequency);
    return 0;
}

EXPORT int32_t olDaSetPulseWidth(uint32_t h, double width) {
    LogCall("olDaSetPulseWidth(0x%X,%g)", h, width);
    return 0;
}

#ifndef FAKE_NO_READ_EVENTS
/* Base 0 lets the variable be decimal or 0x hexadecimal, and the unsigned parse allows counts
   above 2147483647. The answer does not depend on olDaStart or olDaStop. */
EXPORT int32_t olDaReadEvents(uint32_t h, uint32_t* count) {
    LogCall("olDaReadEvents(0x%X)", h);
    *count = (uint32_t)strtoul(getenv("FAKE_OLDA_EVENTS") ? getenv("FAKE_OLDA_EVENTS") : "0", NULL, 0);
    return 0;
}
#endif

EXPORT int32_t olDaStart(uint32_t h) {
    LogCall("olDaStart(0x%X)", h);
    return 0;
}

EXPORT int32_t olDaStop(uint32_t h) {
    LogCall("olDaStop(0x%X)", h);
    return 0;
}
