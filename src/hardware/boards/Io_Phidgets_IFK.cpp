/*
 * Runs six kinds of Phidgets devices through one driver class, with either the phidget20 or the
 * phidget21 interface of the library, whichever Phidget21Interface() reports. The kind decides
 * which ports exist, which library entries are required and which calls a step makes. Outside a
 * run the device is opened briefly to ask for its channel counts, and the pins are resized to
 * them. In a run the driver opens the device and copies Handle and Served to the ports, which
 * check Serving() before they call the library; the stop withdraws both before it closes the
 * device.
 */
#include "hardware/boards/Io_Phidgets_IFK.h"

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/text/TextUtils.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_Phidgets.h"
#include "hardware/framework/DriverRecord.h"
#include "platform/VendorLibrary.h"

#include <vector>

namespace nemrix {

namespace {

// The fixed texts of one kind: its name, which is also the palette text, its prefix and its short
// label.
struct TKindIdentity {
    const char* name;
    const char* praefix;
    const char* beschriftung;
};

// The kind is the index into the table, without a range check: the rows must follow the order of
// TPhidgetKind, and a new kind needs a row.
const TKindIdentity& Identity(TPhidgetKind kind) {
    static const TKindIdentity table[] = {
        {"Interface Kit", "IFK-", "IFK"}, {"Accelerometer", "ACC-", "ACC"}, {"Temp. Sensor", "TMP-", "TEMP"},
        {"RFID", "RFID-", "RFID"},        {"Servo", "SRV-", "SERVO"},       {"Encoder", "ENC-", "ENC"},
    };
    return table[static_cast<std::size_t>(kind)];
}

// How long the phidget21 interface waits for a device to attach after opening it.
constexpr int kAttachTimeoutMs = 1000;

// Index into the per-kind tables of create, open and class names below. They all rely on the same
// order of TPhidgetKind and must be extended together.
std::size_t Index(TPhidgetKind kind) { return static_cast<std::size_t>(kind); }

// Opens the device of the kind; the result is not examined. Through the phidget21 interface the
// handle is created first (it stays 0 when that fails), the device opened by serial number (-1:
// any, for 0 too) and waited for.
void OpenDevice(TPhidgetKind kind, phidget20::THandle* handle, int32_t serial) {
    if (Phidget21Interface()) {
        using namespace phidget21;
        // Rows in the order of TPhidgetKind, as in the tables of open functions and class names.
        const TCreate create[] = {InterfaceKit_create, Accelerometer_create, TemperatureSensor_create,
                                  RFID_create,         Servo_create,         Encoder_create};
        *handle = 0;
        // A failed create ends here with handle 0, the value CloseDevice and the servo start test
        // before they use a handle.
        if (create[Index(kind)](handle) != 0 || *handle == 0) {
            *handle = 0;
            return;
        }
        Open(*handle, serial <= 0 ? -1 : serial);
        // Opening returns before the device is attached, so without this wait the first queries
        // could meet a device that is not there yet. It holds the caller for up to a second when
        // no device answers.
        WaitForAttachment(*handle, kAttachTimeoutMs);
        return;
    }
    using namespace phidget20;
    const TOpen open[] = {InterfaceKit_open, Accelerometer_open, TemperatureSensor_open,
                          RFID_open,         Servo_open,         Encoder_open};
    // Here the serial number goes to the library as it is; the caller chooses the value that
    // stands for any device.
    open[Index(kind)](handle, 0, serial);
}

// Closes the device (and through the phidget21 interface frees its handle).
void CloseDevice(phidget20::THandle handle) {
    if (!Phidget21Interface()) {
        // One close entry serves all kinds in this interface, which is why EntriesOf lists it for
        // each of them.
        phidget20::InterfaceKit_close(handle);
    } else if (handle != 0) {
        // Close must come first, since Delete frees the handle it needs.
        phidget21::Close(handle);
        phidget21::Delete(handle);
    }
}

// The library's entries a device of the kind calls in a run through the interface the library
// speaks. The counts the layout read asks for are not among them: a library without a count
// entry answers no count (0), as a device that does not answer.
std::vector<std::string> EntriesOf(TPhidgetKind kind) {
    static const char* const classes[] = {"CPhidgetInterfaceKit", "CPhidgetAccelerometer",
                                          "CPhidgetTemperatureSensor", "CPhidgetRFID",
                                          "CPhidgetServo", "CPhidgetEncoder"};
    // The class name is the common start of the entry names: "CPhidgetServo" gives
    // "CPhidgetServo_create" or "CPhidgetServo_open".
    const std::string cls = classes[Index(kind)];
    std::vector<std::string> entries;
    if (Phidget21Interface()) {
        // These five are what OpenDevice and CloseDevice call; the switch adds what the steps and
        // the servo start need. A new library call in a step belongs in this list too.
        entries = {cls + "_create", "CPhidget_open", "CPhidget_waitForAttachment", "CPhidget_close",
                   "CPhidget_delete"};
        switch (kind) {
            case TPhidgetKind::InterfaceKit:
                entries.insert(entries.end(), {"CPhidgetInterfaceKit_getInputState", "CPhidgetInterfaceKit_setOutputState",
                                               "CPhidgetInterfaceKit_getSensorRawValue"});
                break;
            case TPhidgetKind::Accelerometer: entries.push_back("CPhidgetAccelerometer_getAcceleration"); break;
            case TPhidgetKind::TemperatureSensor: entries.push_back("CPhidgetTemperatureSensor_getTemperature"); break;
            // Nothing to add: Poll makes no read call through this interface, and the sensor step
            // takes no value from an RFID device.
            case TPhidgetKind::RFID: break;
            case TPhidgetKind::Servo:
                entries.insert(entries.end(),
                               {"CPhidgetServo_setEngaged", "CPhidgetServo_setPosition", "CPhidgetServo_getPosition"});
                break;
            case TPhidgetKind::Encoder: entries.push_back("CPhidgetEncoder_getPosition"); break;
        }
        return entries;
    }
    // The older interface has no create, attach or delete step, so opening and closing need two
    // entries only. The read entries added below are the ones Poll calls.
    entries = {cls + "_open", "CPhidgetInterfaceKit_close"};
    switch (kind) {
        case TPhidgetKind::InterfaceKit:
            entries.insert(entries.end(), {"CPhidgetInterfaceKit_read", "CPhidgetInterfaceKit_getInputState",
                                           "CPhidgetInterfaceKit_setOutputState",
                                           "CPhidgetInterfaceKit_getSensorRawValue"});
            break;
        case TPhidgetKind::Accelerometer:
            entries.insert(entries.end(), {"CPhidgetAccelerometer_read", "CPhidgetAccelerometer_getAcceleration"});
            break;
        case TPhidgetKind::TemperatureSensor:
            entries.insert(entries.end(),
                           {"CPhidgetTemperatureSensor_read", "CPhidgetTemperatureSensor_getTemperature"});
            break;
        case TPhidgetKind::RFID: entries.push_back("CPhidgetRFID_read"); break;
        case TPhidgetKind::Servo:
            entries.insert(entries.end(), {"CPhidgetServo_setMotorPosition", "CPhidgetServo_getMotorPosition"});
            break;
        // Servo and Encoder have no read entry, matching the default branch in Poll.
        case TPhidgetKind::Encoder: entries.push_back("CPhidgetEncoder_getEncoderPosition"); break;
    }
    return entries;
}

// A count the library reports; a failed query, or one the library lacks, counts as 0.
int32_t Count(phidget20::TCount query, phidget20::THandle handle) {
    int32_t count = 0;
    // The null test must stay in front, as the query is a pointer that the library may not have
    // filled.
    if (query == nullptr || query(handle, &count) != 0) return 0;
    return count;
}

// Stands for "nothing sent yet". The step compares with 0 or 1 only, so this value differs from
// both.
const uint8_t kNotWritten = 0xFF;

// Range of the servo pins, shared by the motor outputs and the position inputs so that both use
// the same scale.
const long double kServoMin = -23.0L;
const long double kServoMax = 232.0L;

}  // namespace

// ===================================================================================== ports

bool TPhidgets_Port::Serving() const { return Running && Served && Phidget20LibraryLoaded(); }

// The pause that paces a polling port. An Interface Kit has two such ports, digital inputs and
// sensors, and each waits its own 50 ms in a step.
double TPhidgets_Port::PollWaitMs(TPhidgetKind kind) {
    switch (kind) {
        case TPhidgetKind::Accelerometer: return 10.0;
        case TPhidgetKind::TemperatureSensor: return 200.0;
        default: return 50.0;
    }
}

void TPhidgets_Port::Poll() {
    // The phidget21 library polls the device by itself.
    if (PinCount() > 0 && !Phidget21Interface()) {
        using namespace phidget20;
        switch (Kind) {
            case TPhidgetKind::InterfaceKit: InterfaceKit_read(Handle); break;
            case TPhidgetKind::Accelerometer: Accelerometer_read(Handle); break;
            case TPhidgetKind::TemperatureSensor: TemperatureSensor_read(Handle); break;
            case TPhidgetKind::RFID: RFID_read(Handle); break;
            // Servo and Encoder are not read in advance; the sensor step asks them for each value
            // directly.
            default: break;
        }
    }
    // The wait also applies without pins and with the phidget21 interface, where it is all that
    // Poll does. The run can end during it, so callers check Serving() again before they use the
    // handle.
    Delay(PollWaitMs(Kind));
}

void TPhidgets_Port::Resize(int count) {
    // New pins come from the derived port's AddPortPin, so each kind of port names and scales its
    // own. The driver calls this once the ports are complete, not their constructors.
    ResizePins(count, [this](int i) { AddPortPin(i); });
    // Set again after resizing so that newly added pins get the port's direction too.
    SetIsInput(IsInputPort);
}

TPhidgets_DOutPort::TPhidgets_DOutPort(TPhidgetKind kind) {
    // Kind is set first, because AddPortPin and the steps choose by it.
    Kind = kind;
    Name = kind == TPhidgetKind::Servo ? ByLanguage("Motoren", "Motors", "Moteurs")
                                       : ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
    SetIsInput(false);
}

void TPhidgets_DOutPort::AddPortPin(int i) {
    const std::string n = std::to_string(i);
    if (Kind == TPhidgetKind::Servo) {
        AddPin("Mot " + n, "M" + n, kServoMin, kServoMax, false).Direction = 1;
    } else {
        AddPin("DOut" + n, "DO" + n, 0.0L, 5.0L, false).Direction = 1;
    }
}

void TPhidgets_DOutPort::SimStart() {
    TIOPort::SimStart();
    // A state no output has: the first step writes every output, whatever the pins hold now.
    for (auto& pin : Pins) pin->ScratchState = kNotWritten;
}

void TPhidgets_DOutPort::MachEsJetzt() {
    if (!Serving()) return;
    for (int i = 0; i < PinCount(); ++i) {
        TPin& pin = *Pins[static_cast<std::size_t>(i)];
        if (Kind == TPhidgetKind::Servo) {
            // A servo's position is sent in every step without comparing, so ScratchState plays no
            // part for this kind.
            const auto position = static_cast<double>(pin.GetValue());
            if (Phidget21Interface()) {
                phidget21::Servo_setPosition(Handle, i, position);
            } else {
                phidget20::Servo_setMotorPosition(Handle, i, position);
            }
            continue;
        }
        const uint8_t state = pin.IsHigh() ? 1 : 0;
        // Unchanged outputs cost no library call. After a start ScratchState is 0xFF, so a low pin
        // (0) is sent as well as a high one (1).
        if (state == pin.ScratchState) continue;
        if (Kind == TPhidgetKind::RFID) {
            phidget20::RFID_setOutputState(Handle, i, state);
        } else {
            phidget20::InterfaceKit_setOutputState(Handle, i, state);
        }
        // Noted after the call, so the next step compares with the state that was sent.
        pin.ScratchState = state;
    }
}

TPhidgets_DInPort::TPhidgets_DInPort(TPhidgetKind kind) {
    Kind = kind;
    Name = ByLanguage("Digitaleing\xE4nge", "Digital inputs", "Entr\xE9" "es digitales");
    SetIsInput(true);
}

void TPhidgets_DInPort::AddPortPin(int i) {
    const std::string n = std::to_string(i);
    AddPin("DIn" + n, "DI" + n, 0.0L, 5.0L, false);
}

void TPhidgets_DInPort::MachEsJetzt() {
    if (!Serving()) return;
    Poll();
    // The wait may have ended the run.
    if (!Serving()) return;
    uint16_t mask = 0;
    for (int i = 0; i < PinCount(); ++i) {
        // Preset to 0, so an input for which the library stores no state reads as low.
        int32_t state = 0;
        phidget20::InterfaceKit_getInputState(Handle, i, &state);
        // Bit i stands for input i: inputs 0 and 3 high give 0x0009. The word has 16 bits, so
        // inputs from 16 on are left out of the mask.
        if (i < 16 && state > 0.5) mask = static_cast<uint16_t>(mask | (1u << i));
    }
    SetPinsFromWord(mask);
}

TPhidgets_Sensors::TPhidgets_Sensors(TPhidgetKind kind) {
    Kind = kind;
    Name = kind == TPhidgetKind::Servo
               ? std::string("Position")
               : ByLanguage("Sensoreing\xE4nge", "Sensor inputs", "Entr\xE9" "es sondes");
    SetIsInput(true);
}

void TPhidgets_Sensors::AddPortPin(int i) {
    const std::string n = std::to_string(i);
    if (Kind == TPhidgetKind::Servo) {
        AddPin("Position " + n, "P" + n, kServoMin, kServoMax, false);
    } else {
        AddPin(ByLanguage("Sensor ", "Sensor ", "Sondes ") + n, "S" + n, 0.0L, 5.0L, false);
    }
}

void TPhidgets_Sensors::MachEsJetzt() {
    if (!Serving()) return;
    Poll();
    for (int i = 0; i < PinCount(); ++i) {
        // Checked for every channel: the run may have ended during the wait in Poll, and the
        // handle must not be used after that.
        if (!Serving()) return;
        using namespace phidget20;
        // Both results start at 0, so a query that stores nothing puts 0 on the pin.
        int32_t whole = 0;
        double real = 0.0;
        long double value = 0.0L;
        switch (Kind) {
            case TPhidgetKind::InterfaceKit:
                InterfaceKit_getSensorRawValue(Handle, i, &whole);
                // The raw sensor number goes on as it is, not scaled to the pin's 0..5 range.
                value = whole;
                break;
            case TPhidgetKind::Accelerometer:
                Accelerometer_getAcceleration(Handle, i, &real);
                value = real;
                break;
            case TPhidgetKind::TemperatureSensor:
                TemperatureSensor_getTemperature(Handle, i, &real);
                value = real;
                break;
            // Both interfaces offer a function of the same shape, so only the pointer is chosen
            // here and the call is shared. The encoder below does the same.
            case TPhidgetKind::Servo:
                (Phidget21Interface() ? phidget21::Servo_getPosition : Servo_getMotorPosition)(Handle, i, &real);
                value = real;
                break;
            case TPhidgetKind::Encoder:
                (Phidget21Interface() ? phidget21::Encoder_getPosition : Encoder_getEncoderPosition)(Handle, i, &whole);
                value = whole;
                break;
            // Skips SetValue below, so the pin keeps what it had.
            case TPhidgetKind::RFID: continue;  // delivers no value
        }
        Pins[static_cast<std::size_t>(i)]->SetValue(value);
    }
}

// ===================================================================================== driver

TPhidgets::TPhidgets(TPhidgetKind kind) : kind_(kind) {
    LoadPhidget20Library();
    Name = Identity(kind).name;
    // Interface Kit and Servo get outputs, only the Interface Kit gets digital inputs, and every
    // kind gets sensors. The pointers of ports that are not made stay null, so outputs_ and
    // inputs_ must be tested before use.
    if (kind == TPhidgetKind::InterfaceKit || kind == TPhidgetKind::Servo) {
        auto port = std::make_unique<TPhidgets_DOutPort>(kind);
        // Taken before the move; SubPorts owns the port, and outputs_ only refers to it.
        outputs_ = port.get();
        SubPorts.push_back(std::move(port));
    }
    if (kind == TPhidgetKind::InterfaceKit) {
        auto port = std::make_unique<TPhidgets_DInPort>(kind);
        inputs_ = port.get();
        SubPorts.push_back(std::move(port));
    }
    auto port = std::make_unique<TPhidgets_Sensors>(kind);
    sensors_ = port.get();
    SubPorts.push_back(std::move(port));
    // A starting number of pins, used until ReadDeviceLayout has asked the device. The cast
    // requires every entry of SubPorts to be a TPhidgets_Port.
    for (auto& sub : SubPorts) static_cast<TPhidgets_Port&>(*sub).Resize(kInitialPins);
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

std::string TPhidgets::Praefix() const { return Identity(kind_).praefix; }
std::string TPhidgets::BiboName() const { return std::string("Phidgets\r") + Identity(kind_).name; }
std::string TPhidgets::Beschriftung() const { return Identity(kind_).beschriftung; }

// Works in two stages: the library is loaded first, because EntriesOf asks which interface it
// speaks, and then checked for the entries this kind needs.
bool TPhidgets::LoadDriver() {
    // Which entries the kind calls depends on the interface of the library found.
    Phidget20Library().Load();
    return Phidget20Library().LoadOrReport(Name, EntriesOf(kind_));
}

bool TPhidgets::Served() const { return Phidget20Library().Serves(EntriesOf(kind_)); }

void TPhidgets::ReadDeviceLayout() {
    // Without a usable library the pins stay as they are, so a stored layout survives on a machine
    // without the driver.
    if (!Served()) return;
    using namespace phidget20;
    phidget20::THandle handle = 0;
    OpenDevice(kind_, &handle, BaseAddress);
    const bool v21 = Phidget21Interface();
    const bool kit = kind_ == TPhidgetKind::InterfaceKit;
    // Through the phidget21 interface only an Interface Kit is asked for its counts.
    int32_t outputs = v21 ? (kit ? Count(phidget21::InterfaceKit_getOutputCount, handle) : 0)
                          : Count(InterfaceKit_getNumOutputs, handle);
    int32_t inputs = v21 ? (kit ? Count(phidget21::InterfaceKit_getInputCount, handle) : 0)
                         : Count(InterfaceKit_getNumInputs, handle);
    int32_t sensors = 0;
    switch (kind_) {
        case TPhidgetKind::InterfaceKit:
            sensors = Count(v21 ? phidget21::InterfaceKit_getSensorCount : InterfaceKit_getNumSensors, handle);
            break;
        case TPhidgetKind::Accelerometer:
        // Fixed at two channels; the device is not asked.
        case TPhidgetKind::TemperatureSensor: sensors = 2; break;
        case TPhidgetKind::RFID:
            sensors = 1;
            outputs = 4;
            break;
        case TPhidgetKind::Servo:
            // Servo counts are fixed as well, one position input for each of the four motors,
            // whatever the queries above returned.
            outputs = 4;
            sensors = 4;
            break;
        case TPhidgetKind::Encoder:
            inputs = 0;
            sensors = 1;
            break;
    }
    // The device was opened only for the questions and is closed before the pins change, which
    // leaves it free for the run start to open.
    CloseDevice(handle);
    // A device reports a handful of channels; a count beyond any port's reach is a broken answer.
    auto bounded = [](int32_t n) { return n < 0 ? 0 : (n > 1024 ? 1024 : n); };
    // Ports this kind does not have are passed over. The limit turns -1 into 0 and 5000 into 1024.
    if (outputs_ != nullptr) outputs_->Resize(bounded(outputs));
    if (inputs_ != nullptr) inputs_->Resize(bounded(inputs));
    if (sensors_ != nullptr) sensors_->Resize(bounded(sensors));
    // Resizing may have added or removed pins, so the table is built anew.
    BuildPinTable();
}

void TPhidgets::getKonfigData() {
    TIOInterface::getKonfigData();
    LoadDriver();
    ShowPortsInPinEditor();
    // The page edits this text; ApplyConfig turns it back into the base address.
    SerialText = std::to_string(BaseAddress);
    ConfigPage().AddEditRow(ByLanguage("Seriennummer", "Serial number", "No. de s\xE9rie"), SerialText, 0, 100);
}

void TPhidgets::ApplyConfig() {
    const int32_t serial = StrToInt(SerialText);
    // The base address holds 16 bits: a larger number would open another device.
    if (serial < 0 || serial > 0xFFFF) throw EConvertError(SerialText);
    // After the check the cast loses nothing; unchecked, 65537 would have become 1.
    BaseAddress = static_cast<uint16_t>(serial);
    TIOInterface::ApplyConfig();
    // Needs the new base address, by which it opens the device.
    ReadDeviceLayout();
    // ReadDeviceLayout returns early without the library, so the table is built here for that case
    // too.
    BuildPinTable();
    UpdatePorts();
}

int TPhidgets::RunConfigDialog() {
    // The page (getKonfigData) has said so already.
    if (!Served()) return 2;
    return TIOInterface::RunConfigDialog();
}

void TPhidgets::readFromStream(QIODevice* stream, TReader& reader) {
    // Reading the record and asking the device are separate calls, so a caller can load the stored
    // data without touching hardware and ask the device later.
    readStoredFromStream(stream, reader);
    AskDeviceAfterRecord();
}

void TPhidgets::readStoredFromStream(QIODevice* stream, TReader& reader) {
    // A record that breaks off leaves the driver as it was.
    ReadDriverRecordOrRestore(*this, stream, reader,
                              [this](QIODevice* s, TReader& r) { TIOInterface::readFromStream(s, r); });
}

void TPhidgets::AskDeviceAfterRecord() { ReadDeviceLayout(); }

// The ports hold copies of the handle, so this must be called again whenever Handle or its
// validity changes. With served false, Serving() fails and their steps do nothing.
void TPhidgets::GiveHandleToPorts(bool served) {
    for (auto& port : SubPorts) {
        auto& own = static_cast<TPhidgets_Port&>(*port);
        own.Handle = Handle;
        own.Served = served;
    }
}

void TPhidgets::SimStart() {
    open_ = false;
    // Cuts the ports off first: if the library is missing and the start returns below, none of
    // them goes on with an earlier handle.
    GiveHandleToPorts(false);
    if (!LoadDriver()) return;
    // Base address 0 means no particular serial number and becomes -1, which accepts any device.
    const int32_t serial = BaseAddress == 0 ? -1 : BaseAddress;
    Handle = 0;
    OpenDevice(kind_, &Handle, serial);
    // Tells that an open was attempted, not that a device answered. SimStop relies on it to close
    // what was opened here.
    open_ = true;
    // A servo of the phidget21 library moves only while engaged.
    if (kind_ == TPhidgetKind::Servo && Phidget21Interface() && Handle != 0 && outputs_ != nullptr) {
        // Engaged before the ports are served, so the first position a step sends already finds
        // the motor active.
        for (int i = 0; i < outputs_->PinCount(); ++i) phidget21::Servo_setEngaged(Handle, i, 1);
    }
    // Comes before the base class starts the ports, so that their first step has a valid handle.
    GiveHandleToPorts(true);
    TIOInterface::SimStart();
    UpdatePorts();
}

void TPhidgets::SimStop() {
    // Without its library the stop says so again, as the page and the start did; the start then
    // started nothing, so there is nothing to stop.
    if (!LoadDriver()) {
        GiveHandleToPorts(false);
        open_ = false;
        return;
    }
    // The order matters: the ports stop, then lose the handle, and only then is the device closed,
    // so no step can use a closed handle.
    TIOInterface::SimStop();
    GiveHandleToPorts(false);
    if (open_ && Phidget20Library().Serves(EntriesOf(kind_))) CloseDevice(Handle);
    open_ = false;
}

void TPhidgets::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    // Written as four hex digits: serial number 4660 is stored as "1234".
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TPhidgets::ReadSettings(TIniFile& ini, const std::string& section) {
    // A missing entry gives 0, which opens any device.
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
    // Comes after the base address is set, since the device is opened by it and the pins then
    // follow its counts.
    ReadDeviceLayout();
}

void RegisterPhidgetsDrivers() {
    RegisterClass<TPhidgets_IFK>();
    RegisterClass<TPhidgets_ACCEL>();
    RegisterClass<TPhidgets_TEMP>();
    RegisterClass<TPhidgets_RFID>();
    RegisterClass<TPhidgets_Servo>();
    RegisterClass<TPhidgets_Encoder>();
}

std::vector<std::string> TPhidgets::PackageLibraries() const {
    return {Phidget20Library().WindowsName()};
}

}  // namespace nemrix
