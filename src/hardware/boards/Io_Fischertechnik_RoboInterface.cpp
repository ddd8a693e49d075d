/*
 * Connects the pins of a fischertechnik ROBO Interface with the transfer area that the vendor
 * library keeps in memory. The run start opens the device, starts the transfer and hands the
 * area's address to the ports through UpdatePorts; from then on each port's step copies between
 * its pins and fixed bytes of the area. The stop takes the address back from the ports. A port
 * with a null Area does nothing, so the order of opening, handing over and clearing decides what a
 * step may touch.
 */
#include "hardware/boards/Io_Fischertechnik_RoboInterface.h"

#include <algorithm>
#include <cmath>

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "hardware/boards/DLL_FtLib.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

namespace {

// More interfaces than one machine can hold: a library answering more is not believed beyond it.
constexpr int32_t kMaxDevices = 255;

}  // namespace

// ===================================================================================== ports

void TRoboInterfacePort::Setup(const std::string& caption, uint16_t offset) {
    Name = caption;
    Offset = offset;
}

// The pins number on across the modules: n = 2 gives "ROBO Ext.1: E9..E16" at byte 1.
TRoboInterfaceDINPort::TRoboInterfaceDINPort(int n) {
    Setup(n == 1 ? std::string("E1..E8")
                 : "ROBO Ext." + std::to_string(n - 1) + ": E" + std::to_string(8 * n - 7) + "..E" + std::to_string(8 * n),
          static_cast<uint16_t>(n - 1));
    for (int i = 8 * n - 7; i <= 8 * n; ++i) AddPin("E" + std::to_string(i), "E" + std::to_string(i), 0.0L, 5.0L, false);
    SetIsInput(true);
}

void TRoboInterfaceDINPort::MachEsJetzt() {
    if (Area) SetPinsFromWord(Byte(0));
}

TRoboInterfaceDOUTPort::TRoboInterfaceDOUTPort(int n) {
    // Two outputs make one motor, so n = 2 names M5-M8 beside O9..O16 and writes byte 65.
    const std::string motors = "(M" + std::to_string(4 * n - 3) + "-M" + std::to_string(4 * n) + ")";
    Setup(n == 1 ? "O1..O8 " + motors
                 : "ROBO Ext." + std::to_string(n - 1) + ": O" + std::to_string(8 * n - 7) + "..O" +
                       std::to_string(8 * n) + " " + motors,
          static_cast<uint16_t>(63 + n));
    for (int i = 8 * n - 7; i <= 8 * n; ++i) AddPin("O" + std::to_string(i), "O" + std::to_string(i), 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TRoboInterfaceDOUTPort::MachEsJetzt() {
    if (Area) Area[Offset] = static_cast<uint8_t>(GetPinsAsWord() & 0xFF);
}

TRoboInterfaceAINPort::TRoboInterfaceAINPort() {
    Setup("A1,A2, AY, AY, ...", 16);
    struct Analog {
        const char* label;
        const char* description;
        long double max;
    };
    // A row's position sets its word: row i is read at 16 + 2i, so A1 in row 2 lies at 20 (0x14),
    // as its description says. Moving a row would tie its label to another word.
    static const Analog kPins[16] = {
        {"AX", "AX (0x10)", 1023}, {"AY", "AY (0x12)", 1023}, {"A1", "A1 (0x14)", 10}, {"A2", "A2 (0x16)", 10},
        {"AZ", "AZ (0x18)", 10}, {"AV", "AV (0x1A)", 10}, {"D1", "D1 (0x1C)", 10}, {"D2", "D2 (0x1E)", 10},
        {"AXE1", "AX (Ext1) (0x20)", 1023}, {"AXE2", "AX (Ext2) (0x22)", 1023}, {"AXE3", "AX (Ext3) (0x24)", 1023},
        {"DS1", "DS1 (0x26)", 1023}, {"DS2", "DS2 (0x28)", 1023}, {"Res1", "Res1 (0x2A)", 1023},
        {"Res2", "Res2 (0x2C)", 1023}, {"Res3", "Res3 (0x2E)", 1023},
    };
    // RawMax is the raw full scale for every pin, while the maximum differs: raw 512 gives about 5
    // on a pin up to 10, but 512 on a pin up to 1023.
    for (const Analog& a : kPins) AddPin(a.description, a.label, 0.0L, a.max, true).RawMax = 1023;
    SetIsInput(true);
}

void TRoboInterfaceAINPort::MachEsJetzt() {
    if (!Area) return;
    // The second limit keeps the reads within the 16 words whatever number of pins the port holds.
    for (int i = 0; i < PinCount() && i < 16; ++i) Pins[static_cast<std::size_t>(i)]->SetRawValue(Word(2 * i));
}

TRoboInterfaceRFPort::TRoboInterfaceRFPort() {
    Setup("IR Control", 14);
    for (const char* label : {"T0", "T1", "T2", "T3", "C"}) AddPin(label, label, 0.0L, 5.0L, false);
    SetIsInput(true);
}

void TRoboInterfaceRFPort::MachEsJetzt() {
    // The mask keeps bits 0..4, one for each of the five pins; the upper three bits are dropped.
    if (Area) SetPinsFromWord(Byte(0) & 0x1F);
}

TRoboInterfacePWMPort::TRoboInterfacePWMPort() {
    Setup("PWM", 80);
    for (int i = 1; i <= 32; ++i) AddPin("PW" + std::to_string(i), "PW" + std::to_string(i), 0.0L, 100.0L, false);
    SetIsInput(false);
}

uint8_t TRoboInterfacePWMPort::Level(long double v) {
    if (!(v > 0.0L)) return 0;  // also a value that is not a number
    if (v > 100.0L) v = 100.0L;
    // A value of 50 gives 3.5 and so level 4; 100 gives 7, the highest level.
    return static_cast<uint8_t>(std::nearbyint(v * 7.0L / 100.0L));
}

void TRoboInterfacePWMPort::MachEsJetzt() {
    if (!Area) return;
    // Every level is written in every step without comparing, as this only stores a byte in
    // memory.
    for (int i = 0; i < PinCount() && i < 32; ++i) Area[Offset + i] = Level(Pins[static_cast<std::size_t>(i)]->GetValue());
}

TRoboInterfaceTimerPort::TRoboInterfaceTimerPort() {
    Setup("Timer", 48);
    static const char* const kPins[6][2] = {{"1ms", "Timer 1ms inc."},   {"10ms", "Timer 10ms inc."},
                                            {"100ms", "Timer 100ms inc."}, {"1s", "Timer 1s inc."},
                                            {"10s", "Timer 10s inc."},   {"1m", "Timer 1min inc."}};
    for (const auto& pin : kPins) AddPin(pin[1], pin[0], 0.0L, 5.0L, false);
    SetIsInput(true);
}

void TRoboInterfaceTimerPort::MachEsJetzt() {
    if (!Area) return;
    // SetValue takes the count as it is, so the pin shows 0..65535 and not a value scaled to its
    // range.
    for (int i = 0; i < PinCount() && i < 6; ++i) Pins[static_cast<std::size_t>(i)]->SetValue(Word(2 * i));
}

// ===================================================================================== driver

TRoboInterface::TRoboInterface() {
    LoadFtLibLibrary();
    Name = "ROBO Interface";
    IsLegacy = true;
    // Inputs come first, then outputs, then the analog, IR, PWM and timer ports. UpdatePorts casts
    // every entry to TRoboInterfacePort, so no port of another kind may be added here.
    for (int n = 1; n <= 4; ++n) SubPorts.push_back(std::make_unique<TRoboInterfaceDINPort>(n));
    for (int n = 1; n <= 4; ++n) SubPorts.push_back(std::make_unique<TRoboInterfaceDOUTPort>(n));
    SubPorts.push_back(std::make_unique<TRoboInterfaceAINPort>());
    SubPorts.push_back(std::make_unique<TRoboInterfaceRFPort>());
    SubPorts.push_back(std::make_unique<TRoboInterfacePWMPort>());
    SubPorts.push_back(std::make_unique<TRoboInterfaceTimerPort>());
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

std::string TRoboInterface::Praefix() const { return "ROBO Interface-"; }
std::vector<std::string> TRoboInterface::PackageLibraries() const { return {FtLibLibrary().WindowsName()}; }
std::string TRoboInterface::BiboName() const { return "fischertechnik\rROBO Interface"; }
std::string TRoboInterface::Beschriftung() const { return "ROBO Interface (93293)"; }

bool TRoboInterface::CheckLibrary() { return FtLibLibrary().LoadOrReport(Name); }

void TRoboInterface::SimStart() {
    // Cleared before anything can fail, so that a start that returns early leaves MachEsJetzt
    // idle.
    Opened = false;
    Area = nullptr;
    if (!CheckLibrary()) return;
    ftlib::InitFtLib();
    ftlib::InitFtUsbDeviceList();
    // The base address counts from 1 and the library from 0: address 1 asks for index 0, and
    // address 0 for index -1.
    Handle = ftlib::GetFtUsbDeviceHandle(static_cast<int32_t>(BaseAddress) - 1);
    if (ftlib::OpenFtUsbDevice(Handle) != 0) return;
    Opened = true;
    ftlib::SetFtDistanceSensorMode(Handle, 1, 20, 20, 500, 500, 2, 2);
    ftlib::StartFtTransferArea(Handle, nullptr);
    // The address is asked for only after the transfer has started. It may be null; Opened then
    // stays true, so that SimStop still stops the transfer and closes the device.
    Area = ftlib::GetFtTransferAreaAddress(Handle);
    TIOInterface::SimStart();
    // Hands the new area to the ports, which held none until now.
    UpdatePorts();
}

void TRoboInterface::SimStop() {
    TIOInterface::SimStop();
    if (FtLibLibraryLoaded() && Opened) {
        // The transfer is stopped before the device it runs on is closed.
        ftlib::StopFtTransferArea(Handle);
        ftlib::CloseFtDevice(Handle);
    }
    Opened = false;
    Area = nullptr;
    // With Area null again, this takes the old address from every port, so none reads or writes
    // the area after the close.
    UpdatePorts();
}

void TRoboInterface::MachEsJetzt() {
    // Without an area the interface would be read and written through nothing: it stays idle.
    if (Opened && Area != nullptr && FtLibLibraryLoaded()) TIOInterface::MachEsJetzt();
}

void TRoboInterface::UpdatePorts() {
    TIOInterface::UpdatePorts();
    for (auto& port : SubPorts) static_cast<TRoboInterfacePort&>(*port).Area = Area;
}

int TRoboInterface::RunConfigDialog() {
    if (!FtLibLibraryLoaded()) {
        // No dialog opens that could be cancelled, so the configuration is restored here before
        // the cancel result is returned.
        RestoreConfig();
        return 2;
    }
    return TIOInterface::RunConfigDialog();
}

void TRoboInterface::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    if (!CheckLibrary()) return;
    ftlib::InitFtLib();
    ftlib::InitFtUsbDeviceList();
    // Filled only while empty. "Kein" takes index 0, so the index of a row is also its device
    // number and can go into the base address unchanged.
    if (DeviceNames.empty()) {
        DeviceNames.push_back(Translate("Kein"));
        // A count of 0 or less leaves only "Kein" in the list.
        const int32_t count = std::min(ftlib::GetAnzFtUsbDevice(), kMaxDevices);
        for (int32_t n = 1; n <= count; ++n) {
            const char* name = ftlib::GetFtLongNameStrg(ftlib::GetFtUsbDeviceHandle(n - 1));
            // The library may give no name; a null pointer must not reach the string.
            DeviceNames.push_back("Interface #" + std::to_string(n) + "-" + (name ? name : ""));
        }
    }
    ConfigPage().AddDeviceRow(Translate("Ger\xE4t"), SelectedBoard, DeviceNames, 250, "Interface");
}

void TRoboInterface::ApplyConfig() {
    // Set before the base class applies the page and before the ports are updated, so both already
    // see the new device number.
    BaseAddress = static_cast<uint16_t>(SelectedBoard);
    TIOInterface::ApplyConfig();
    BuildPinTable();
    UpdatePorts();
}

void TRoboInterface::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TRoboInterface::ReadSettings(TIniFile& ini, const std::string& section) {
    // A missing entry reads as "0000", which stands for no interface.
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
}

void RegisterRoboInterfaceDriver() { RegisterClass<TRoboInterface>(); }

}  // namespace nemrix
