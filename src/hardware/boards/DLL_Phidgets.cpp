#include "hardware/boards/DLL_Phidgets.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace phidget20 {
TOpen InterfaceKit_open = nullptr, Accelerometer_open = nullptr, TemperatureSensor_open = nullptr,
      RFID_open = nullptr, Servo_open = nullptr, Encoder_open = nullptr;
THandleCall InterfaceKit_close = nullptr;
TCount InterfaceKit_getNumOutputs = nullptr, InterfaceKit_getNumInputs = nullptr, InterfaceKit_getNumSensors = nullptr;
THandleCall InterfaceKit_read = nullptr, Accelerometer_read = nullptr, TemperatureSensor_read = nullptr,
            RFID_read = nullptr;
TGetInt InterfaceKit_getInputState = nullptr, InterfaceKit_getSensorRawValue = nullptr,
        Encoder_getEncoderPosition = nullptr;
TSetInt InterfaceKit_setOutputState = nullptr, RFID_setOutputState = nullptr;
TGetDouble Accelerometer_getAcceleration = nullptr, TemperatureSensor_getTemperature = nullptr,
           Servo_getMotorPosition = nullptr;
TSetDouble Servo_setMotorPosition = nullptr;

TCount GetDeviceType = nullptr, GetDeviceVersion = nullptr, GetSerialNumber = nullptr;
TGetInt InterfaceKit_getOutputState = nullptr, InterfaceKit_getSensorValue = nullptr,
        InterfaceKit_getSensorChangeTrigger = nullptr;
TSetInt InterfaceKit_setSensorChangeTrigger = nullptr;
THandler InterfaceKit_set_OnSensorChange_Handler = nullptr, InterfaceKit_set_OnInputChange_Handler = nullptr;
TCount TemperatureSensor_getNumTemperatureInputs = nullptr, Accelerometer_getNumAxis = nullptr;
TCount RFID_getLastTag = nullptr;
THandleCall Encoder_read = nullptr;
TSetInt Encoder_setEncoderPosition = nullptr;
}  // namespace phidget20

platform::VendorLibrary& Phidget20Library() {
    using platform::OptionalEntry;
    using platform::RequiredEntry;
    using namespace phidget20;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary(
        "phidget20.dll",
        {
            RequiredEntry("CPhidgetInterfaceKit_open", InterfaceKit_open),
            RequiredEntry("CPhidgetAccelerometer_open", Accelerometer_open),
            RequiredEntry("CPhidgetTemperatureSensor_open", TemperatureSensor_open),
            RequiredEntry("CPhidgetRFID_open", RFID_open),
            RequiredEntry("CPhidgetServo_open", Servo_open),
            RequiredEntry("CPhidgetEncoder_open", Encoder_open),
            RequiredEntry("CPhidgetInterfaceKit_close", InterfaceKit_close),
            RequiredEntry("CPhidgetInterfaceKit_getNumOutputs", InterfaceKit_getNumOutputs),
            RequiredEntry("CPhidgetInterfaceKit_getNumInputs", InterfaceKit_getNumInputs),
            RequiredEntry("CPhidgetInterfaceKit_getNumSensors", InterfaceKit_getNumSensors),
            RequiredEntry("CPhidgetInterfaceKit_read", InterfaceKit_read),
            RequiredEntry("CPhidgetAccelerometer_read", Accelerometer_read),
            RequiredEntry("CPhidgetTemperatureSensor_read", TemperatureSensor_read),
            RequiredEntry("CPhidgetRFID_read", RFID_read),
            RequiredEntry("CPhidgetInterfaceKit_getInputState", InterfaceKit_getInputState),
            RequiredEntry("CPhidgetInterfaceKit_setOutputState", InterfaceKit_setOutputState),
            RequiredEntry("CPhidgetRFID_setOutputState", RFID_setOutputState),
            RequiredEntry("CPhidgetInterfaceKit_getSensorRawValue", InterfaceKit_getSensorRawValue),
            RequiredEntry("CPhidgetAccelerometer_getAcceleration", Accelerometer_getAcceleration),
            RequiredEntry("CPhidgetTemperatureSensor_getTemperature", TemperatureSensor_getTemperature),
            RequiredEntry("CPhidgetServo_getMotorPosition", Servo_getMotorPosition),
            RequiredEntry("CPhidgetEncoder_getEncoderPosition", Encoder_getEncoderPosition),
            RequiredEntry("CPhidgetServo_setMotorPosition", Servo_setMotorPosition),
            OptionalEntry("CPhidget_getDeviceType", GetDeviceType),
            OptionalEntry("CPhidget_getDeviceVersion", GetDeviceVersion),
            OptionalEntry("CPhidget_getSerialNumber", GetSerialNumber),
            OptionalEntry("CPhidgetInterfaceKit_getOutputState", InterfaceKit_getOutputState),
            OptionalEntry("CPhidgetInterfaceKit_getSensorValue", InterfaceKit_getSensorValue),
            OptionalEntry("CPhidgetInterfaceKit_getSensorChangeTrigger", InterfaceKit_getSensorChangeTrigger),
            OptionalEntry("CPhidgetInterfaceKit_setSensorChangeTrigger", InterfaceKit_setSensorChangeTrigger),
            OptionalEntry("CPhidgetInterfaceKit_set_OnSensorChange_Handler", InterfaceKit_set_OnSensorChange_Handler),
            OptionalEntry("CPhidgetInterfaceKit_set_OnInputChange_Handler", InterfaceKit_set_OnInputChange_Handler),
            OptionalEntry("CPhidgetTemperatureSensor_getNumTemperatureInputs",
                          TemperatureSensor_getNumTemperatureInputs),
            OptionalEntry("CPhidgetAccelerometer_getNumAxis", Accelerometer_getNumAxis),
            OptionalEntry("CPhidgetRFID_getLastTag", RFID_getLastTag),
            OptionalEntry("CPhidgetEncoder_read", Encoder_read),
            OptionalEntry("CPhidgetEncoder_setEncoderPosition", Encoder_setEncoderPosition),
        },
        {"libphidget21.so.0", "libphidget21.so"});
    return *lib;
}

bool LoadPhidget20Library() { return Phidget20Library().Load(); }

bool Phidget20LibraryLoaded() { return Phidget20Library().Loaded(); }

}  // namespace nemrix
