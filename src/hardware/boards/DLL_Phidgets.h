#pragma once
// The Phidgets USB devices' vendor library "phidget20.dll". On Linux the older Phidgets C library
// ("libphidget21.so.0", through the system's library search) is tried first, where it exports the
// same names; then lib/libphidget20.so in the program folder.
//
// C calls; device handles are pointers (THandle, as wide as a pointer), counts and indexes `int`
// (32 bits), a result of 0 means success. Values
// come back through pointers to 32-bit integers or doubles. Every entry the Phidgets drivers call
// is required: a library without one of them counts as missing. The entries looked up and never
// called are optional.
//
// The library is loaded on first use and stays loaded until the program ends.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace phidget20 {
// A device handle: a pointer in the libraries' C declarations, kept as an integer as wide as one.
using THandle = intptr_t;
using TOpen = int32_t (*)(THandle* handle, int32_t reserved, int32_t serial);
using THandleCall = int32_t (*)(THandle handle);
using TCount = int32_t (*)(THandle handle, int32_t* count);
using TGetInt = int32_t (*)(THandle handle, int32_t index, int32_t* value);
using TSetInt = int32_t (*)(THandle handle, int32_t index, int32_t value);
using TGetDouble = int32_t (*)(THandle handle, int32_t index, double* value);
using TSetDouble = int32_t (*)(THandle handle, int32_t index, double value);
using THandler = int32_t (*)(THandle handle, void* handler, void* userData);

// Called by the drivers.
extern TOpen InterfaceKit_open, Accelerometer_open, TemperatureSensor_open, RFID_open, Servo_open, Encoder_open;
extern THandleCall InterfaceKit_close;
extern TCount InterfaceKit_getNumOutputs, InterfaceKit_getNumInputs, InterfaceKit_getNumSensors;
extern THandleCall InterfaceKit_read, Accelerometer_read, TemperatureSensor_read, RFID_read;
extern TGetInt InterfaceKit_getInputState, InterfaceKit_getSensorRawValue, Encoder_getEncoderPosition;
extern TSetInt InterfaceKit_setOutputState, RFID_setOutputState;
extern TGetDouble Accelerometer_getAcceleration, TemperatureSensor_getTemperature, Servo_getMotorPosition;
extern TSetDouble Servo_setMotorPosition;

// Looked up, never called.
extern TCount GetDeviceType, GetDeviceVersion, GetSerialNumber;
extern TGetInt InterfaceKit_getOutputState, InterfaceKit_getSensorValue, InterfaceKit_getSensorChangeTrigger;
extern TSetInt InterfaceKit_setSensorChangeTrigger;
extern THandler InterfaceKit_set_OnSensorChange_Handler, InterfaceKit_set_OnInputChange_Handler;
extern TCount TemperatureSensor_getNumTemperatureInputs, Accelerometer_getNumAxis;
extern TCount RFID_getLastTag;
extern THandleCall Encoder_read;
extern TSetInt Encoder_setEncoderPosition;
}  // namespace phidget20

// True when the library is loaded (already or now). No message; a failed load is tried again by
// the next call.
bool LoadPhidget20Library();
bool Phidget20LibraryLoaded();
// The loader itself. Tests unload it through this; the program never does.
platform::VendorLibrary& Phidget20Library();

}  // namespace nemrix
