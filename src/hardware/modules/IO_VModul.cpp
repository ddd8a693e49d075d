/*
 * Shifts 16 output bits out and 16 input bits in over the control lines of a serial port: DTR
 * carries an output bit, CTS returns an input bit, and a pulse on the transmit line moves to the
 * next one. The driver owns the serial device and lends a raw pointer to the Lines of both ports,
 * which do the transfers in their own steps. The RS232 ports clock with a timed break, the USB
 * ports with a zero byte, which needs the line settings made in TVModulUSB::SimStart. BaseAddress
 * holds the COM number, and 0 means no port.
 */
#include "hardware/modules/IO_VModul.h"

#include "core/run/RunServices.h"
#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_Com.h"
#include "hardware/framework/IO_srial.h"
#include "platform/Clock.h"
#include "platform/SerialDevice.h"

namespace nemrix {

namespace {

constexpr int kBits = 16;
constexpr uint32_t kRs232Interval = 10;  // ms: inputs are read when more than this has passed
constexpr uint32_t kUsbInterval = 16;    // ms: at least this

void AddPins(TIOPort& port, const std::string& description, const std::string& label) {
    for (int n = 1; n <= kBits; ++n) {
        const std::string number = std::to_string(n);
        port.AddPin(description + number, label + number, 0.0L, 5.0L, false);
    }
}

std::string RelayText() { return ByLanguage("Relais ", "Relay ", "Relais "); }
// The literal is split because a hex escape takes in every hex digit after it and would swallow
// the following e.
std::string InputText() { return ByLanguage("Eingang ", "Input ", "Entr\xE9" "e "); }

// The USB clock: break off, then a 00 byte, a short pulse on the transmit line at 256000 baud.
void ClockUsb(const TVModulLines& lines) {
    lines.Break(false);
    lines.WriteZero();
}

}  // namespace

// ===================================================================================== lines

void TVModulLines::Rts(bool on) const {
    // Without a device the line calls do nothing, so a port can be stepped although its COM port
    // did not open.
    if (Device != nullptr) Device->EscapeFunction(on ? platform::kSetRts : platform::kClrRts);
}

void TVModulLines::Dtr(bool on) const {
    if (Device != nullptr) Device->EscapeFunction(on ? platform::kSetDtr : platform::kClrDtr);
}

void TVModulLines::Break(bool on) const {
    if (Device != nullptr) Device->EscapeFunction(on ? platform::kSetBreak : platform::kClrBreak);
}

bool TVModulLines::Cts() const {
    uint32_t bits = 0;
    // A missing device or a failed status request reads as an input that is off.
    if (Device == nullptr || Device->GetModemStatus(bits) != 0) return false;
    return (bits & platform::kMsCtsOn) != 0;
}

void TVModulLines::WriteZero() const {
    if (Device == nullptr) return;
    const uint8_t zero = 0;
    Device->Write(&zero, 1, 1000);
}

// Turns a number outside 0 .. kVModulHighestCom into 0, no port, before it is narrowed to 16 bits.
uint16_t VModulComNumber(int index) {
    return static_cast<uint16_t>(index >= 0 && index <= kVModulHighestCom ? index : 0);
}

// The caller owns the device. Null comes back for number 0 and for a number without a device path;
// the error code is not passed on.
std::unique_ptr<platform::SerialDevice> OpenVModulPort(int number) {
    if (number == 0) return nullptr;
    // Every number through the same table, 10 and above too.
    const std::string path = ComDevicePath(number);
    int error = 0;
    return path.empty() ? nullptr : platform::SerialDevice::Open(path, error);
}

// Sets the line so that a zero byte makes one short clock pulse: the start bit and seven zero data
// bits last 8 / 256000 s, about 31 microseconds. The state is read first, and nothing is changed
// if that fails.
void SetVModulUsbLine(platform::SerialDevice* device) {
    platform::SerialState state;
    if (device == nullptr || device->GetState(state) != 0) return;
    state.baudRate = 256000;
    state.byteSize = 7;
    state.parity = 0;
    state.stopBits = 0;
    state.flags = 0;
    device->SetState(state);
}

void WriteVModulSettings(const TIOInterface& driver, TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", driver.Name);
    ini.WriteInteger(section, "COM", driver.BaseAddress);
}

void ReadVModulSettings(TIOInterface& driver, TIniFile& ini, const std::string& section) {
    driver.BaseAddress = VModulComNumber(ini.ReadInteger(section, "COM", 0));
    driver.UpdatePorts();
}

// One clock pulse of waitMs. The break is switched off first so that switching it on makes an edge
// even if the line was left in break.
void ClockVModulRs232(TIOPort& port, const TVModulLines& lines, double waitMs) {
    lines.Break(false);
    lines.Break(true);
    port.Delay(waitMs);
    lines.Break(false);
}

// Pulses RTS eight times with DTR held low. It sleeps on the platform clock, 5 + 8 * 3 = 29 ms in
// all, and blocks its caller for that time.
void ResetVModul(const TVModulLines& lines) {
    platform::Clock& clock = platform::GetClock();
    lines.Break(false);
    lines.Dtr(false);
    lines.Rts(false);
    clock.SleepMs(5);
    for (int i = 0; i < 8; ++i) {
        lines.Dtr(false);
        lines.Rts(true);
        clock.SleepMs(3);
        lines.Dtr(false);
        lines.Rts(false);
    }
}

// ===================================================================================== ports

TVModulOutPort::TVModulOutPort() {
    ClearPinList();
    Name = ByLanguage("Relais", "Relays", "Relais");
    AddPins(*this, RelayText(), "R");
    SetIsInput(false);
}

void TVModulOutPort::MachEsJetzt() {
    if (BaseAddress == 0) return;
    const uint16_t pattern = GetPinsAsWord();
    // The pattern is sent only when it changed, because one RS232 transfer asks for 5 + 16 * (1 +
    // 3) + 1 = 70 ms of delays.
    if (pattern == LastPattern) return;
    set_relais(pattern);
    LastPattern = pattern;
}

// Sends the pattern with bit 0 first while RTS is high, and drops RTS after the last bit. For
// 0x0005, DTR is high at the first and third clock and low at the other fourteen. DTR is set 1 ms
// before each clock so that the level is steady when the pulse comes.
void TVModulOutPort::set_relais(uint16_t pattern) {
    Lines.Rts(true);
    Delay(5);
    for (int i = 0; i < kBits; ++i) {
        Lines.Dtr(((pattern >> i) & 1u) != 0);
        Delay(1);
        ClockVModulRs232(*this, Lines, 3);
    }
    Lines.Rts(false);
    Delay(1);
}

TVModulInPort::TVModulInPort() {
    ClearPinList();
    Name = ByLanguage("Optoeing\xE4nge", "Opto inputs", "Entr\xE9" "es Opto");
    AddPins(*this, InputText(), "I");
    SetIsInput(true);
}

// Starts an input transfer with a 1 ms DTR pulse while RTS is low; RTS high belongs to the output
// transfer. Both MachEsJetzt versions of the input ports call it before they read the first bit.
void TVModulInPort::Load() {
    Lines.Rts(false);
    Lines.Dtr(true);
    Delay(1);
    Lines.Dtr(false);
}

void TVModulInPort::MachEsJetzt() {
    if (BaseAddress == 0) return;
    if (platform::GetClock().TickCount() - LastRead <= kRs232Interval) return;
    Load();
    for (int i = 0; i < kBits && i < static_cast<int>(Pins.size()); ++i) {
        // CTS is read before the clock, since the first bit is already there after Load; clocking
        // first would shift every input by one pin.
        Pins[static_cast<std::size_t>(i)]->SetDigital(Lines.Cts());
        ClockVModulRs232(*this, Lines, 3);
    }
    // Taken after the transfer, which itself asks for about 49 ms of delays, so the interval is a
    // pause between reads and not a period.
    LastRead = platform::GetClock().TickCount();
}

TVModulUSBOutPort::TVModulUSBOutPort() {
    Name = ByLanguage("Relais des VModul-I/O", "VModul relays", "Relais VModul");
}

// The same bit order as over RS232, but with the zero byte as clock and shorter waits: 1 + 16 * 1
// + 1 = 18 ms of delays.
void TVModulUSBOutPort::set_relais(uint16_t pattern) {
    Lines.Rts(true);
    Delay(1);
    for (int i = 0; i < kBits; ++i) {
        Lines.Dtr(((pattern >> i) & 1u) != 0);
        Delay(1);
        ClockUsb(Lines);
    }
    Lines.Rts(false);
    Delay(1);
}

TVModulUSBInPort::TVModulUSBInPort() {
    Name = ByLanguage("Opto-Eing\xE4nge des VModul-I/O", "VModul inputs", "Entr\xE9" "es VModul");
}

void TVModulUSBInPort::MachEsJetzt() {
    if (BaseAddress == 0) return;
    const uint32_t now = platform::GetClock().TickCount();
    // A tick count below the last read (it wrapped) restarts the interval.
    if (now < LastRead) LastRead = now;
    if (now - LastRead < kUsbInterval) return;
    Load();
    Lines.Rts(false);
    for (int i = 0; i < kBits && i < static_cast<int>(Pins.size()); ++i) {
        Pins[static_cast<std::size_t>(i)]->SetDigital(Lines.Cts());
        ClockUsb(Lines);
    }
    Delay(7);
    LastRead = platform::GetClock().TickCount();
}

TxcomUSBOutPort::TxcomUSBOutPort() {
    // Removes the sixteen relay pins that the base constructor has added; otherwise the port would
    // have 32.
    ClearPinList();
    Name = ByLanguage("TTL-Ausg\xE4nge", "TTL outputs", "Sorties TTL");
    AddPins(*this, ByLanguage("Ausgang ", "Output ", "Sortie "), "O");
    SetIsInput(false);
}

// ===================================================================================== drivers

TVModul::TVModul() {
    Name = "VModul-I/O";
    SetPorts(std::make_unique<TVModulOutPort>(), std::make_unique<TVModulInPort>());
}

// CloseDevice reaches into both ports to clear their pointers, so it has to run here, while
// SubPorts still exists.
TVModul::~TVModul() { CloseDevice(); }

// Replaces both ports and takes ownership of the new ones. A derived driver's constructor calls it
// after TVModul's own has already built a pair; the clear destroys that pair, so no reference to
// an old port may be kept. The COM number goes back to none.
void TVModul::SetPorts(std::unique_ptr<TVModulOutPort> out, std::unique_ptr<TVModulInPort> in) {
    SubPorts.clear();
    SubPorts.push_back(std::move(out));
    SubPorts.push_back(std::move(in));
    BuildPinTable();
    InputCount = kBits;
    BaseAddress = 0;
    UpdatePorts();
}

std::string TVModul::Praefix() const { return "VModul"; }
std::string TVModul::BiboName() const { return "Kolter\rVModul-I/O"; }
std::string TVModul::Beschriftung() const { return "Kolter VModul-I/O (RS232)"; }

void TVModul::getKonfigData() {
    TIOInterface::getKonfigData();
    if (ComList.empty()) ComList = ComPortChoices();
    // A stored number beyond every COM port (of a later version) shows as what OK keeps: none.
    SelectedBoard = VModulComNumber(SelectedBoard);
    ShowPortsInPinEditor();
    ConfigPage().AddComboRow("COM", SelectedBoard, ComList, kVModulComRowWidth);
}

void TVModul::ApplyConfig() {
    BaseAddress = VModulComNumber(SelectedBoard);
    TIOInterface::ApplyConfig();
    UpdatePorts();
    // In a window of the run the readings stay: a driver whose port changed is started again as
    // the window closes.
    if (!RunWindowOpen()) ClearPins();
}

// Outside a window of the run, the device is closed and opened again around the clearing, so a
// newly chosen COM number takes effect. A driver that was running stays started, and one that was
// not is stopped again.
void TVModul::ClearPins() {
    // In a window of the run the port opens once, when the window starts the driver again.
    if (RunWindowOpen()) {
        TIOInterface::ClearPins();
        return;
    }
    const bool wasRunning = Running;
    if (wasRunning) SimStop();
    SimStart();
    TIOInterface::ClearPins();
    if (!wasRunning) SimStop();
}

// Must follow every change of device_, because the ports keep only raw pointers to it.
void TVModul::HandDevice() {
    OutPort().Lines.Device = device_.get();
    InPort().Lines.Device = device_.get();
}

void TVModul::CloseDevice() {
    // The device is moved out first, so both ports hold null before it is shut down and destroyed.
    // A second call finds nothing to close.
    std::unique_ptr<platform::SerialDevice> device = std::move(device_);
    HandDevice();
    if (device) device->Shutdown();
}

void TVModul::SimStart() {
    TIOInterface::SimStart();
    // Releases a device still held from before, so that the same COM port is not opened twice.
    CloseDevice();
    device_ = OpenVModulPort(BaseAddress);
    HandDevice();
    OutPort().LastPattern = 1;
    InPort().LastRead = 0;
}

void TVModul::SimStop() {
    TIOInterface::SimStop();
    CloseDevice();
}

void TVModul::WriteSettings(TIniFile& ini, const std::string& section) { WriteVModulSettings(*this, ini, section); }

void TVModul::ReadSettings(TIniFile& ini, const std::string& section) { ReadVModulSettings(*this, ini, section); }

TVModulUSB::TVModulUSB() {
    Name = "VModul-I/O-USB";
    SetPorts(std::make_unique<TVModulUSBOutPort>(), std::make_unique<TVModulUSBInPort>());
}

std::string TVModulUSB::Praefix() const { return "VM"; }
std::string TVModulUSB::BiboName() const { return "Kolter\rVModul-I/O-USB"; }
std::string TVModulUSB::Beschriftung() const { return "Kolter VModul-I/O-USB"; }

// The base start opens the device and hands it to the ports, so it has to come before the line
// settings and the reset, which work through it. If the port did not open, both leave the lines
// alone, but the reset still sleeps its 29 ms.
void TVModulUSB::SimStart() {
    CloseDevice();
    TVModul::SimStart();
    SetVModulUsbLine(device_.get());
    ResetVModul(OutPort().Lines);
}

TxcomUSB::TxcomUSB() {
    Name = "Kolter USB-PROTO";
    auto in = std::make_unique<TVModulUSBInPort>();
    // Only the name differs from the VModul input port; the pins and the transfer are the same.
    in->Name = ByLanguage("TTL-Eing\xE4nge", "TTL inputs", "Entr\xE9" "es TTL");
    SetPorts(std::make_unique<TxcomUSBOutPort>(), std::move(in));
}

std::string TxcomUSB::Praefix() const { return "Proto"; }
std::string TxcomUSB::BiboName() const { return "Kolter\rUSB-PROTO"; }
std::string TxcomUSB::Beschriftung() const { return "Kolter USB-Proto"; }

void RegisterVModul() {
    RegisterClass<TVModul>();
    RegisterClass<TVModulUSB>();
    RegisterClass<TxcomUSB>();
}

}  // namespace nemrix
