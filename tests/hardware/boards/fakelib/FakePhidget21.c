/* A stand-in for libphidget21, written from the declarations of its public header phidget21.h:
   every device class has its own opaque handle type and a create; the common calls take a
   CPhidgetHandle (the class handle cast to it); every call returns an int error code, EPHIDGET_OK
   (0) on success. A device is opened by serial number (-1: any), and calls on a device that has not
   attached answer EPHIDGET_NOTATTACHED; a class call on a handle of another class answers
   EPHIDGET_WRONGDEVICE; a call after CPhidget_delete is logged as such.

   Handles are the addresses of slots in the stand-in's table (a shared library's data lies above
   4 GiB): the log shows a handle as "#n", its slot's number (1 ..), and any other value, a handle
   cut to 32 bits among them, as "#?". Answers come from FAKE_PHIDGET_ATTACH (non-zero:
   CPhidget_waitForAttachment times out, EPHIDGET_TIMEOUT, and the device stays unattached),
   FAKE_PHIDGET_COUNTS (outputs,inputs,sensors of an Interface Kit), FAKE_PHIDGET_INPUTS (input
   states by index) and FAKE_PHIDGET_VALUES (sensor values by index; the double getters answer them
   divided by 4). */
#include <string.h>

#include "hardware/framework/fakelib/FakeLibraryLog.h"

/* phidget21.h's error codes used here. */
#define EPHIDGET_OK 0
#define EPHIDGET_INVALIDARG 4
#define EPHIDGET_NOTATTACHED 5
#define EPHIDGET_TIMEOUT 13
#define EPHIDGET_WRONGDEVICE 17

/* phidget21.h's handle types: pointers to structures the library keeps to itself. */
typedef struct _CPhidget* CPhidgetHandle;
typedef struct _CPhidgetInterfaceKit* CPhidgetInterfaceKitHandle;
typedef struct _CPhidgetAccelerometer* CPhidgetAccelerometerHandle;
typedef struct _CPhidgetTemperatureSensor* CPhidgetTemperatureSensorHandle;
typedef struct _CPhidgetRFID* CPhidgetRFIDHandle;
typedef struct _CPhidgetServo* CPhidgetServoHandle;
typedef struct _CPhidgetEncoder* CPhidgetEncoderHandle;

enum Class { kNone, kInterfaceKit, kAccelerometer, kTemperatureSensor, kRFID, kServo, kEncoder };

struct Device {
    enum Class cls;
    int deleted;
    int opened;
    int attached;
    int engaged[8];
};

#define SLOTS 32
static struct Device g_devices[SLOTS];
static int g_used = 0;

static struct Device* Find(const void* handle) {
    for (int i = 0; i < g_used; ++i) {
        if (handle == (const void*)&g_devices[i]) return &g_devices[i];
    }
    return NULL;
}

/* "#n" for a handle the stand-in handed out, "#?" for any other value. */
static const char* Shown(const void* handle) {
    static char text[8][16];
    static int next = 0;
    char* out = text[next++ % 8];
    const struct Device* device = Find(handle);
    if (device == NULL) {
        strcpy(out, "#?");
    } else {
        snprintf(out, 16, "#%d", (int)(device - g_devices) + 1);
    }
    return out;
}

static int Create(void** handle, enum Class cls) {
    if (handle == NULL || g_used == SLOTS) return EPHIDGET_INVALIDARG;
    struct Device* device = &g_devices[g_used++];
    memset(device, 0, sizeof *device);
    device->cls = cls;
    *handle = device;
    return EPHIDGET_OK;
}

/* The device behind a class handle, or the error a call on it answers. */
static int Check(const void* handle, enum Class cls, struct Device** device) {
    *device = Find(handle);
    if (*device == NULL || (*device)->deleted) return EPHIDGET_INVALIDARG;
    if (cls != kNone && (*device)->cls != cls) return EPHIDGET_WRONGDEVICE;
    if (cls != kNone && !(*device)->attached) return EPHIDGET_NOTATTACHED;
    return EPHIDGET_OK;
}

/* ---- creation, one per class */

#define CREATE(cls, type)                                       \
    EXPORT int CPhidget##cls##_create(type* phid) {             \
        const int result = Create((void**)phid, k##cls);        \
        LogCall("CPhidget" #cls "_create() -> %s", Shown(*phid)); \
        return result;                                          \
    }
CREATE(InterfaceKit, CPhidgetInterfaceKitHandle)
CREATE(Accelerometer, CPhidgetAccelerometerHandle)
CREATE(TemperatureSensor, CPhidgetTemperatureSensorHandle)
CREATE(RFID, CPhidgetRFIDHandle)
CREATE(Servo, CPhidgetServoHandle)
CREATE(Encoder, CPhidgetEncoderHandle)

/* ---- the common calls */

EXPORT int CPhidget_open(CPhidgetHandle phid, int serialNumber) {
    LogCall("CPhidget_open(%s,%d)", Shown(phid), serialNumber);
    struct Device* device;
    const int result = Check(phid, kNone, &device);
    if (result != EPHIDGET_OK) return result;
    device->opened = 1;
    return EPHIDGET_OK;
}

EXPORT int CPhidget_waitForAttachment(CPhidgetHandle phid, int milliseconds) {
    LogCall("CPhidget_waitForAttachment(%s,%d)", Shown(phid), milliseconds);
    struct Device* device;
    const int result = Check(phid, kNone, &device);
    if (result != EPHIDGET_OK) return result;
    if (!device->opened || EnvValue("FAKE_PHIDGET_ATTACH", 0) != 0) return EPHIDGET_TIMEOUT;
    device->attached = 1;
    return EPHIDGET_OK;
}

EXPORT int CPhidget_close(CPhidgetHandle phid) {
    LogCall("CPhidget_close(%s)", Shown(phid));
    struct Device* device;
    const int result = Check(phid, kNone, &device);
    if (result != EPHIDGET_OK) return result;
    device->opened = device->attached = 0;
    return EPHIDGET_OK;
}

EXPORT int CPhidget_delete(CPhidgetHandle phid) {
    LogCall("CPhidget_delete(%s)", Shown(phid));
    struct Device* device;
    const int result = Check(phid, kNone, &device);
    if (result != EPHIDGET_OK) return result;
    device->deleted = 1;
    return EPHIDGET_OK;
}

/* ---- per class: counts, getters and setters by index */

#define COUNT(cls, type, entry, index)                                  \
    EXPORT int CPhidget##cls##_##entry(type phid, int* count) {         \
        LogCall("CPhidget" #cls "_" #entry "(%s)", Shown(phid));        \
        struct Device* device;                                          \
        const int result = Check(phid, k##cls, &device);                \
        if (result != EPHIDGET_OK) return result;                       \
        *count = EnvValue("FAKE_PHIDGET_COUNTS", index);                \
        return EPHIDGET_OK;                                             \
    }
COUNT(InterfaceKit, CPhidgetInterfaceKitHandle, getOutputCount, 0)
COUNT(InterfaceKit, CPhidgetInterfaceKitHandle, getInputCount, 1)
COUNT(InterfaceKit, CPhidgetInterfaceKitHandle, getSensorCount, 2)

#define GET_INT(cls, type, entry, variable)                                  \
    EXPORT int CPhidget##cls##_##entry(type phid, int index, int* value) {   \
        LogCall("CPhidget" #cls "_" #entry "(%s,%d)", Shown(phid), index);   \
        struct Device* device;                                               \
        const int result = Check(phid, k##cls, &device);                     \
        if (result != EPHIDGET_OK) return result;                            \
        *value = EnvValue(variable, index);                                  \
        return EPHIDGET_OK;                                                  \
    }
GET_INT(InterfaceKit, CPhidgetInterfaceKitHandle, getInputState, "FAKE_PHIDGET_INPUTS")
GET_INT(InterfaceKit, CPhidgetInterfaceKitHandle, getSensorRawValue, "FAKE_PHIDGET_VALUES")
GET_INT(InterfaceKit, CPhidgetInterfaceKitHandle, getSensorValue, "FAKE_PHIDGET_VALUES")
GET_INT(Encoder, CPhidgetEncoderHandle, getPosition, "FAKE_PHIDGET_VALUES")

#define GET_DOUBLE(cls, type, entry)                                            \
    EXPORT int CPhidget##cls##_##entry(type phid, int index, double* value) {   \
        LogCall("CPhidget" #cls "_" #entry "(%s,%d)", Shown(phid), index);      \
        struct Device* device;                                                  \
        const int result = Check(phid, k##cls, &device);                        \
        if (result != EPHIDGET_OK) return result;                               \
        *value = EnvValue("FAKE_PHIDGET_VALUES", index) / 4.0;                  \
        return EPHIDGET_OK;                                                     \
    }
GET_DOUBLE(Accelerometer, CPhidgetAccelerometerHandle, getAcceleration)
GET_DOUBLE(TemperatureSensor, CPhidgetTemperatureSensorHandle, getTemperature)
GET_DOUBLE(Servo, CPhidgetServoHandle, getPosition)

#define SET_INT(cls, type, entry)                                                 \
    EXPORT int CPhidget##cls##_##entry(type phid, int index, int value) {         \
        LogCall("CPhidget" #cls "_" #entry "(%s,%d,%d)", Shown(phid), index, value); \
        struct Device* device;                                                    \
        const int result = Check(phid, k##cls, &device);                          \
        if (result != EPHIDGET_OK) return result;                                 \
        if (k##cls == kServo && index >= 0 && index < 8) device->engaged[index] = value != 0; \
        return EPHIDGET_OK;                                                       \
    }
SET_INT(InterfaceKit, CPhidgetInterfaceKitHandle, setOutputState)
SET_INT(RFID, CPhidgetRFIDHandle, setOutputState)
SET_INT(Servo, CPhidgetServoHandle, setEngaged)

/* A position set while the motor is not engaged does not move it: the log says so. */
EXPORT int CPhidgetServo_setPosition(CPhidgetServoHandle phid, int index, double position) {
    struct Device* device;
    const int result = Check(phid, kServo, &device);
    const int engaged = result == EPHIDGET_OK && index >= 0 && index < 8 && device->engaged[index];
    LogCall("CPhidgetServo_setPosition(%s,%d,%.1f)%s", Shown(phid), index, position, engaged ? "" : " idle");
    return result;
}
