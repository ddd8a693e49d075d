/* A stand-in for the Phidgets library. Every open hands out the handle 77. Answers come from
   FAKE_PHIDGET_COUNTS (outputs,inputs,sensors), FAKE_PHIDGET_COUNT_FAIL (non-zero: the count
   queries fail), FAKE_PHIDGET_INPUTS (input states by index) and FAKE_PHIDGET_VALUES (sensor
   values by index; the double entries answer them divided by 4). Built complete and without
   CPhidgetServo_setMotorPosition (FAKE_NO_SERVO_SET). */
#include "hardware/framework/fakelib/FakeLibraryLog.h"

#define OPEN(entry)                                                  \
    EXPORT int32_t entry(int32_t* handle, int32_t zero, int32_t serial) { \
        LogCall(#entry "(%d,%d)", zero, serial);                     \
        *handle = 77;                                                \
        return 0;                                                    \
    }
OPEN(CPhidgetInterfaceKit_open)
OPEN(CPhidgetAccelerometer_open)
OPEN(CPhidgetTemperatureSensor_open)
OPEN(CPhidgetRFID_open)
OPEN(CPhidgetServo_open)
OPEN(CPhidgetEncoder_open)

#define HANDLE_CALL(entry)                 \
    EXPORT int32_t entry(int32_t handle) { \
        LogCall(#entry "(%d)", handle);    \
        return 0;                          \
    }
HANDLE_CALL(CPhidgetInterfaceKit_close)
HANDLE_CALL(CPhidgetInterfaceKit_read)
HANDLE_CALL(CPhidgetAccelerometer_read)
HANDLE_CALL(CPhidgetTemperatureSensor_read)
HANDLE_CALL(CPhidgetRFID_read)
HANDLE_CALL(CPhidgetEncoder_read)

#define COUNT(entry, index)                                   \
    EXPORT int32_t entry(int32_t handle, int32_t* count) {    \
        LogCall(#entry "(%d)", handle);                       \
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
    EXPORT int32_t entry(int32_t handle, int32_t index, int32_t* value) {   \
        LogCall(#entry "(%d,%d)", handle, index);                           \
        *value = EnvValue(variable, index);                                 \
        return 0;                                                           \
    }
GET_INT(CPhidgetInterfaceKit_getInputState, "FAKE_PHIDGET_INPUTS")
GET_INT(CPhidgetInterfaceKit_getSensorRawValue, "FAKE_PHIDGET_VALUES")
GET_INT(CPhidgetEncoder_getEncoderPosition, "FAKE_PHIDGET_VALUES")

#define GET_DOUBLE(entry)                                                 \
    EXPORT int32_t entry(int32_t handle, int32_t index, double* value) {  \
        LogCall(#entry "(%d,%d)", handle, index);                         \
        *value = EnvValue("FAKE_PHIDGET_VALUES", index) / 4.0;            \
        return 0;                                                         \
    }
GET_DOUBLE(CPhidgetAccelerometer_getAcceleration)
GET_DOUBLE(CPhidgetTemperatureSensor_getTemperature)
GET_DOUBLE(CPhidgetServo_getMotorPosition)

#define SET_INT(entry)                                                      \
    EXPORT int32_t entry(int32_t handle, int32_t index, int32_t value) {    \
        LogCall(#entry "(%d,%d,%d)", handle, index, value);                 \
        return 0;                                                           \
    }
SET_INT(CPhidgetInterfaceKit_setOutputState)
SET_INT(CPhidgetRFID_setOutputState)

#ifndef FAKE_NO_SERVO_SET
EXPORT int32_t CPhidgetServo_setMotorPosition(int32_t handle, int32_t index, double position) {
    LogCall("CPhidgetServo_setMotorPosition(%d,%d,%.1f)", handle, index, position);
    return 0;
}
#endif
