/* A stand-in for the Universal Library: exports its 23 names, logs every call with its arguments
   and answers readings from environment variables (comma-separated lists):
     FAKE_CB_AIN   counts per analog channel        FAKE_CB_DIN  values of ports 10, 11, 12, 13
     FAKE_CB_DBIT  levels of lines 0..7              FAKE_CB_CNT  the counter
     FAKE_CB_TIN   temperatures per channel (x100)   FAKE_CB_VIN  volts per channel (x1000)
   cbToEngUnits gives counts / 1000 volts, cbFromEngUnits volts x 100 counts.
   Built complete, without cbGetStatus (FAKE_NO_GETSTATUS) and without cbTIn (FAKE_NO_TIN). */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

/* A constructor runs while the library is being loaded, before any entry can be called through it,
   so this line precedes the calls of that load in the log. */
__attribute__((constructor)) static void Loaded(void) { LogCall("cbw load"); }
/* Runs when the library really leaves the process, at the last close of its handle or at process
   exit, not at each close. */
__attribute__((destructor)) static void Unloaded(void) { LogCall("cbw unload"); }

/* The setting is logged and not stored, so it changes no later answer; 0 is the library's code for
   no error. */
EXPORT int32_t cbSetConfig(int32_t info, int32_t board, int32_t dev, int32_t item, int32_t value) {
    LogCall("cbSetConfig(%d,%d,%d,%d,%d)", info, board, dev, item, value);
    return 0;
}

/* The channel picks the list entry, counted from 0: with FAKE_CB_AIN "100,200", channel 1 reads
   200. The range is logged but does not scale the counts. */
EXPORT int32_t cbAIn(int32_t board, int32_t channel, int32_t range, uint16_t* counts) {
    LogCall("cbAIn(%d,%d,%d)", board, channel, range);
    *counts = (uint16_t)EnvValue("FAKE_CB_AIN", channel);
    return 0;
}

/* The list holds whole thousandths, so an entry of 2500 reads as 2.5 volts. */
EXPORT int32_t cbVIn(int32_t board, int32_t channel, int32_t range, float* volts, int32_t options) {
    LogCall("cbVIn(%d,%d,%d,%d)", board, channel, range, options);
    *volts = (float)EnvValue("FAKE_CB_VIN", channel) / 1000.0f;
    return 0;
}

/* The counts end in the log; cbAIn does not read them back. */
EXPORT int32_t cbAOut(int32_t board, int32_t channel, int32_t range, int32_t counts) {
    LogCall("cbAOut(%d,%d,%d,%d)", board, channel, range, counts);
    return 0;
}

/* Only the bit picks the level, so the same bit of two port types reads alike. */
EXPORT int32_t cbDBitIn(int32_t board, int32_t type, int32_t bit, uint16_t* value) {
    LogCall("cbDBitIn(%d,%d,%d)", board, type, bit);
    *value = (uint16_t)EnvValue("FAKE_CB_DBIT", bit);
    return 0;
}

EXPORT int32_t cbDBitOut(int32_t board, int32_t type, int32_t bit, int32_t value) {
    LogCall("cbDBitOut(%d,%d,%d,%d)", board, type, bit, value);
    return 0;
}

EXPORT int32_t cbDConfigBit(int32_t board, int32_t type, int32_t bit, int32_t direction) {
    LogCall("cbDConfigBit(%d,%d,%d,%d)", board, type, bit, direction);
    return 0;
}

EXPORT int32_t cbDConfigPort(int32_t board, int32_t port, int32_t direction) {
    LogCall("cbDConfigPort(%d,%d,%d)", board, port, direction);
    return 0;
}

/* Port numbers start at 10 and list entries at 0, hence the subtraction: port 12 reads the third
   entry. */
EXPORT int32_t cbDIn(int32_t board, int32_t port, uint16_t* value) {
    LogCall("cbDIn(%d,%d)", board, port);
    *value = (uint16_t)EnvValue("FAKE_CB_DIN", port - 10);
    return 0;
}

EXPORT int32_t cbDOut(int32_t board, int32_t port, int32_t value) {
    LogCall("cbDOut(%d,%d,%d)", board, port, value);
    return 0;
}

/* The loaded value does not reach cbCIn32, which keeps answering from the environment. */
EXPORT int32_t cbCLoad32(int32_t board, int32_t reg, uint32_t value) {
    LogCall("cbCLoad32(%d,%d,%u)", board, reg, value);
    return 0;
}

/* Every counter number reads the same first entry; only the log tells them apart. */
EXPORT int32_t cbCIn32(int32_t board, int32_t counter, uint32_t* count) {
    LogCall("cbCIn32(%d,%d)", board, counter);
    *count = (uint32_t)EnvValue("FAKE_CB_CNT", 0);
    return 0;
}

#ifndef FAKE_NO_TIN
/* An entry of 2150 reads as 21.5 in whatever scale is asked for, as the scale is logged but
   converts nothing. */
EXPORT int32_t cbTIn(int32_t board, int32_t channel, int32_t scale, float* value, int32_t options) {
    LogCall("cbTIn(%d,%d,%d,%d)", board, channel, scale, options);
    *value = (float)EnvValue("FAKE_CB_TIN", channel) / 100.0f;
    return 0;
}
#endif

/* Reports success without filling the buffer or touching the rate; the log shows the board alone. */
EXPORT int32_t cbAInScan(int32_t board, int32_t low, int32_t high, int32_t count, int32_t* rate, int32_t range,
                         void* buffer, int32_t options) {
    LogCall("cbAInScan(%d)", board);
    (void)low, (void)high, (void)count, (void)rate, (void)range, (void)buffer, (void)options;
    return 0;
}

EXPORT int32_t cbDInScan(int32_t board, int32_t port, int32_t count, int32_t* rate, void* buffer, int32_t options) {
    LogCall("cbDInScan(%d)", board);
    (void)port, (void)count, (void)rate, (void)buffer, (void)options;
    return 0;
}

EXPORT int32_t cbStopBackground(int32_t board, int32_t type) {
    LogCall("cbStopBackground(%d,%d)", board, type);
    return 0;
}

EXPORT int32_t cbWinBufToArray(void* buffer, uint16_t* data, int32_t first, int32_t count) {
    LogCall("cbWinBufToArray()");
    (void)buffer, (void)data, (void)first, (void)count;
    return 0;
}

EXPORT int32_t cbWinArrayToBuf(uint16_t* data, void* buffer, int32_t first, int32_t count) {
    LogCall("cbWinArrayToBuf()");
    (void)buffer, (void)data, (void)first, (void)count;
    return 0;
}

/* Answers null for any size, which a caller sees as a failed allocation, so cbWinBufFree has
   nothing to release. */
EXPORT void* cbWinBufAlloc(int32_t points) {
    LogCall("cbWinBufAlloc(%d)", points);
    return 0;
}

EXPORT int32_t cbWinBufFree(void* buffer) {
    LogCall("cbWinBufFree()");
    (void)buffer;
    return 0;
}

#ifndef FAKE_NO_GETSTATUS
/* Success comes back with status, count and index unwritten, so they keep what the caller put
   there. */
EXPORT int32_t cbGetStatus(int32_t board, int16_t* status, int32_t* count, int32_t* index, int32_t type) {
    LogCall("cbGetStatus(%d)", board);
    (void)status, (void)count, (void)index, (void)type;
    return 0;
}
#endif

EXPORT int32_t cbToEngUnits(int32_t board, int32_t range, int32_t counts, float* value) {
    LogCall("cbToEngUnits(%d,%d,%d)", board, range, counts);
    *value = (float)counts / 1000.0f;
    return 0;
}

/* Adding 0.5 before the cast cuts the fraction rounds non-negative values: 2.346 gives 235. This
   is not the inverse of cbToEngUnits: 2 volts become 200 counts, which that entry turns into 0.2. */
EXPORT int32_t cbFromEngUnits(int32_t board, int32_t range, float value, uint16_t* counts) {
    /* %g drops trailing zeros, so 2.0 is logged as "2". */
    LogCall("cbFromEngUnits(%d,%d,%g)", board, range, (double)value);
    *counts = (uint16_t)(value * 100.0f + 0.5f);
    return 0;
}
