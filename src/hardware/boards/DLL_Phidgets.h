#pragma once
// The Phidgets USB devices' vendor library "phidget20.dll". On Linux the Phidgets C library
// ("libphidget21.so.0", through the system's library search) is tried first; then
// lib/libphidget20.so in the program folder.
//
// Two interfaces of the library are spoken, whichever the loaded file exports:
// - the older one (namespace phidget20): per device class an open with (address of handle, 0,
//   serial), a close, explicit reads that poll the device, counts named getNum…;
// - the one of libphidget21 (namespace phidget21, phidget21.h): per device class a create, then the
//   common CPhidget_open (serial, -1 for any), CPhidget_waitForAttachment (a time-out in ms),
//   CPhidget_close and CPhidget_delete; the library polls by itself, counts are named get…Count,
//   the servo moves by CPhidgetServo_setPosition once engaged.
// Entries of the same name in both (input and output states, raw sensor values, acceleration,
// temperature) have the same signature and are bound once, in phidget20. A library that exports
// any call only the phidget21 interface has is spoken to through that interface.
//
// C calls; device handles are pointers (THandle, as wide as a pointer), counts and indexes `int`
// (32 bits), a result of 0 (EPHIDGET_OK) means success. Values come back through pointers to
// 32-bit integers or doubles. Every entry is optional: each driver names the entries its device
// kind calls through the interface in use (PhidgetEntries) and reports those the library lacks.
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

namespace phidget21 {
using phidget20::THandle;
using TCreate = int (*)(THandle* handle);
using TOpen = int (*)(THandle handle, int serialNumber);
using TWait = int (*)(THandle handle, int milliseconds);
using THandleCall = int (*)(THandle handle);
using TCount = int (*)(THandle handle, int* count);
using TGetInt = int (*)(THandle handle, int index, int* value);
using TSetInt = int (*)(THandle handle, int index, int value);
using TGetDouble = int (*)(THandle handle, int index, double* value);
using TSetDouble = int (*)(THandle handle, int index, double value);

extern TCreate InterfaceKit_create, Accelerometer_create, TemperatureSensor_create, RFID_create, Servo_create,
    Encoder_create;
extern TOpen Open;
extern TWait WaitForAttachment;
extern THandleCall Close, Delete;
extern TCount InterfaceKit_getOutputCount, InterfaceKit_getInputCount, InterfaceKit_getSensorCount;
extern TGetDouble Servo_getPosition;
extern TSetDouble Servo_setPosition;
extern TSetInt Servo_setEngaged;
extern TGetInt Encoder_getPosition;
}  // namespace phidget21

// True when the loaded library speaks the phidget21 interface: it exports one of the calls only
// that interface has (the common open, wait, close and delete, the per-class creates).
bool Phidget21Interface();

// True when the library is loaded (already or now). No message; a failed load is tried again by
// the next call.
bool LoadPhidget20Library();
bool Phidget20LibraryLoaded();
// The loader itself. Tests unload it through this; the program never does.
platform::VendorLibrary& Phidget20Library();

}  // namespace nemrix
