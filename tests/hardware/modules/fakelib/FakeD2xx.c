/* A stand-in for FTDI's D2XX library, built as libUIO88.so and libFTD2XX.so: a table of devices
   (description, serial number), a scripted receive queue per device and a log of every call.
   The test sets the table and feeds the queues through the FakeD2xx_ functions, which it finds in
   the same loaded library. A handle is the device's index + 1; it is printed as "#n". A device
   has a location (by default $1000 + its index) and may refuse to open. Built once more without
   FT_SetChars (FAKE_NO_SETCHARS), an entry only the UIO88's loader requires, and once without
   FT_SetBitMode (FAKE_NO_BITMODE), an entry the FTDI boards call.

   A device may play an ELV CSI 8 (FakeD2xx_SetCsi8): it gathers the bytes written to it into
   frames (01 ... 04, with the escapes 10 11, 10 14, 10 20), answers a set-outputs frame
   (01 'A' ...) with 04 and keeps its output byte, and answers an input request (01 'D' ...) with
   its input byte, escaped, and 04; a silent one answers nothing.

   A device may play a TC-TEC TOP16DIO (FakeD2xx_PlayTop16): each command up to its CR is answered
   at once, "#0000" and the digital-output commands with "#", its line byte in two hex digits and
   "00" and CR, an analog read with "#0000" and CR, a PWM command with "#P" and the channel and CR,
   and a counter read with "#", the count step in four hex digits and CR. */
#include <string.h>

#include "hardware/framework/fakelib/FakeLibraryLog.h"

#define MAX_DEVICES 8
#define QUEUE_SIZE 4096

typedef uint32_t FT_STATUS;
typedef uint32_t DWORD;

typedef struct {
    char description[64];
    char serial[64];
    DWORD location;
    int refuses;
    int open;
    unsigned char queue[QUEUE_SIZE];
    int queued;
    int csi8;
    int csi8Silent;
    unsigned char csi8Inputs;
    int csi8Outputs;
    unsigned char frame[64];
    int framed;
    int top16;
    int top16Lines;
    int top16Step;
    char command[64];
    int commandLength;
} Device;

static Device devices[MAX_DEVICES];
static FT_STATUS countFailure;
static int deviceCount = 0;

EXPORT void FakeD2xx_Reset(void) {
    (void)EnvValue;
    memset(devices, 0, sizeof devices);
    deviceCount = 0;
    countFailure = 0;
}

EXPORT void FakeD2xx_AddDevice(const char* description, const char* serial) {
    if (deviceCount >= MAX_DEVICES) return;
    strncpy(devices[deviceCount].description, description, 63);
    strncpy(devices[deviceCount].serial, serial, 63);
    devices[deviceCount].location = 0x1000u + (DWORD)deviceCount;
    ++deviceCount;
}

/* The device at index: its location, and whether opening it fails. */
EXPORT void FakeD2xx_SetDevice(int index, uint32_t location, int refuses) {
    if (index < 0 || index >= deviceCount) return;
    devices[index].location = location;
    devices[index].refuses = refuses;
}

/* Every device count fails with this status from now on (0: counts again). */
EXPORT void FakeD2xx_FailCount(uint32_t status) { countFailure = status; }

/* Bytes the device at index sends. */
EXPORT void FakeD2xx_Feed(int index, const unsigned char* bytes, int count) {
    if (index < 0 || index >= deviceCount) return;
    Device* d = &devices[index];
    for (int i = 0; i < count && d->queued < QUEUE_SIZE; ++i) d->queue[d->queued++] = bytes[i];
}

/* The device at index plays a CSI 8 with these inputs; a silent one never answers. */
EXPORT void FakeD2xx_SetCsi8(int index, int inputs, int silent) {
    if (index < 0 || index >= deviceCount) return;
    if (!devices[index].csi8) devices[index].csi8Outputs = -1;
    devices[index].csi8 = 1;
    devices[index].csi8Inputs = (unsigned char)inputs;
    devices[index].csi8Silent = silent;
}

/* The output byte of the last set-outputs frame the CSI 8 at index took (-1: none yet). */
EXPORT void FakeD2xx_PlayTop16(int index, int lines, int countStep) {
    if (index < 0 || index >= MAX_DEVICES) return;
    devices[index].top16 = 1;
    devices[index].top16Lines = lines;
    devices[index].top16Step = countStep;
    devices[index].commandLength = 0;
}

EXPORT int FakeD2xx_Csi8Outputs(int index) { return index >= 0 && index < deviceCount ? devices[index].csi8Outputs : -1; }

EXPORT int FakeD2xx_Queued(int index) { return index >= 0 && index < deviceCount ? devices[index].queued : -1; }

static Device* Of(void* handle) {
    const long n = (long)(intptr_t)handle;
    return n >= 1 && n <= deviceCount && devices[n - 1].open ? &devices[n - 1] : NULL;
}

static void Send(Device* d, unsigned char byte) {
    if (d->queued < QUEUE_SIZE) d->queue[d->queued++] = byte;
}

static unsigned char Unescaped(unsigned char substitute) {
    return substitute == 0x11 ? 0x01 : substitute == 0x14 ? 0x04 : substitute == 0x20 ? 0x10 : substitute;
}

/* The CSI 8 takes one written byte. */
static void Csi8Take(Device* d, unsigned char byte) {
    if (byte == 0x01) d->framed = 0;
    if (d->framed < (int)sizeof d->frame) d->frame[d->framed++] = byte;
    if (byte != 0x04) return;
    const int framed = d->framed;
    d->framed = 0;
    if (framed < 3 || d->frame[0] != 0x01) return;
    if (d->frame[1] == 'A') {
        d->csi8Outputs = d->frame[2] == 0x10 && framed > 3 ? Unescaped(d->frame[3]) : d->frame[2];
        if (!d->csi8Silent) Send(d, 0x04);
    } else if (d->frame[1] == 'D' && !d->csi8Silent) {
        const unsigned char value = d->csi8Inputs;
        if (value == 0x01 || value == 0x04 || value == 0x10) {
            Send(d, 0x10);
            Send(d, value == 0x01 ? 0x11 : value == 0x04 ? 0x14 : 0x20);
        } else {
            Send(d, value);
        }
        Send(d, 0x04);
    }
}

static int Number(void* handle) { return (int)(intptr_t)handle; }

static void Hex(char* out, const unsigned char* bytes, DWORD count) {
    out[0] = 0;
    for (DWORD i = 0; i < count && i < 200; ++i) sprintf(out + strlen(out), i ? " %02X" : "%02X", bytes[i]);
}

static FT_STATUS OpenIndex(int index, void** handle) {
    if (index < 0 || index >= deviceCount) return 2; /* FT_DEVICE_NOT_FOUND */
    /* As FTDI's library: a device opens once until it is closed. */
    if (devices[index].refuses || devices[index].open) return 3; /* FT_DEVICE_NOT_OPENED */
    devices[index].open = 1;
    *handle = (void*)(intptr_t)(index + 1);
    return 0;
}

EXPORT FT_STATUS FT_ListDevices(void* arg1, void* arg2, DWORD flags) {
    if (flags == 0x80000000u) {
        LogCall("FT_ListDevices(count)");
        if (countFailure != 0) return countFailure;
        *(DWORD*)arg1 = (DWORD)deviceCount;
        return 0;
    }
    const int index = (int)(intptr_t)arg1;
    LogCall("FT_ListDevices(%d,%08X)", index, flags);
    if (index < 0 || index >= deviceCount) return 2;
    if (flags == 0x40000002u) strcpy((char*)arg2, devices[index].description);
    else if (flags == 0x40000001u) strcpy((char*)arg2, devices[index].serial);
    else if (flags == 0x40000004u) *(DWORD*)arg2 = devices[index].location;
    else return 6;
    return 0;
}

EXPORT FT_STATUS FT_Open(int number, void** handle) {
    LogCall("FT_Open(%d)", number);
    return OpenIndex(number, handle);
}

EXPORT FT_STATUS FT_OpenEx(void* arg, DWORD flags, void** handle) {
    if (flags == 4) LogCall("FT_OpenEx(%X,%u)", (unsigned)(uintptr_t)arg, flags);
    else LogCall("FT_OpenEx(%s,%u)", flags == 1 || flags == 2 ? (const char*)arg : "?", flags);
    *handle = NULL;
    for (int i = 0; i < deviceCount && i < MAX_DEVICES; ++i) {
        if (flags == 4 && devices[i].location == (DWORD)(uintptr_t)arg) return OpenIndex(i, handle);
        if (flags == 1 && strcmp(devices[i].serial, (const char*)arg) == 0) return OpenIndex(i, handle);
        if (flags == 2 && strcmp(devices[i].description, (const char*)arg) == 0) return OpenIndex(i, handle);
    }
    return 3; /* FT_DEVICE_NOT_OPENED */
}

EXPORT FT_STATUS FT_Close(void* handle) {
    LogCall("FT_Close(#%d)", Number(handle));
    Device* d = Of(handle);
    if (d == NULL) return 1;
    d->open = 0;
    return 0;
}

EXPORT FT_STATUS FT_SetBaudRate(void* handle, uint32_t rate) {
    LogCall("FT_SetBaudRate(#%d,%u)", Number(handle), rate);
    return Of(handle) ? 0 : 1;
}

EXPORT FT_STATUS FT_SetDataCharacteristics(void* handle, unsigned char bits, unsigned char stop, unsigned char parity) {
    LogCall("FT_SetDataCharacteristics(#%d,%u,%u,%u)", Number(handle), bits, stop, parity);
    return Of(handle) ? 0 : 1;
}

EXPORT FT_STATUS FT_SetFlowControl(void* handle, unsigned short flow, unsigned char xon, unsigned char xoff) {
    LogCall("FT_SetFlowControl(#%d,%u,%u,%u)", Number(handle), flow, xon, xoff);
    return Of(handle) ? 0 : 1;
}

#ifndef FAKE_NO_SETCHARS
EXPORT FT_STATUS FT_SetChars(void* handle, unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
    LogCall("FT_SetChars(#%d,%u,%u,%u,%u)", Number(handle), a, b, c, d);
    return Of(handle) ? 0 : 1;
}
#endif

EXPORT FT_STATUS FT_SetTimeouts(void* handle, uint32_t readMs, uint32_t writeMs) {
    LogCall("FT_SetTimeouts(#%d,%u,%u)", Number(handle), readMs, writeMs);
    return Of(handle) ? 0 : 1;
}

EXPORT FT_STATUS FT_Purge(void* handle, uint32_t mask) {
    LogCall("FT_Purge(#%d,%u)", Number(handle), mask);
    Device* d = Of(handle);
    if (d == NULL) return 1;
    if (mask & 1u) d->queued = 0;
    return 0;
}

static void Answer(Device* d, const char* text) {
    for (const char* c = text; *c != 0; ++c) Send(d, (unsigned char)*c);
}

static void Top16Take(Device* d, unsigned char byte) {
    if (byte != '\r') {
        if (d->commandLength < (int)sizeof d->command - 1) d->command[d->commandLength++] = (char)byte;
        return;
    }
    d->command[d->commandLength] = 0;
    d->commandLength = 0;
    char reply[16];
    if (d->command[1] == 'P') {
        snprintf(reply, sizeof reply, "#P%c\r", d->command[2]);
    } else if (d->command[1] == 'I') {
        snprintf(reply, sizeof reply, "#%04X\r", (unsigned)d->top16Step & 0xFFFFu);
    } else if (d->command[1] >= 'T' && d->command[1] <= 'Z') {
        snprintf(reply, sizeof reply, "#0000\r");
    } else {
        snprintf(reply, sizeof reply, "#%02X00\r", (unsigned)d->top16Lines & 0xFFu);
    }
    Answer(d, reply);
}

EXPORT FT_STATUS FT_Write(void* handle, void* buffer, DWORD count, DWORD* written) {
    char text[700];
    Hex(text, (const unsigned char*)buffer, count);
    LogCall("FT_Write(#%d,%s)", Number(handle), text);
    Device* d = Of(handle);
    if (d != NULL && d->csi8) {
        for (DWORD i = 0; i < count; ++i) Csi8Take(d, ((const unsigned char*)buffer)[i]);
    }
    if (d != NULL && d->top16) {
        for (DWORD i = 0; i < count; ++i) Top16Take(d, ((const unsigned char*)buffer)[i]);
    }
    *written = Of(handle) ? count : 0;
    return Of(handle) ? 0 : 1;
}

EXPORT FT_STATUS FT_Read(void* handle, void* buffer, DWORD count, DWORD* got) {
    Device* d = Of(handle);
    *got = 0;
    if (d == NULL) {
        LogCall("FT_Read(#%d,%u)", Number(handle), count);
        return 1;
    }
    DWORD n = count < (DWORD)d->queued ? count : (DWORD)d->queued;
    memcpy(buffer, d->queue, n);
    memmove(d->queue, d->queue + n, (size_t)d->queued - n);
    d->queued -= (int)n;
    *got = n;
    char text[700];
    Hex(text, (const unsigned char*)buffer, n);
    LogCall("FT_Read(#%d,%u)=%s", Number(handle), count, text);
    return 0;
}

EXPORT FT_STATUS FT_GetQueueStatus(void* handle, DWORD* received) {
    Device* d = Of(handle);
    *received = d ? (DWORD)d->queued : 0;
    LogCall("FT_GetQueueStatus(#%d)=%u", Number(handle), *received);
    return d ? 0 : 1;
}

EXPORT FT_STATUS FT_ResetDevice(void* handle) {
    LogCall("FT_ResetDevice(#%d)", Number(handle));
    return Of(handle) ? 0 : 1;
}

#ifndef FAKE_NO_BITMODE
EXPORT FT_STATUS FT_SetBitMode(void* handle, unsigned char mask, unsigned char mode) {
    LogCall("FT_SetBitMode(#%d,%02X,%u)", Number(handle), mask, mode);
    return Of(handle) ? 0 : 1;
}
#endif
