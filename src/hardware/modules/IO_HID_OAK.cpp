/*
 * Moves values between the pins of the Oak driver classes and HID reports. The driver's
 * constructor turns a product id into a name and a set of ports, and its run start empties the
 * input queue and switches report mode on before any port steps. A sensor port then runs its own
 * step: ReadDue decides whether to read, ReadNewest fetches the latest report, and Decode writes
 * the pins. The relay port goes the other way and writes only when a level differs from the one
 * kept in ScratchState. The digital module's ports have an empty step, because one report carries
 * all three and their driver handles them together.
 */
#include "hardware/modules/IO_HID_OAK.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/Clock.h"
#include "platform/HidDevice.h"

namespace nemrix {

namespace {

constexpr char kOakName[] = "Toradex Oak";
constexpr int kDioPorts = 3;
constexpr int kDioPins = 8;

// Joins two report bytes, low byte first: 10 27 (hex) gives 0x2710 = 10000. There is no bounds
// check here, so the caller must know that offset + 1 lies inside the report.
uint16_t U16(const uint8_t* report, int offset) {
    return static_cast<uint16_t>(report[offset] | (report[offset + 1] << 8));
}

uint8_t Level(const TPin& pin) { return pin.IsHigh() ? 1 : 0; }

// Notes a level that differs from the remembered one; true when it changed.
bool Remember(TPin& pin, uint8_t level) {
    // The new level is stored as part of the comparison, so a second call with the same level
    // returns false. Callers must run this for each output pin and not stop at the first change,
    // or later pins would keep an outdated remembered level.
    if (pin.ScratchState == level) return false;
    pin.ScratchState = level;
    return true;
}

}  // namespace

// ===================================================================================== port base

THID_OAK_Port::THID_OAK_Port() {
    Name = Translate("Kan\xE4le");
    SetIsInput(true);
}

void THID_OAK_Port::SimStart() {
    THIDPort::SimStart();
    // Makes the first step of a run read at once instead of waiting out an interval counted from
    // the previous run.
    readSinceStart_ = false;
}

// Answering true also uses up the interval, whether or not a report then arrives. With 1000 ms and
// a read at tick 5000, tick 5999 is refused and 6000 allowed. The next interval counts from the
// actual read, so a late step shifts the ones after it.
bool THID_OAK_Port::ReadDue() {
    const uint32_t now = platform::GetClock().TickCount();
    if (!readSinceStart_) {
        readSinceStart_ = true;
        lastReadTick_ = now;
        return true;
    }
    // A tick count below the last read (it wrapped or was set back) starts the interval again.
    if (now < lastReadTick_) {
        // With a last read at 5000, an interval of 1000 and a clock now at 200, this step does not
        // read and the next read comes from tick 1200 on. Without this branch the unsigned
        // difference below would be huge after a clock set back and would allow a read at once.
        lastReadTick_ = now;
        return false;
    }
    if (now - lastReadTick_ < ReadIntervalMs) return false;
    lastReadTick_ = now;
    return true;
}

// Drains the queue without waiting and falls back to a timed wait only when it was empty. The
// buffer is cleared before the handle test, so the caller gets zeros even without a device.
int THID_OAK_Port::ReadNewest(uint8_t* report) {
    std::memset(report, 0, kReportSize);
    if (Handle == platform::kNoHidHandle) return 0;
    platform::HidService& hid = platform::Hid();
    uint8_t waiting[kReportSize];
    int size = 0;
    // Everything that queued up since the last read: the newest counts. Bounded by the ring.
    for (std::size_t n = 0; n <= platform::HidService::kInputRing; ++n) {
        const int got = hid.Read(Handle, waiting, sizeof waiting);
        if (got <= 0) break;
        // Clears what the previous, possibly longer report left, so that its tail cannot show up
        // behind a shorter newer one.
        std::memset(report, 0, kReportSize);
        std::memcpy(report, waiting, static_cast<std::size_t>(got));
        size = got;
    }
    if (size == 0) {
        // A negative result counts as no report, so callers need to test only for a size above 0.
        // This wait can hold up the calling step for as long as kReadWaitMs.
        size = std::max(0, hid.ReadTimeout(Handle, report, kReportSize, kReadWaitMs));
    }
    return size;
}

void THID_OAK_Port::MachEsJetzt() {
    if (Handle == platform::kNoHidHandle) return;
    // An interval of 0 skips ReadDue altogether. The device test comes first, so a step without a
    // device does not use up the interval.
    if (ReadIntervalMs != 0 && !ReadDue()) return;
    uint8_t report[kReportSize];
    const int size = ReadNewest(report);
    if (size > 0) Decode(report, size);
    if (ReadIntervalMs == 0) Delay(1);
}

// ===================================================================================== sensor ports

TOakSensorPort::TOakSensorPort(std::vector<TOakChannel> channels, uint32_t intervalMs)
    : channels_(std::move(channels)) {
    // Pins are added in table order, which is what lets Decode pair Pins[i] with channels_[i].
    for (const TOakChannel& channel : channels_) AddPin(channel.Description, channel.Label, 0.0L, 5.0L, false);
    SetIsInput(true);
    ReadIntervalMs = intervalMs;
}

void TOakSensorPort::Decode(const uint8_t* report, int size) {
    for (std::size_t i = 0; i < channels_.size() && i < Pins.size(); ++i) {
        const TOakChannel& channel = channels_[i];
        // A report too short for the channel leaves its pin alone.
        if (channel.Offset + 1 >= size) continue;
        // Both bytes are known to be inside the report here: a channel at offset 3 needs a size of
        // at least 5.
        const uint16_t raw = U16(report, channel.Offset);
        // The cast to int16_t has to come before the widening: raw 0xFC18 is -1000 for a signed
        // channel but 64536 for an unsigned one.
        const long double value = channel.Signed ? static_cast<long double>(static_cast<int16_t>(raw))
                                                 : static_cast<long double>(raw);
        // The arithmetic is in long double, so nothing is cut off: raw 29815 with 1/100 gives
        // 298.15.
        Pins[i]->SetValue(value * channel.Multiplier / channel.Divisor);
    }
}

TOAK_FeuchtePort::TOAK_FeuchtePort()
    : TOakSensorPort({{"Humidity", "RH", 3, false, 1, 10000}, {"Temperature [K]", "T", 5, false, 1, 100}}, 1000) {}

// The scales differ from the humidity port: pressure is multiplied, so raw 10132 gives 101320, and
// temperature is divided by 10 rather than 100, so raw 2981 gives 298.1.
TOAK_PressurePort::TOAK_PressurePort()
    : TOakSensorPort({{"Pressure [Pa]", "P", 3, false, 10, 1}, {"Temperature [K]", "T", 5, false, 1, 10}}, 1000) {}

TOAK_LuxPort::TOAK_LuxPort() : TOakSensorPort({{"Lux", "Lux", 3, false, 1, 1}}, 1000) {}

TOAK_DistancePort::TOAK_DistancePort() : TOakSensorPort({{"Distance [m]", "D", 3, false, 1, 10000}}, 500) {}

TOAK_MotionPort::TOAK_MotionPort() : TOakSensorPort({{"Motion", "M", 3, false, 1, 1}}, 500) {}

TOAK_420mAPort::TOAK_420mAPort() : TOakSensorPort({{"Current [mA]", "mA", 3, false, 1, 1000}}, 500) {}

// All three channels are unsigned, so none of these pins can go negative; raw 31416 on an angle
// channel gives 3.1416.
TOAK_TiltPort::TOAK_TiltPort()
    : TOakSensorPort({{"Accelleration [m/s\xB2]", "ACC", 3, false, 1, 1000},
                      {"Zenith [rad]", "ZEN", 5, false, 1, 10000},
                      {"Azimuth [rad]", "AZI", 7, false, 1, 10000}},
                     100) {}

// Signed channels, unlike the tilt port at the same offsets: raw 0xD9B2 is -9806 and gives -9.806.
TOAK_AccPort::TOAK_AccPort()
    : TOakSensorPort({{"Acceleration X [m/s\xB2]", "AX", 3, true, 1, 1000},
                      {"Acceleration Y [m/s\xB2]", "AY", 5, true, 1, 1000},
                      {"Acceleration Z [m/s\xB2]", "AZ", 7, true, 1, 1000}},
                     100) {}

TOAK_MagRPort::TOAK_MagRPort()
    : TOakSensorPort({{"Angle [rad]", "RAD", 3, false, 1, 10000},
                      {"Magnitude", "MAG", 5, false, 1, 1},
                      {"Status", "STA", 7, false, 1, 1}},
                     500) {}

namespace {

// Builds the eight channels in a loop because only the index changes: channel 0 sits at bytes 3
// and 4, channel 7 at 17 and 18, so a full report needs at least 19 bytes. A shorter one updates
// only the channels it covers.
std::vector<TOakChannel> VoltageChannels() {
    static const char* const descriptions[] = {"Voltage 0", "Voltage 1", "Voltage 2", "Voltage 3",
                                               "Voltage 4", "Voltage 5", "Voltage 6", "Voltage 7"};
    static const char* const labels[] = {"CH0", "CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7"};
    std::vector<TOakChannel> channels;
    for (int i = 0; i < 8; ++i) channels.push_back({descriptions[i], labels[i], 3 + 2 * i, true, 1, 1000});
    return channels;
}

}  // namespace

TOAK_10VPort::TOAK_10VPort() : TOakSensorPort(VoltageChannels(), 0) {}

TOAK_OptoInPort::TOAK_OptoInPort() {
    for (int i = 0; i < 8; ++i) {
        AddPin("Opto IN " + std::to_string(i), "CH" + std::to_string(i), 0.0L, 5.0L, false);
    }
    SetIsInput(true);
}

void TOAK_OptoInPort::Decode(const uint8_t* report, int size) {
    // The eight inputs share byte 3, so a report needs at least 4 bytes; a shorter one leaves the
    // pins as they are.
    if (size <= 3) return;
    // Pin i takes bit i: a byte of 0x05 sets CH0 and CH2 high and the other six low.
    for (std::size_t i = 0; i < Pins.size(); ++i) Pins[i]->SetDigital((report[3] >> i) & 1u);
}

// ===================================================================================== relays

TOAK_RelaisPort::TOAK_RelaisPort() {
    for (int i = 0; i < 4; ++i) {
        AddPin(Translate("Relais") + " " + std::to_string(i), "RL" + std::to_string(i), 0.0L, 5.0L, false);
    }
    SetIsInput(false);
}

void TOAK_RelaisPort::MachEsJetzt() {
    if (Handle == platform::kNoHidHandle) return;
    // Byte 0 stays 0 and relay i goes into byte i + 1, so RL0 and RL2 high give 00 01 00 01 00.
    uint8_t report[5] = {0, 0, 0, 0, 0};
    bool changed = false;
    for (std::size_t i = 0; i < 4 && i < Pins.size(); ++i) {
        // Each level is filled in even when just one pin changed, because the report sets all four
        // relays together.
        report[i + 1] = Level(*Pins[i]);
        if (Remember(*Pins[i], report[i + 1])) changed = true;
    }
    // An unchanged step ends here, without a write and without the wait after it.
    if (!changed) return;
    platform::Hid().Write(Handle, report, sizeof report);
    Delay(kWriteWaitMs);
}

// ===================================================================================== digital I/O

TOAK_DIOPort::TOAK_DIOPort(int letter) : Letter(letter) {
    const std::string name(1, static_cast<char>('A' + letter));
    Name = "Port " + name;
    for (int i = 0; i < kDioPins; ++i) {
        const std::string label = name + std::to_string(i);
        TPin& pin = AddPin(label, label, 0.0L, 5.0L, true);
        // Marks the pin as one whose direction OakPinDialog may change; pins without this mark
        // keep theirs.
        pin.DirectionSelectable = 1;
        // A: 0-3 in, 4-7 out; B in; C out.
        pin.Direction = letter == 2 || (letter == 0 && i >= 4) ? 1 : 0;
    }
}

// With the default directions this gives 0xF0 for port A, 0x00 for B and 0xFF for C.
uint8_t TOAK_DIOPort::DirectionMask() const {
    uint8_t mask = 0;
    for (std::size_t i = 0; i < Pins.size() && i < kDioPins; ++i) {
        if (Pins[i]->Direction == 1) mask |= static_cast<uint8_t>(1u << i);
    }
    return mask;
}

// The direction plays no part here, so a pin set to open drain has its bit even while it is an
// input. Pins 0 and 3 in that mode give 0x09.
uint8_t TOAK_DIOPort::OpenDrainMask() const {
    uint8_t mask = 0;
    for (std::size_t i = 0; i < Pins.size() && i < kDioPins; ++i) {
        if (Pins[i]->Options[kOutputModeOption] == 1) mask |= static_cast<uint8_t>(1u << i);
    }
    return mask;
}

// ===================================================================================== driver

namespace {

struct TOakKind {
    uint16_t ProductId;
    const char* Name;  // the second caption line; nullptr: the translated relay name
};

// Searched by the full product id, so 0x100A finds its own entry and not the one for 10. An id
// that is not listed gets the bare family name.
constexpr TOakKind kKinds[] = {
    {1, "Humidity Sensor"},      {2, "Pressure Sensor"},  {3, "Lux Sensor"},        {4, "Inclination Sensor"},
    {5, "Distance Sensor"},      {6, "Motion Detector"},  {9, "4-20mA Sensor"},     {10, "Inclination Sensor"},
    {11, "Rotation Encoder"},    {13, nullptr},           {14, "+/-10V ADC"},       {15, "8 Opto Inputs"},
    {16, "Digital IO"},          {0x100A, "Acceleration Sensor"},
};

std::string OakName(uint16_t productId) {
    for (const TOakKind& kind : kKinds) {
        if (kind.ProductId != productId) continue;
        return std::string(kOakName) + "\r" + (kind.Name != nullptr ? kind.Name : "4 " + Translate("Relais"));
    }
    return kOakName;
}

// Chooses by the full product id, so it has to be given the id before the constructor masks it. An
// unknown id, such as the 0 of the default constructor, gets a base port that has no pins and
// decodes nothing.
void AddOakPorts(TIOInterface::TPortList& ports, uint16_t productId) {
    switch (productId) {
        case 1: ports.push_back(std::make_unique<TOAK_FeuchtePort>()); break;
        case 2: ports.push_back(std::make_unique<TOAK_PressurePort>()); break;
        case 3: ports.push_back(std::make_unique<TOAK_LuxPort>()); break;
        case 4:
        case 10: ports.push_back(std::make_unique<TOAK_TiltPort>()); break;
        case 5: ports.push_back(std::make_unique<TOAK_DistancePort>()); break;
        case 6: ports.push_back(std::make_unique<TOAK_MotionPort>()); break;
        case 9: ports.push_back(std::make_unique<TOAK_420mAPort>()); break;
        case 11: ports.push_back(std::make_unique<TOAK_MagRPort>()); break;
        case 13: ports.push_back(std::make_unique<TOAK_RelaisPort>()); break;
        case 14: ports.push_back(std::make_unique<TOAK_10VPort>()); break;
        case 15: ports.push_back(std::make_unique<TOAK_OptoInPort>()); break;
        case 16:
            // The order A, B, C matters: TOak_DIO::Port uses the letter as the index into
            // SubPorts.
            for (int letter = 0; letter < kDioPorts; ++letter) ports.push_back(std::make_unique<TOAK_DIOPort>(letter));
            break;
        case 0x100A: ports.push_back(std::make_unique<TOAK_AccPort>()); break;
        default: ports.push_back(std::make_unique<THID_OAK_Port>()); break;
    }
}

}  // namespace

THID_OAK::THID_OAK(uint16_t productId) : ProductId(productId) {
    Name = OakName(productId);
    EnumerateDevices(kVendorId, productId);
    AddOakPorts(SubPorts, productId);
    // Masking waits until the name and ports are chosen: 0x100A becomes 0x00A = 10, which would
    // have selected the tilt port. Later device listings and ChosenDevice use the masked id.
    ProductId = static_cast<uint16_t>(productId & 0x0FFF);
    ChosenDevice.VendorId = kVendorId;
    ChosenDevice.ProductId = ProductId;
    IsLegacy = false;
    InputCount = 0;
    BuildPinTable();
    UpdatePorts();
}

std::string THID_OAK::Praefix() const { return "OAK"; }
std::string THID_OAK::BiboName() const { return Name; }
std::string THID_OAK::Beschriftung() const { return "OAK"; }

// Only code (byte 4) and value (byte 6) vary; the initializer zeroes the rest up to kFeatureSize.
// Without a device it returns quietly, which is why SimStop can call it unconditionally.
void THID_OAK::SendFeature(uint8_t code, uint8_t value) {
    if (DeviceHandle() == platform::kNoHidHandle) return;
    uint8_t report[kFeatureSize] = {0, 0, 0, 1, code, 0, value};
    platform::Hid().SendFeature(DeviceHandle(), report, sizeof report);
}

void THID_OAK::SetReportMode(bool on) { SendFeature(1, on ? 1 : 0); }

void THID_OAK::SimStart() {
    THIDInterface::SimStart();
    if (DeviceHandle() == platform::kNoHidHandle) return;
    // Drops reports queued before this run, so that the first read cannot take an old value. It
    // has to come before report mode is switched on, or it could discard fresh reports as well.
    platform::Hid().FlushInput(DeviceHandle());
    SetReportMode(true);
}

void THID_OAK::SimStop() {
    // Has to precede the base stop, because SendFeature needs the device handle.
    SetReportMode(false);
    THIDInterface::SimStop();
}

void THID_OAK::InstallPinDialog() {
    // The handler keeps a plain pointer to this driver, so it must not be called once the driver
    // is gone.
    PinEdit().OnPinSettings = [this](TPin& pin) { OakPinDialog(pin); };
}

void THID_OAK::getKonfigData() {
    TIOInterface::getKonfigData();
    // Lists the devices again each time the dialog opens, so it shows what is attached now.
    // DeviceNames is rebuilt with one name per entry of Devices, so that a row index means the
    // same device in both.
    EnumerateDevices(kVendorId, ProductId);
    DeviceNames.clear();
    for (std::size_t i = 0; i < Devices.size(); ++i) {
        // Entry 0 is "no device"; the others show their product name.
        DeviceNames.push_back(i == 0 ? Devices[i].DisplayName : Devices[i].ProductName);
    }
    ShowPortsInPinEditor();
    InstallPinDialog();
    AddDeviceRow(Translate("Ger\xE4t"), ChosenIndex, DeviceNames, kRowWidth);
}

void THID_OAK::ApplyConfig() {
    TakeDeviceRow(ChosenIndex);
    BuildPinTable();
    TIOInterface::ApplyConfig();
}

void THID_OAK::OakPinDialog(TPin& pin) {
    // The dialog works on copies, so leaving it without OK changes nothing on the pin. Any stored
    // value other than 1 is shown as the first choice.
    int direction = pin.Direction == 1 ? 1 : 0;
    int mode = pin.Options[TOAK_DIOPort::kOutputModeOption] == 1 ? 1 : 0;
    TPropDialog& dialog = Default_Dlg(pin.Description, 0);
    dialog.PinBtnVisible = false;
    dialog.Page().AddComboRow(Translate("Richtung"), direction, {Translate("Eingang"), Translate("Ausgang")},
                              kPinRowWidth);
    dialog.Page().AddComboRow("Output mode", mode, {"CMOS", "OPEN DRAIN"}, kPinRowWidth);
    const int result = dialog.ShowModal();
    // Freeing a property dialog clears the pin editor's handler: this one stays.
    InstallPinDialog();
    // The handler is already back in place at this point, so a cancelled dialog keeps it too.
    if (result != 1) return;
    // A sensor's pins keep their fixed direction: only the digital lines can turn.
    if (pin.DirectionSelectable == 1) pin.Direction = direction == 1 ? 1 : 0;
    pin.Options[TOAK_DIOPort::kOutputModeOption] = mode == 1 ? 1 : 0;
    PinEdit().ShowPin(&pin);
}

void THID_OAK::writeToStream(QIODevice* stream, TWriter& writer) { WriteRecordWithIds(stream, writer); }

void THID_OAK::readFromStream(QIODevice* stream, TReader& reader) { ReadRecordWithIds(stream, reader); }

// ===================================================================================== drivers

TOak_Feuchte::TOak_Feuchte() : THID_OAK(1) {}
TOak_Pressure::TOak_Pressure() : THID_OAK(2) {}
TOak_Lux::TOak_Lux() : THID_OAK(3) {}
TOak_Distance::TOak_Distance() : THID_OAK(5) {}
TOak_Motion::TOak_Motion() : THID_OAK(6) {}
TOak_420mA::TOak_420mA() : THID_OAK(9) {}
TOak_Tilt::TOak_Tilt() : THID_OAK(10) {}
TOak_MagR::TOak_MagR() : THID_OAK(11) {}
TOak_Relais::TOak_Relais() : THID_OAK(13) {}
TOak_10V::TOak_10V() : THID_OAK(14) {}
TOak_OptoIn::TOak_OptoIn() : THID_OAK(15) {}
// Needs the full id: passing 10 would give this class the tilt port with its unsigned channels.
TOak_Acc::TOak_Acc() : THID_OAK(0x100A) {}
TOak_DIO::TOak_DIO() : THID_OAK(16) {}

void TOak_DIO::SimStart() {
    THID_OAK::SimStart();
    if (DeviceHandle() == platform::kNoHidHandle) return;
    // Directions of each port, then its open-drain outputs; the run does not step meanwhile.
    for (int letter = 0; letter < kDioPorts; ++letter) {
        TOAK_DIOPort& port = Port(letter);
        // Codes 2, 3 and 4 carry the directions of A, B and C, and codes 5, 6 and 7 below their
        // open-drain masks. Port B thus uses 3 and 6. The masks are sent only here, so a direction
        // changed during a run reaches the device at the next start.
        SendFeature(static_cast<uint8_t>(2 + letter), port.DirectionMask());
        port.Delay(-THID_OAK_Port::kWriteWaitMs);
        SendFeature(static_cast<uint8_t>(5 + letter), port.OpenDrainMask());
        port.Delay(-THID_OAK_Port::kWriteWaitMs);
    }
}

// One step for all three ports: a single report feeds the input pins, and a single output report
// carries the levels of the output pins. Each pin is handled by its direction, so a port may mix
// both kinds.
void TOak_DIO::MachEsJetzt() {
    for (const auto& port : SubPorts) {
        // One busy port holds back the whole step, since the ports share the device and its
        // reports. The wait at the end is set on port A alone, and that is enough to pace all
        // three.
        if (port->Busy) return;
    }
    if (DeviceHandle() == platform::kNoHidHandle) return;
    TOAK_DIOPort& first = Port(0);
    uint8_t report[THID_OAK_Port::kReportSize];
    const int size = first.ReadNewest(report);
    // The levels of A, B and C go into bytes 1, 3 and 5; the other bytes stay 0. A4 and A5 high
    // with everything else low give 00 30 00 00 00 00 00.
    uint8_t out[7] = {0, 0, 0, 0, 0, 0, 0};
    bool changed = false;
    for (int letter = 0; letter < kDioPorts; ++letter) {
        TOAK_DIOPort& port = Port(letter);
        const int inputByte = 3 + letter;
        for (std::size_t i = 0; i < port.Pins.size() && i < kDioPins; ++i) {
            TPin& pin = *port.Pins[i];
            if (pin.Direction == 0) {
                // Inputs of A, B and C come from bytes 3, 4 and 5. A report of 5 bytes therefore
                // updates A and B and leaves the inputs of C unchanged, and a size of 0 leaves
                // them all.
                if (size > inputByte) pin.SetDigital((report[inputByte] >> i) & 1u);
                continue;
            }
            const uint8_t level = Level(pin);
            if (level != 0) out[1 + 2 * letter] |= static_cast<uint8_t>(1u << i);
            if (Remember(pin, level)) changed = true;
        }
    }
    // One changed pin sends the levels of all outputs, because the report has no way to address a
    // single pin.
    if (changed) platform::Hid().Write(DeviceHandle(), out, sizeof out);
    // Runs whether or not something was written, so it also sets the pace of the reads.
    first.Delay(THID_OAK_Port::kWriteWaitMs);
}

// A further driver class needs its line here, a case in AddOakPorts and an entry in kKinds;
// without the case it would get the port without pins.
void RegisterOakDrivers() {
    RegisterClass<THID_OAK>();
    RegisterClass<TOak_Feuchte>();
    RegisterClass<TOak_Pressure>();
    RegisterClass<TOak_Lux>();
    RegisterClass<TOak_Distance>();
    RegisterClass<TOak_Motion>();
    RegisterClass<TOak_420mA>();
    RegisterClass<TOak_Tilt>();
    RegisterClass<TOak_MagR>();
    RegisterClass<TOak_Relais>();
    RegisterClass<TOak_10V>();
    RegisterClass<TOak_OptoIn>();
    RegisterClass<TOak_DIO>();
    RegisterClass<TOak_Acc>();
}

}  // namespace nemrix
