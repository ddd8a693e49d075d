/* A stand-in for the Phidgets library, written from the C declarations of the Phidgets libraries:
   device handles are pointers (as wide as the platform's), indexes and counts `int`. Every open
   hands out one handle whose upper bits are set; the log shows it as 77 when it comes back whole
   (a binding that keeps a handle in 32 bits passes another number). Answers come from
   FAKE_PHIDGET_COUNTS (outputs,inputs,sensors), FAKE_PHIDGET_COUNT_FAIL (non-zero: the count
   queries fail), FAKE_PHIDGET_INPUTS (input states by index) and FAKE_PHIDGET_VALUES (sensor
   values by index; the double entries answer them divided by 4). Built complete and without
   CPhidgetServo_setMotorPosition (FAKE_NO_SERVO_SET). */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

typedef struct CPhidget* CPhidgetHandle;

#define HANDED ((CPhidgetHandle)(((intptr_t)1 << (sizeof(intptr_t) * 4)) + 77))

/* 77 for the handle handed out, the number passed otherwise. */
static long Shown(CPhidgetHandle handle) { return handle == HANDED ? 77 : (long)(intptr_t)handle; }

#define OPEN(entry)                                                  \
    EXPORT int entry(CPhidgetHandle* handle, int zero, int serial) {      \
        LogCall(#entry "(%d,%d)", zero, serial);                     \
        *handle = HANDED;                                            \
        return 0;                                                    \
    }
OPEN(CPhidgetInterfaceKit_open)
OPEN(CPhidgetAccelerometer_open)
OPEN(CPhidgetTemperatureSensor_open)
OPEN(CPhidgetRFID_open)
OPEN(CPhidgetServo_open)
OPEN(CPhidgetEncoder_open)

#define HANDLE_CALL(entry)                 \
    EXPORT int entry(CPhidgetHandle handle) { \
        LogCall(#entry "(%ld)", Shown(handle));    \
        return 0;                          \
    }
HANDLE_CALL(CPhidgetInterfaceKit_close)
HANDLE_CALL(CPhidgetInterfaceKit_read)
HANDLE_CALL(CPhidgetAccelerometer_read)
HANDLE_CALL(CPhidgetTemperatureSensor_read)
HANDLE_CALL(CPhidgetRFID_read)
HANDLE_CALL(CPhidgetEncoder_read)

#define COUNT(entry, index)                                   \
    EXPORT int entry(CPhidgetHandle handle, int* count) {    \
        LogCall(#entry "(%ld)", Shown(handle));                       \
        if (EnvValue("FAKE_PHIDGET_COUNT_FAIL", 0) != 0) {    \
            *count = 99;                                      \
            return 1;                                         \
        }                                                     \
        *count = EnvValue("FAKE_PHIDGET_COUNTS", index);      \
        return 0;                                             \
    }
COUNT(CPhidgetInterfaceKit_getNumOutputs, 0)
COUNT(CPhidgetInterfaceKit_getNumInputs, 1)
COUNT(CPhidgetInterfaceKit_getNumSensors, 2)

#define GET_INT(entry, variable)                                            \
    EXPORT int entry(CPhidgetHandle handle, int index, int* value) {   \
        LogCall(#entry "(%ld,%d)", Shown(handle), index);                           \
        *value = EnvValue(variable, index);                                 \
        return 0;                                                           \
    }
GET_INT(CPhidgetInterfaceKit_getInputState, "FAKE_PHIDGET_INPUTS")
GET_INT(CPhidgetInterfaceKit_getSensorRawValue, "FAKE_PHIDGET_VALUES")
GET_INT(CPhidgetEncoder_getEncoderPosition, "FAKE_PHIDGET_VALUES")

#define GET_DOUBLE(entry)                                                 \
    EXPORT int entry(CPhidgetHandle handle, int index, double* value) {  \
        LogCall(#entry "(%ld,%d)", Shown(handle), index);                         \
        *value = EnvValue("FAKE_PHIDGET_VALUES", index) / 4.0;            \
        return 0;                                                         \
    }
GET_DOUBLE(CPhidgetAccelerometer_getAcceleration)
GET_DOUBLE(CPhidgetTemperatureSensor_getTemperature)
GET_DOUBLE(CPhidgetServo_getMotorPosition)

#define SET_INT(entry)                                                      \
    EXPORT int entry(CPhidgetHandle handle, int index, int value) {    \
        LogCall(#entry "(%ld,%d,%d)", Shown(handle), index, value);                 \
        return 0;                                                           \
    }
SET_INT(CPhidgetInterfaceKit_setOutputState)
SET_INT(CPhidgetRFID_setOutputState)

#ifndef FAKE_NO_SERVO_SET
EXPORT int CPhidgetServo_setMotorPosition(CPhidgetHandle handle, int index, double position) {
    LogCall("CPhidgetServo_setMotorPosition(%ld,%d,%.1f)", Shown(handle), index, position);
    return 0;
}
#endif
