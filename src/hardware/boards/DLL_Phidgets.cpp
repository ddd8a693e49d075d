/*
 * Binds the Phidgets library at run time for two generations of its interface through a single
 * loader. One table fills the pointers of both namespaces, and those the loaded file does not
 * export stay null. After a successful load, Phidget21Interface looks at which pointers were
 * filled and so tells the drivers which sequence of calls to use. Entries common to both
 * interfaces live in phidget20 only, so code speaking the newer interface uses pointers from both
 * namespaces.
 */
#include "hardware/boards/DLL_Phidgets.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace phidget20 {
// In this interface the open itself supplies the handle, writing it through its first argument, so
// no create comes before it.
TOpen InterfaceKit_open = nullptr, Accelerometer_open = nullptr, TemperatureSensor_open = nullptr,
      RFID_open = nullptr, Servo_open = nullptr, Encoder_open = nullptr;
// The interface kit is the one device class here with a close of its own; the other classes have
// an open but no matching close bound.
THandleCall InterfaceKit_close = nullptr;
// Counts of the older interface. The newer one exports them under other names, bound as the
// get...Count pointers in phidget21.
TCount InterfaceKit_getNumOutputs = nullptr, InterfaceKit_getNumInputs = nullptr, InterfaceKit_getNumSensors = nullptr;
// These polls belong to the older interface: values are fetched with the getters after a read. No
// read is bound for the servo, and the encoder's stands among the uncalled entries below.
THandleCall InterfaceKit_read = nullptr, Accelerometer_read = nullptr, TemperatureSensor_read = nullptr,
            RFID_read = nullptr;
// The first two serve both interfaces. The encoder position is for the older one; its counterpart
// is phidget21::Encoder_getPosition.
TGetInt InterfaceKit_getInputState = nullptr, InterfaceKit_getSensorRawValue = nullptr,
        Encoder_getEncoderPosition = nullptr;
TSetInt InterfaceKit_setOutputState = nullptr, RFID_setOutputState = nullptr;
// Acceleration and temperature are shared by both interfaces, while the servo position has a
// separate phidget21 entry, Servo_getPosition.
TGetDouble Accelerometer_getAcceleration = nullptr, TemperatureSensor_getTemperature = nullptr,
           Servo_getMotorPosition = nullptr;
TSetDouble Servo_setMotorPosition = nullptr;

TCount GetDeviceType = nullptr, GetDeviceVersion = nullptr, GetSerialNumber = nullptr;
TGetInt InterfaceKit_getOutputState = nullptr, InterfaceKit_getSensorValue = nullptr,
        InterfaceKit_getSensorChangeTrigger = nullptr;
TSetInt InterfaceKit_setSensorChangeTrigger = nullptr;
// The handler is passed as a plain void pointer, so the compiler cannot check a callback's
// signature against what the library expects.
THandler InterfaceKit_set_OnSensorChange_Handler = nullptr, InterfaceKit_set_OnInputChange_Handler = nullptr;
TCount TemperatureSensor_getNumTemperatureInputs = nullptr, Accelerometer_getNumAxis = nullptr;
TCount RFID_getLastTag = nullptr;
THandleCall Encoder_read = nullptr;
TSetInt Encoder_setEncoderPosition = nullptr;
}  // namespace phidget20

namespace phidget21 {
// Each create writes a new handle through its argument. It has to come first, because the common
// Open takes that handle by value.
TCreate InterfaceKit_create = nullptr, Accelerometer_create = nullptr, TemperatureSensor_create = nullptr,
        RFID_create = nullptr, Servo_create = nullptr, Encoder_create = nullptr;
// This TOpen is the phidget21 type, not the phidget20 one of the same name: it takes an existing
// handle and a serial number, with no reserved argument between them.
TOpen Open = nullptr;
TWait WaitForAttachment = nullptr;
// One pair serves every device class. Close comes before Delete, since the handle is of no use
// once deleted.
THandleCall Close = nullptr, Delete = nullptr;
TCount InterfaceKit_getOutputCount = nullptr, InterfaceKit_getInputCount = nullptr,
       InterfaceKit_getSensorCount = nullptr;
TGetDouble Servo_getPosition = nullptr;
TSetDouble Servo_setPosition = nullptr;
// Must switch the servo on before Servo_setPosition can move it.
TSetInt Servo_setEngaged = nullptr;
TGetInt Encoder_getPosition = nullptr;
}  // namespace phidget21

// Every row is optional because the table covers two interfaces: a required entry of one would
// make a library that speaks only the other count as missing. The older names are used unqualified
// and the newer ones carry phidget21::, which shows the interface a row belongs to. Entries common
// to all device classes have exports without a class name, so "CPhidget_open" fills
// phidget21::Open while "CPhidgetServo_open" fills phidget20's Servo_open.
platform::VendorLibrary& Phidget20Library() {
    using platform::OptionalEntry;
    using namespace phidget20;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary(
        "phidget20.dll",
        {
            OptionalEntry("CPhidgetInterfaceKit_open", InterfaceKit_open),
            OptionalEntry("CPhidgetAccelerometer_open", Accelerometer_open),
            OptionalEntry("CPhidgetTemperatureSensor_open", TemperatureSensor_open),
            OptionalEntry("CPhidgetRFID_open", RFID_open),
            OptionalEntry("CPhidgetServo_open", Servo_open),
            OptionalEntry("CPhidgetEncoder_open", Encoder_open),
            OptionalEntry("CPhidgetInterfaceKit_close", InterfaceKit_close),
            OptionalEntry("CPhidgetInterfaceKit_getNumOutputs", InterfaceKit_getNumOutputs),
            OptionalEntry("CPhidgetInterfaceKit_getNumInputs", InterfaceKit_getNumInputs),
            OptionalEntry("CPhidgetInterfaceKit_getNumSensors", InterfaceKit_getNumSensors),
            OptionalEntry("CPhidgetInterfaceKit_read", InterfaceKit_read),
            OptionalEntry("CPhidgetAccelerometer_read", Accelerometer_read),
            OptionalEntry("CPhidgetTemperatureSensor_read", TemperatureSensor_read),
            OptionalEntry("CPhidgetRFID_read", RFID_read),
            OptionalEntry("CPhidgetInterfaceKit_getInputState", InterfaceKit_getInputState),
            OptionalEntry("CPhidgetInterfaceKit_setOutputState", InterfaceKit_setOutputState),
            OptionalEntry("CPhidgetRFID_setOutputState", RFID_setOutputState),
            OptionalEntry("CPhidgetInterfaceKit_getSensorRawValue", InterfaceKit_getSensorRawValue),
            OptionalEntry("CPhidgetAccelerometer_getAcceleration", Accelerometer_getAcceleration),
            OptionalEntry("CPhidgetTemperatureSensor_getTemperature", TemperatureSensor_getTemperature),
            OptionalEntry("CPhidgetServo_getMotorPosition", Servo_getMotorPosition),
            OptionalEntry("CPhidgetEncoder_getEncoderPosition", Encoder_getEncoderPosition),
            OptionalEntry("CPhidgetServo_setMotorPosition", Servo_setMotorPosition),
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
            OptionalEntry("CPhidgetInterfaceKit_create", phidget21::InterfaceKit_create),
            OptionalEntry("CPhidgetAccelerometer_create", phidget21::Accelerometer_create),
            OptionalEntry("CPhidgetTemperatureSensor_create", phidget21::TemperatureSensor_create),
            OptionalEntry("CPhidgetRFID_create", phidget21::RFID_create),
            OptionalEntry("CPhidgetServo_create", phidget21::Servo_create),
            OptionalEntry("CPhidgetEncoder_create", phidget21::Encoder_create),
            OptionalEntry("CPhidget_open", phidget21::Open),
            OptionalEntry("CPhidget_waitForAttachment", phidget21::WaitForAttachment),
            OptionalEntry("CPhidget_close", phidget21::Close),
            OptionalEntry("CPhidget_delete", phidget21::Delete),
            OptionalEntry("CPhidgetInterfaceKit_getOutputCount", phidget21::InterfaceKit_getOutputCount),
            OptionalEntry("CPhidgetInterfaceKit_getInputCount", phidget21::InterfaceKit_getInputCount),
            OptionalEntry("CPhidgetInterfaceKit_getSensorCount", phidget21::InterfaceKit_getSensorCount),
            OptionalEntry("CPhidgetServo_getPosition", phidget21::Servo_getPosition),
            OptionalEntry("CPhidgetServo_setPosition", phidget21::Servo_setPosition),
            OptionalEntry("CPhidgetServo_setEngaged", phidget21::Servo_setEngaged),
            OptionalEntry("CPhidgetEncoder_getPosition", phidget21::Encoder_getPosition),
        },
        {"libphidget21.so.0", "libphidget21.so"});
    return *lib;
}

// Success does not say which interface was found; ask Phidget21Interface afterwards, then test the
// pointers the device needs.
bool LoadPhidget20Library() { return Phidget20Library().Load(); }

bool Phidget20LibraryLoaded() { return Phidget20Library().Loaded(); }

// Only inspects pointers and loads nothing. Before the first load it returns false, which then
// does not mean that the older interface is present.
bool Phidget21Interface() {
    // Any of the calls only that interface has: a library that lacks one of them still speaks it
    // (and its drivers name the entry missing).
    using namespace phidget21;
    // One non-null pointer of these ten is enough. A library exporting just CPhidget_open gives
    // true; one with CPhidgetInterfaceKit_open but none of the ten gives false. The newer counts,
    // servo and encoder position entries are not tested, so they alone do not select the newer
    // interface.
    return Open != nullptr || WaitForAttachment != nullptr || Close != nullptr || Delete != nullptr ||
           InterfaceKit_create != nullptr || Accelerometer_create != nullptr || TemperatureSensor_create != nullptr ||
           RFID_create != nullptr || Servo_create != nullptr || Encoder_create != nullptr;
}

}  // namespace nemrix
